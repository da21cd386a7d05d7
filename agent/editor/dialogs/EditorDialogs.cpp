/*
 * Opens each small window modally and maps its QDialog result onto the 1 and 2 codes the callers
 * compare with. Several check a registry flag first and skip the window: a skipped pre-apply
 * notice returns the stored update mode, a skipped pre-login notice counts as OK, and the
 * close-friends question is asked only while its account flag is 0. The password prompt passes the
 * new password out and wipes its local copy.
 */
#include "agent/editor/dialogs/EditorDialogs.h"

#include "agent/accounts/User.h"
#include "agent/editor/dialogs/AboutDlg.h"
#include "agent/editor/dialogs/AccountFlags.h"
#include "agent/editor/dialogs/CloseFriendsDlg.h"
#include "agent/editor/dialogs/CompleteDlg.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/NewSitePasswordDlg.h"
#include "agent/editor/dialogs/PreApplyDlg.h"
#include "agent/editor/dialogs/PreLoginDlg.h"
#include "agent/editor/dialogs/ProductVersion.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/policy/Settings.h"
#include "common/SecureWipe.h"

namespace Editor {

bool AskUpdateMode(const QString& network, const QString& id, int* automatic, QWidget* parent)
{
    // A skipped notice still succeeds, with the stored mode; automatic may be null.
    if (CPreApplyDlg::IsSkipped(network, id)) {
        if (automatic)
            *automatic = CPreApplyDlg::StoredMode(network, id);
        return true;
    }
    CPreApplyDlg notice(network, id, parent);
    // A cancelled notice returns false and leaves *automatic untouched.
    if (notice.exec() != QDialog::Accepted)
        return false;
    if (automatic)
        *automatic = notice.Automatic();
    return true;
}

int ShowCloseFriendsDialog(Settings::CSettings& settings, QWidget* parent)
{
    CCloseFriendsDlg dialog(settings, parent);
    return dialog.exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}

QString CloseFriendsQuestion()
{
    return QStringLiteral("Do you want to view your friends and select your close friends?");
}

void AskAboutCloseFriends(Settings::CSettings& settings, QWidget* parent)
{
    const QString& network = settings.m_orgName;
    const QString& id = settings.m_id;
    // A non-zero flag means the question was already asked for this account.
    if (ReadAccountFlag(network, id, CloseFriendsAlertDisabledValue()) != 0)
        return;
    const int answer
        = Look::ShowMessageBox(parent, CloseFriendsQuestion(), Look::BoxIcon::Question, Look::BoxButtons::YesNo);
    // Asked once per account, whatever the answer (the dialog writes it too when it opens).
    WriteAccountFlag(network, id, CloseFriendsAlertDisabledValue(), 1);
    if (answer == Look::kAnswerYes)
        ShowCloseFriendsDialog(settings, parent);
}

int CPreLoginPrompt::DoModal(const QString& network)
{
    if (CPreLoginDlg::IsSkipped())
        return Login::kIdOk;
    CPreLoginDlg notice(network, m_parent);
    return notice.exec() == QDialog::Accepted ? Login::kIdOk : Login::kIdCancel;
}

int CNewSitePasswordPrompt::DoModal(const CUser& account, QString* newPassword)
{
    CNewSitePasswordDlg dialog(account, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return Login::kIdCancel;
    // TakePassword leaves the dialog without a copy; when newPassword is null, the password is
    // only wiped.
    QString password = dialog.TakePassword();
    if (newPassword)
        *newPassword = password;
    Hardening::SecureWipe(password);
    return Login::kIdOk;
}

int ShowCompletionDialog(const QString& text, const QString& network, QWidget* parent)
{
    // Forwards with a null opener.
    return ShowCompletionDialog(text, network, parent, nullptr);
}

int ShowCompletionDialog(const QString& text, const QString& network, QWidget* parent, IUrlOpener* opener)
{
    CCompleteDlg dialog(text, network, opener, parent);
    // Any result other than 1098, including a window closed without a button, reports kIdOk.
    return dialog.exec() == CCompleteDlg::kIdAddAccount ? CCompleteDlg::kIdAddAccount : kIdOk;
}

void ShowAboutBox(QWidget* parent)
{
    CAboutDlg about(InstalledProductVersion(), parent);
    about.exec();
}

} // namespace Editor
