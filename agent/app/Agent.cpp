/*
 * Holds the agent's single process-wide object. It owns the settings, report, tray icon, main
 * window, web view, engine control and service queries, and wires them to each other through
 * callbacks. CreateObject builds them in dependency order and falls back to its own cancelling and
 * headless prompts when the host supplies none. ReleaseObject tears them down largely in reverse
 * and then calls the host's released callback. RunCommand turns tray command ids into main-window
 * calls, guarding most of them with the administrator check. The product identifier lives in a
 * mutex-guarded global so that any thread can read it.
 */
#include "agent/app/Agent.h"

#include "agent/app/AgentActions.h"
#include "agent/app/AgentIds.h"
#include "agent/app/EngineControl.h"
#include "agent/app/Language.h"
#include "agent/app/RegisteredMessages.h"
#include "agent/app/RunPrompts.h"
#include "agent/app/ServiceQueries.h"
#include "agent/app/TrayIcon.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/engine/BrowserHostClient.h"
#include "agent/engine/FacebookView.h"
#include "agent/policy/Translation.h"
#include "agent/reports/LabelCatalogue.h"
#include "agent/reports/ReportModes.h"

#include "platform/messages/Messages.h"

#include <QCoreApplication>

#include <utility>

namespace App {

namespace {

// Guards g_productId, which CreateObject writes and ProductIdentifierString may read from any
// thread.
std::mutex g_productIdMutex;
QString g_productId;

} // namespace

QString ProductIdentifierString()
{
    std::lock_guard lock(g_productIdMutex);
    return g_productId;
}

void SetProductIdentifierString(const QString& value)
{
    std::lock_guard lock(g_productIdMutex);
    g_productId = value;
}

CAgent& CAgent::Instance()
{
    // A function-local static is built on first use, with thread-safe initialisation, and
    // destroyed at process exit.
    static CAgent agent;
    return agent;
}

CAgent::CAgent()
    : m_report(m_settings)
{
    Messages::RegisterAll();
}

CAgent::~CAgent()
{
    // A host that never released its object: the windows go with the process. Nothing else
    // is torn down here, because the engine's process-wide state may already be gone.
    if (m_mainDlg)
        m_mainDlg->SetEngine(nullptr);
}

bool CAgent::CreateObject(const AgentOptions& options)
{
    // A second create while the objects exist is refused, rather than rebuilding over live
    // windows.
    if (IsCreated())
        return false;

    // Host processes left over from an earlier run are ended before anything new starts.
    // ReleaseObject does the same on the way out.
    Engine::EndStrayHosts(Engine::HostExecutableName());
    SetProductIdentifierString(ProductIdentifier());
    ApplyLanguageFromRegistry();
    Settings::LoadTranslationTable();

    // Both fallbacks are created even when the options supply prompts, so m_prompts and
    // m_adminPrompts always point at a live object.
    m_ownPrompts = std::make_unique<CCancellingPrompts>();
    m_ownAdminPrompts = std::make_unique<CHeadlessAdminPrompts>();
    m_prompts = options.prompts ? options.prompts : m_ownPrompts.get();
    m_adminPrompts = options.adminPrompts ? options.adminPrompts : m_ownAdminPrompts.get();

    m_tray = std::make_unique<CTrayIcon>([this](unsigned id) { RunCommand(id); },
        [this] {
            // Tray activation: when ActivateOpenWindow returns 0, the settings command runs
            // instead, together with its administrator check.
            if (m_mainDlg && m_mainDlg->ActivateOpenWindow() == 0)
                RunCommand(kCmdSettings);
        });
    m_tray->SetPresenter(options.trayPresenter);
    m_tray->CreateTray();
    // Each saved report may change whether unread reports exist.
    m_report.SetReportAddedHandler([this] {
        if (m_tray)
            m_tray->RefreshIcon();
    });
    m_released = options.released;

    m_log = std::make_unique<CActionLogAdapter>(m_report, m_settings);
    m_log->SetListener(options.actionListener);
    // The main window's web-service queries: the check-in starts with the window, the e-mails
    // after a scan, the policy upload whenever a saved policy changed.
    m_queries = std::make_unique<CServiceQueries>(options.serviceMessages);
    CServiceQueries* queries = m_queries.get();
    CMainDlg::Hooks hooks = options.hooks;
    // Hooks that the host left empty are filled with calls into the service queries. These lambdas
    // hold a raw pointer, so m_queries must outlive the main window, and ReleaseObject resets it
    // after m_mainDlg.
    if (!hooks.startCheckIn)
        hooks.startCheckIn = [queries] { queries->Validation().Start(); };
    if (!hooks.sendNotifications)
        hooks.sendNotifications = [queries](const QList<MailItem>& mails) { queries->SendNotifications(mails); };
    // Every saved policy change starts a policy upload through the same queries object.
    m_settings.SetPolicyChangedHandler([queries] { queries->SendPolicy().Start(); });
    m_mainDlg = std::make_unique<CMainDlg>(m_app, m_settings, m_report, *m_prompts, *m_adminPrompts, hooks);
    CMainDlg* mainDlg = m_mainDlg.get();
    mainDlg->SetRunLock(&m_runLock);

    m_actions = Engine::CActionRegistry();
    RegisterAgentActions(
        m_actions, m_settings, mainDlg, options.browserDialog, options.newPasswordDialog, options.captchaDialog);
    m_runActions = Engine::CActionRegistry();
    const Engine::CActionRegistry* registry = &m_actions;
    // When onlyActions is given, the view runs from the filtered copy. m_actions is still fully
    // registered.
    if (!options.onlyActions.isEmpty()) {
        FilterActions(m_actions, options.onlyActions, &m_runActions);
        registry = &m_runActions;
    }
    // Both queries capture the main window pointer, which is why ReleaseObject clears them before
    // resetting m_mainDlg.
    m_settings.SetUnattendedJobQuery([mainDlg] { return mainDlg->IsUnattendedJob(); });
    m_report.SetUnattendedJobQuery([mainDlg] { return mainDlg->IsUnattendedJob(); });
    m_view = std::make_unique<CFacebookView>(*registry, *mainDlg, m_settings, options.progress, m_log.get());
    m_view->CreateView();
    m_engine = std::make_unique<CEngineControl>(*m_view, options.progress);
    // The main window receives the engine before Initialize runs.
    mainDlg->SetEngine(m_engine.get());
    mainDlg->Initialize();

    Reports::BuildLabelCatalogue(m_settings, m_report);
    // The alert window of the notification area comes with the user interface; the run
    // controller's showAlert hook is where it is shown.
    return true;
}

void CAgent::ReleaseObject()
{
    if (!IsCreated())
        return;
    if (m_mainDlg)
        m_mainDlg->Shutdown();
    if (m_tray && m_tray->IsWindow())
        m_tray->DestroyWindow();
    // The view goes first. The main window is then detached from the engine before the engine is
    // destroyed, so no window call reaches a freed engine.
    m_view.reset();
    if (m_mainDlg)
        m_mainDlg->SetEngine(nullptr);
    m_engine.reset();
    m_settings.SetUnattendedJobQuery({});
    m_report.SetUnattendedJobQuery({});
    // The added-report handler is replaced by an empty lambda, so a report saved later no longer
    // reaches the tray icon about to be reset.
    m_report.SetReportAddedHandler([] {});
    m_mainDlg.reset();
    // Stops the queries' workers, aborting calls in progress.
    m_settings.SetPolicyChangedHandler({});
    m_queries.reset();
    m_tray.reset();
    m_log.reset();
    Engine::EndStrayHosts(Engine::HostExecutableName());
    // std::exchange empties m_released before calling it, so a later release cannot call the
    // callback a second time.
    if (std::function<void()> released = std::exchange(m_released, {}))
        released();
}

CommandState CAgent::CurrentCommandState() const
{
    CommandState state;
    // With no view, the engine counts as idle. Otherwise, idle means there is no current action
    // and the queue is empty.
    state.engineIdle = !m_view || (!m_view->CurrentAction() && m_view->Queue().empty());
    state.unattendedJob = m_mainDlg && m_mainDlg->IsUnattendedJob();
    state.debugMode = Reports::IsDebugMode();
    state.modalWindowOpen = m_mainDlg && m_mainDlg->HasModalWindow();
    return state;
}

void CAgent::RunCommand(unsigned commandId)
{
    CMainDlg* dlg = m_mainDlg.get();
    if (!dlg)
        return;
    switch (commandId) {
    case kCmdLoginAs:
        if (AdminLock::CheckAdministrator(*m_adminPrompts))
            dlg->LoginAs(0, 0);
        break;
    case kCmdNotifications:
        if (AdminLock::CheckAdministrator(*m_adminPrompts))
            dlg->ShowNotifications();
        break;
    case kCmdSettings:
        if (AdminLock::CheckAdministrator(*m_adminPrompts)) {
            // Settings takes the same LoginAs path as the login command, but first sets the
            // application's ReviewFlag to 1.
            m_app.ReviewFlag() = 1;
            dlg->LoginAs(0, 0);
        }
        break;
    case kCmdScanNow:
        // Scan Now and Exit are the commands that run without the administrator check.
        dlg->ScanNow();
        break;
    case kCmdStopTasks:
        if (AdminLock::CheckAdministrator(*m_adminPrompts))
            dlg->StopRunningTasks();
        break;
    case kCmdExit:
        dlg->Shutdown();
        if (m_tray && m_tray->IsWindow())
            m_tray->DestroyWindow();
        // Ends the host thread's loop, whichever kind it runs: a GetMessage loop over this
        // platform's messages, or Qt's own event loop.
        Platform::PostQuitMessage(0);
        // QCoreApplication::exit is called only when a Qt application object exists.
        if (QCoreApplication::instance())
            QCoreApplication::exit(0);
        break;
    default:
        break;
    }
}

} // namespace App
