#pragma once

// The agent's process-wide objects, in the order the product has always built them, and what
// creating and releasing the COM object does with them. Everything lives on the thread that
// created the object (the host's user-interface thread).
//
// The host program reaches this through CSocialPrivacyApp; the command line creates the
// object in-process through the same CreateObject, with its own prompts.

#include "agent/app/ActionLogAdapter.h"
#include "agent/app/Commands.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunLock.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"
#include "agent/server/RemindPasswordQuery.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class CFacebookView;
class CTrayIcon;
class IAdminPrompts;

namespace Engine {
class IProgressWindow;
}
namespace Login {
class IBrowserDlg;
class INewSitePasswordDlg;
class ICaptchaDlg;
} // namespace Login

namespace App {

class CEngineControl;
class CServiceQueries;
class IRunPrompts;
class ITrayPresenter;

struct AgentOptions {
    // Null: the windows of a session without a display (everything cancelled).
    IRunPrompts* prompts = nullptr;
    IAdminPrompts* adminPrompts = nullptr;
    // The progress window of each run (null: none).
    Engine::IProgressWindow* progress = nullptr;
    // The window a person works a security check's page in (null: a check that needs a person
    // fails the login at once, with the reason).
    Login::IBrowserDlg* browserDialog = nullptr;
    // The login's question for a new site password (null: the login cannot ask).
    Login::INewSitePasswordDlg* newPasswordDialog = nullptr;
    // The security check a sign-in asks a person to read (null: the login fails at once).
    Login::ICaptchaDlg* captchaDialog = nullptr;
    // Draws the notification-area icon and its menu (null: the icon is state only).
    ITrayPresenter* trayPresenter = nullptr;
    // Runs at the end of the release steps: whoever made the windows above for this object
    // lets them go while the application still runs.
    std::function<void()> released;
    // Unset startCheckIn and sendNotifications hooks start the web-service queries.
    CMainDlg::Hooks hooks;
    // Shows the password reminder's answer (null: it is only logged).
    ServiceMessagePresenter serviceMessages;
    // Log names of the only settings actions to run; empty: all.
    QStringList onlyActions;
    std::function<void(const ActionResult&)> actionListener;
};

// The product identifier sent with web-service requests; guarded because query threads
// read it.
QString ProductIdentifierString();
void SetProductIdentifierString(const QString& value);

class CAgent {
public:
    static CAgent& Instance();

    // The creation steps of the COM object. False when an object exists already.
    bool CreateObject(const AgentOptions& options);
    // Creation with the options set for the COM object's creation (below).
    bool CreateObject() { return CreateObject(m_objectOptions); }
    // What the COM object's creation gives the agent: the user interface sets its windows
    // here before the host creates the object; tests set scripted ones.
    void SetObjectOptions(const AgentOptions& options) { m_objectOptions = options; }
    const AgentOptions& ObjectOptions() const { return m_objectOptions; }
    // The release steps: the windows go, stray browser hosts are ended.
    void ReleaseObject();
    bool IsCreated() const { return m_mainDlg != nullptr; }

    CFacebookApp& Application() { return m_app; }
    Settings::CSettings& SettingsObject() { return m_settings; }
    CHtmlReport& Report() { return m_report; }
    CMainDlg* MainDlg() { return m_mainDlg.get(); }
    CTrayIcon* Tray() { return m_tray.get(); }
    CFacebookView* View() { return m_view.get(); }
    // The web-service queries, made and destroyed with the main window.
    CServiceQueries* ServiceQueries() { return m_queries.get(); }
    Engine::CActionRegistry& Actions() { return m_actions; }
    // One run at a time per user: the run controller takes it for every run; lumiveilctl
    // takes it for its whole command.
    CRunLock& RunLock() { return m_runLock; }

    // The state the command rules look at.
    CommandState CurrentCommandState() const;
    // The handlers of the icon's commands (also what Execute reaches).
    void RunCommand(unsigned commandId);

private:
    CAgent();
    ~CAgent();

    AgentOptions m_objectOptions;

    // In the order of construction.
    CFacebookApp m_app;
    Settings::CSettings m_settings;
    CHtmlReport m_report;
    CRunLock m_runLock;
    Engine::CActionRegistry m_actions;
    Engine::CActionRegistry m_runActions;
    std::unique_ptr<IRunPrompts> m_ownPrompts;
    std::unique_ptr<IAdminPrompts> m_ownAdminPrompts;
    IRunPrompts* m_prompts = nullptr;
    IAdminPrompts* m_adminPrompts = nullptr;
    std::unique_ptr<CActionLogAdapter> m_log;
    std::unique_ptr<CTrayIcon> m_tray;
    std::unique_ptr<CServiceQueries> m_queries;
    std::unique_ptr<CMainDlg> m_mainDlg;
    std::unique_ptr<CFacebookView> m_view;
    std::unique_ptr<CEngineControl> m_engine;
    std::function<void()> m_released;
};

} // namespace App
