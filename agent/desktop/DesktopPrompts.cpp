/*
 * Shows the run controller's prompts as desktop windows, each call opening its dialog without a
 * parent window and returning once it closes. Most calls pass the agent's settings or organisation
 * name. The settings editor, while open, is registered as the run controller's modal window.
 * ActivateModalWindow brings forward whichever modal widget Qt reports as active.
 */
#include "agent/desktop/DesktopPrompts.h"

#include "agent/desktop/NotificationsDlg.h"
#include "agent/desktop/login/LoginWindows.h"

#include "agent/app/Agent.h"
#include "agent/app/TrayIcon.h"
#include "agent/editor/SettingsEditor.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/look/MessageBox.h"

#include "platform/paths/Paths.h"

#include <QApplication>
#include <QWidget>

namespace Desktop {

bool CDesktopPrompts::ChooseAccount(int failed, int simple, App::LoginChoice* choice)
{
    // The chooser gets no parent window, and its result is passed back unchanged.
    return RunAccountChooser(failed, simple, choice, nullptr);
}

void CDesktopPrompts::ShowPreLoginNotice()
{
    // The run goes on whatever the notice answers.
    Editor::CPreLoginPrompt(nullptr).DoModal(m_agent.SettingsObject().m_orgName);
}

int CDesktopPrompts::ShowPolicyDialog(int* chosenPreset)
{
    return RunPolicyDialog(m_agent.Application(), m_agent.SettingsObject(), chosenPreset, nullptr);
}

int CDesktopPrompts::ShowSettingsEditor(const QString&)
{
    Settings::CSettings& settings = m_agent.SettingsObject();
    // The run controller keeps the open editor as its modal window, so that the icon's
    // "bring forward" and the command rules see it.
    auto opened = [this](QWidget* window) {
        if (CMainDlg* controller = m_agent.MainDlg())
            controller->SetModalWindow(window);
    };
    // The sheet's "Password..." asks through the agent's administrator prompts (the desktop's).
    CMainDlg* controller = m_agent.MainDlg();
    // Without a run controller, the editor gets no administrator prompts (null).
    IAdminPrompts* adminPrompts = controller ? &controller->AdminPrompts() : nullptr;
    return Settings::OpenSettingsEditor(
        settings, &m_agent.Application().m_sheetMode, nullptr, opened, nullptr, adminPrompts);
}

int CDesktopPrompts::ShowCompletionDialog(const QString& text)
{
    return Editor::ShowCompletionDialog(text, m_agent.SettingsObject().m_orgName, nullptr);
}

void CDesktopPrompts::ShowNotifications()
{
    // The host is filled in before the dialog is built, because the dialog's constructor lists the
    // reports folder straight away.
    NotificationsHost host;
    host.folder = Platform::ReportsFolder();
    host.urlOpener = m_urlOpener;
    // The tray is looked up on each refresh, so an agent without a tray icon simply skips it.
    host.refreshIcon = [this] {
        if (CTrayIcon* tray = m_agent.Tray())
            tray->RefreshIcon();
    };
    CNotificationsDlg dialog(std::move(host));
    dialog.exec();
}

void CDesktopPrompts::ShowError(const QString& text)
{
    Look::ShowMessageBox(nullptr, text, Look::BoxIcon::Error);
}

bool CDesktopPrompts::ActivateModalWindow()
{
    // False when no modal window is open, so the caller knows nothing was brought forward.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        return false;
    // A minimized window is restored first, so that raising and activating it makes it visible.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace Desktop
