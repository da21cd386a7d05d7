#pragma once

// CCloseFriendsDlg: the Facebook friends of the current account in two sorted lists, "Close
// friends:" and "Other friends:", with arrow buttons that move the selected names across. OK
// makes the lists the wanted close-friend marks (the next update writes them to the site);
// Cancel leaves the marks as they were. Opening the dialog counts as having shown it: the
// account's CloseFriendsAlertDisabled becomes 1 at once, so the question that leads here is
// not asked again.

#include "agent/editor/look/CustomDlg.h"

#include <functional>

class QListWidget;
class QPushButton;

namespace Settings {
class CSettings;
}

namespace Editor {

class CCloseFriendsDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 173;
    static constexpr int kIdLine1 = 1263;
    static constexpr int kIdLine2 = 1264;
    static constexpr int kIdLine3 = 1265;
    static constexpr int kIdCloseList = 1105;
    static constexpr int kIdOtherList = 1106;
    static constexpr int kIdToClose = 1107; // "<-": Other friends -> Close friends
    static constexpr int kIdToOther = 1095; // "->": Close friends -> Other friends

    // Answers the warning about an empty "Close friends:" list: IDOK to go on, IDCANCEL to
    // stay. The default shows CNoCloseFriendsDlg modally; tests answer it themselves.
    using NoCloseFriendsPrompt = std::function<int(QWidget* parent)>;

    // settings must outlive the dialog; its m_facebook.m_friends must not change meanwhile
    // (the lists keep indexes into it).
    explicit CCloseFriendsDlg(Settings::CSettings& settings, QWidget* parent = nullptr);

    void SetNoCloseFriendsPrompt(NoCloseFriendsPrompt prompt) { m_noCloseFriendsPrompt = std::move(prompt); }

    QListWidget* CloseList() const { return m_closeList; }
    QListWidget* OtherList() const { return m_otherList; }

public slots:
    // Writes the wanted marks and closes with IDOK, unless "Close friends:" is empty and the
    // user chooses to go back to it.
    void accept() override;

private:
    void AddFriend(QListWidget* list, const QString& name, int index);
    // Moves the selected items of from into to, with their indexes.
    void MoveSelected(QListWidget* from, QListWidget* to);
    void UpdateArrows();
    void WriteWantedMarks();

    Settings::CSettings& m_settings;
    QListWidget* m_closeList = nullptr;
    QListWidget* m_otherList = nullptr;
    QPushButton* m_toClose = nullptr;
    QPushButton* m_toOther = nullptr;
    NoCloseFriendsPrompt m_noCloseFriendsPrompt;
};

} // namespace Editor
