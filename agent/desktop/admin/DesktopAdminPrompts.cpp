/*
 * Answers IAdminPrompts by running the admin windows modally with exec(). Their entries are copied
 * into the out-parameters only when the window is accepted. Each prompt returns false at once when
 * the process has no QApplication. The login window's Forgot button reaches StartReminder through
 * the host callback. m_reminderRunning and m_openLogin let StartReminder and ReminderFinished
 * switch the cursor of an open login window, and a login opened while the reminder runs starts
 * with the wait cursor.
 */
#include "agent/desktop/admin/DesktopAdminPrompts.h"

#include "agent/desktop/admin/AdminDialogs.h"

#include "agent/editor/look/MessageBox.h"

#include <QApplication>

namespace Desktop {

namespace {

// Widgets exist only in a widgets application; lumiveilctl runs a QCoreApplication.
bool CanShowWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

CDesktopAdminPrompts::CDesktopAdminPrompts(AdminPromptsHost host, QWidget* parent)
    : m_host(std::move(host))
    , m_parent(parent)
{
}

CDesktopAdminPrompts::~CDesktopAdminPrompts() = default;

bool CDesktopAdminPrompts::IsModalDialogShown()
{
    // An unset callback counts as no modal window shown.
    return m_host.modalWindowShown && m_host.modalWindowShown();
}

bool CDesktopAdminPrompts::AskPassword(LoginForm form, QString* password)
{
    if (!CanShowWindows())
        return false;
    CAdminLoginDlg dialog(form, m_parent);
    QObject::connect(&dialog, &CAdminLoginDlg::forgotPasswordRequested, &dialog, [this] { StartReminder(); });
    // A QPointer to the dialog on the stack; it is cleared right after exec() returns, before the
    // dialog is destroyed.
    m_openLogin = &dialog;
    if (m_reminderRunning)
        dialog.setCursor(Qt::WaitCursor);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_openLogin = nullptr;
    if (!accepted)
        return false;
    *password = dialog.Password();
    return true;
}

bool CDesktopAdminPrompts::DefineProfile(QString* email, QString* password)
{
    if (!CanShowWindows())
        return false;
    CAdminCorruptedDlg dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *email = dialog.Email();
    *password = dialog.Password();
    return true;
}

bool CDesktopAdminPrompts::ChangePassword(const CAdmin& profile, QString* newPassword)
{
    if (!CanShowWindows())
        return false;
    CAdminChangePasswordDlg dialog(profile, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *newPassword = dialog.NewPassword();
    return true;
}

void CDesktopAdminPrompts::ShowProfileCorrupted()
{
    if (CanShowWindows())
        Look::ShowMessageBox(m_parent, QStringLiteral("Administrator profile is corrupted!"), Look::BoxIcon::Error);
}

void CDesktopAdminPrompts::StartReminder()
{
    // Without a startReminder callback, or when it reports failure, neither the flag nor the
    // cursor changes.
    if (!m_host.startReminder || !m_host.startReminder())
        return;
    m_reminderRunning = true;
    if (m_openLogin)
        m_openLogin->setCursor(Qt::WaitCursor);
}

void CDesktopAdminPrompts::ReminderFinished()
{
    m_reminderRunning = false;
    if (m_openLogin)
        m_openLogin->unsetCursor();
}

} // namespace Desktop
