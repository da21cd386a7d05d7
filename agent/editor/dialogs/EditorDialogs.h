#pragma once

// The small windows that both the policy dialog and the settings editor open: the notice before
// a policy is applied (manual or automatic update mode), the close-friends dialog with the
// question that leads to it, the notice before the agent reads a site, and the windows that end
// a session (the completion dialog, the About box).

#include "agent/engine/LoginDialogs.h"

#include <QString>

class IUrlOpener;
class QWidget;

namespace Settings {
class CSettings;
}

namespace Editor {

// The pre-apply notice of the current account. Returns false when it was cancelled; true with
// *automatic = 1 (automatic update mode) or 0 (manual). Skipped, with the account's current
// mode, when the account's SkipApplyAlert is set.
bool AskUpdateMode(const QString& network, const QString& id, int* automatic, QWidget* parent);

// The close-friends dialog over the Facebook friends list of the current account. Returns the
// dialog's result (1 OK, 2 Cancel). Marks CloseFriendsAlertDisabled for the account.
int ShowCloseFriendsDialog(Settings::CSettings& settings, QWidget* parent);
// The question "Do you want to view your friends and select your close friends?", asked only
// while the account's CloseFriendsAlertDisabled is 0 or missing; Yes opens the close-friends
// dialog. Either way CloseFriendsAlertDisabled becomes 1.
void AskAboutCloseFriends(Settings::CSettings& settings, QWidget* parent);
// The text of that question.
QString CloseFriendsQuestion();

// The notice before a login run, as the login dialogs' interface.
class CPreLoginPrompt final : public Login::IPreLoginDlg {
public:
    explicit CPreLoginPrompt(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    int DoModal(const QString& network) override;

private:
    QWidget* m_parent;
};

// The new-site-password dialog.
class CNewSitePasswordPrompt final : public Login::INewSitePasswordDlg {
public:
    explicit CNewSitePasswordPrompt(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    int DoModal(const CUser& account, QString* newPassword) override;

private:
    QWidget* m_parent;
};

// The completion dialog: IDOK (1) or 1098 ("Add new account or user..."). text is the
// formatted completion text; network fills "[ORGNAME]".
int ShowCompletionDialog(const QString& text, const QString& network, QWidget* parent);
// The same; the share picture opens the sharing page through opener (null: the desktop's
// browser; not owned).
int ShowCompletionDialog(const QString& text, const QString& network, QWidget* parent, IUrlOpener* opener);
// The About box with the product version of the installed agent.
void ShowAboutBox(QWidget* parent);

} // namespace Editor
