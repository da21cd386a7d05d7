#pragma once

// The agent's windows in the desktop program: the run prompts, the progress window, the
// notification-area icon, the new-password question, the security-check dialog, the browser
// dialog of a check only a person can pass, the proxy
// credentials dialog and the debug-mode window, wired to one agent. The shell lives as long as
// the library; its widgets exist only while the agent's object does (they are made on demand and
// let go when the object is released, while the application still runs).

#include "agent/desktop/AuthProxyDialog.h"
#include "agent/desktop/DebugWindow.h"
#include "agent/desktop/DesktopNotifier.h"
#include "agent/desktop/DesktopPrompts.h"
#include "agent/desktop/ProgressWindow.h"
#include "agent/desktop/QtTrayPresenter.h"
#include "agent/desktop/TrayAlertDlg.h"
#include "agent/desktop/admin/DesktopAdminPrompts.h"
#include "agent/desktop/login/BrowserDlg.h"
#include "agent/desktop/login/LinkedInCaptchaDlg.h"

#include "agent/app/Agent.h"
#include "agent/editor/dialogs/EditorDialogs.h"

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <memory>

namespace Desktop {

class CDesktopShell {
public:
    explicit CDesktopShell(App::CAgent& agent);
    ~CDesktopShell();

    // The options that give the agent these windows.
    App::AgentOptions Options();
    // Lets every widget go (the agent's object has been released).
    void ReleaseWidgets();

    CDesktopPrompts& Prompts() { return m_prompts; }
    CProgressWindow& Progress() { return m_progress; }
    CQtTrayPresenter& Tray() { return m_tray; }
    CDesktopAdminPrompts& AdminPrompts() { return m_adminPrompts; }
    // The debug-mode window, once debug mode has shown it.
    CDebugWindow* DebugWindow() const { return m_debugWindow.get(); }
    // The alert near the notification area, once a finished job has been counted into it.
    CTrayAlertDlg* Alert() const { return m_alert.get(); }
    CDesktopNotifier& Notifier() { return m_notifier; }

private:
    TrayPresenterHost MakeTrayHost();
    AdminPromptsHost MakeAdminHost();
    ProgressRunMode RunMode() const;
    RunControllerSnapshot Snapshot() const;
    void PostCommand(unsigned commandId);
    CDebugWindow& EnsureDebugWindow();
    CTrayAlertDlg& EnsureAlert();

    App::CAgent& m_agent;
    CDesktopPrompts m_prompts;
    CProgressWindow m_progress;
    CQtTrayPresenter m_tray;
    Editor::CNewSitePasswordPrompt m_newPassword;
    CLinkedInCaptchaPrompt m_captcha;
    CBrowserDialogPrompt m_browserDialog;
    CAuthProxyPrompt m_proxyCredentials;
    CDesktopAdminPrompts m_adminPrompts;
    IProxyCredentialsDialog* m_previousProxyCredentials = nullptr;
    std::unique_ptr<CDebugWindow> m_debugWindow;
    CDesktopNotifier m_notifier;
    std::unique_ptr<CTrayAlertDlg> m_alert;
};

// What the library does before its class object is handed out: when the process runs a widgets
// application (the desktop program) and the agent's object does not exist yet, the agent gets
// the desktop's windows. A console program (lumiveilctl, QCoreApplication) keeps its own.
// Returns whether the windows were installed.
bool PrepareHostAgent(App::CAgent& agent);

// DllGetClassObject of the agent library: PrepareHostAgent, then the module's class object.
Platform::Com::HRESULT GetClassObject(Platform::Com::REFCLSID clsid, Platform::Com::REFIID iid, void** object);

} // namespace Desktop
