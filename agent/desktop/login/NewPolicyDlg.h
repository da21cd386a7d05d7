#pragma once

// The policy dialog: after the first login of an account (or when its policy is to be chosen
// again) the user picks one of the network's preset levels and applies it ("Apply settings"),
// or goes on to the settings editor with it ("Advanced...").

#include "agent/editor/look/CustomDlg.h"
#include "agent/policy/PresetLevels.h"

#include <QString>

#include <array>

class CFacebookApp;
class IUrlOpener;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace Look {
class CCustomRadioButton;
}

namespace Settings {
class CSettings;
}

namespace Desktop {

class CNewPolicyDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kHeader = 1160;
    static constexpr int kHelpLink = 1163;
    static constexpr int kCloseFriendsLink = 1164;
    static constexpr int kAutoApply = 1088;
    static constexpr int kApply = 1; // IDOK
    static constexpr int kCancel = 2; // IDCANCEL
    static constexpr int kAdvanced = 1136;
    static constexpr int kSharePicture = 1141;
    // The result of "Advanced...".
    static constexpr int kAdvancedResult = 1140;

    // The dialog of the current account of settings (m_orgName, m_id, m_userName). urlOpener
    // opens the help and sharing pages; null: the desktop's browser. Not owned.
    CNewPolicyDlg(
        CFacebookApp& app, Settings::CSettings& settings, QWidget* parent = nullptr, IUrlOpener* urlOpener = nullptr);
    ~CNewPolicyDlg() override;

    int Form() const { return m_form; }
    // The preset id of the level chosen when the dialog closed; 0 for none.
    int GetChosenPreset() const { return m_levels.m_chosenPreset; }
    // The selected level slot (-1 none).
    int SelectedLevel() const;

public slots:
    // "Apply settings".
    void accept() override;
    void reject() override;
    void OnAdvanced();

private:
    void BuildControls();
    void BuildHeader(QVBoxLayout* layout);
    void BuildLevels(QVBoxLayout* layout);
    void BuildLinks(QVBoxLayout* layout);
    void BuildButtonRow(QVBoxLayout* layout);

    void InitialiseSelection();
    // Takes the chosen preset from the level buttons and saves the account's automatic-update
    // flag from the check box.
    void StoreSelection();
    void OpenHelp();
    void EditCloseFriends();

    CFacebookApp& m_app;
    Settings::CSettings& m_settings;
    IUrlOpener* m_urlOpener;
    QString m_network;
    int m_form = 0;
    Settings::CBasicPolicyUI m_levels;

    std::array<Look::CCustomRadioButton*, 4> m_levelButtons {};
    QCheckBox* m_autoApply = nullptr;
};

} // namespace Desktop
