#pragma once

// CDesktopAdminPrompts: the administrator lock's questions answered with the desktop's windows
// (IAdminPrompts). The check, the change of password and the definition of an unreadable
// profile run in AdminLock; this class only shows the windows and hands their entries back.
//
// "Forgot My Password..." in the login window starts the agent's password reminder and leaves
// the window open; while the reminder runs, the window shows the wait cursor. The reminder's
// answer is shown by whoever presents the agent's service messages, which also tells this class
// that the reminder has finished (ReminderFinished).

#include "agent/accounts/AdminCheck.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace Desktop {

class CAdminLoginDlg;

struct AdminPromptsHost {
    // True while the main window shows one of its modal windows (the check then passes).
    std::function<bool()> modalWindowShown;
    // Starts the password reminder; false when it could not be started.
    std::function<bool()> startReminder;
};

class CDesktopAdminPrompts final : public IAdminPrompts {
public:
    explicit CDesktopAdminPrompts(AdminPromptsHost host, QWidget* parent = nullptr);
    ~CDesktopAdminPrompts() override;

    bool IsModalDialogShown() override;
    // False when cancelled, or when the process has no widgets application (nobody can type).
    bool AskPassword(LoginForm form, QString* password) override;
    bool DefineProfile(QString* email, QString* password) override;
    bool ChangePassword(const CAdmin& profile, QString* newPassword) override;
    void ShowProfileCorrupted() override;

    // The reminder's answer has come: the login window's cursor is the usual one again.
    void ReminderFinished();
    bool ReminderRunning() const { return m_reminderRunning; }

private:
    void StartReminder();

    AdminPromptsHost m_host;
    QWidget* m_parent;
    QPointer<CAdminLoginDlg> m_openLogin;
    bool m_reminderRunning = false;
};

} // namespace Desktop
