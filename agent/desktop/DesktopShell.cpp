#include "agent/desktop/DesktopShell.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/app/AgentModule.h"
#include "agent/app/Commands.h"
#include "agent/app/ServiceQueries.h"
#include "agent/app/TrayIcon.h"
#include "agent/desktop/driver/UiDriver.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/WebAction.h"
#include "agent/reports/ReportListing.h"

#include <QApplication>
#include <QMessageBox>

namespace Desktop {

namespace {

QString JobLine(const ScanJob& job)
{
    QString line = QStringLiteral("%1 %2 (%3")
                       .arg(job.network, job.id, job.review ? QStringLiteral("review") : QStringLiteral("update"));
    if (job.followUp)
        line += QStringLiteral(", follow-up");
    return line + QLatin1Char(')');
}

// The web-service queries' messages (the password reminder's answer), modal over everything.
void ShowServiceMessage(const CServiceMessage& message)
{
    const QMessageBox::Icon icon = message.icon == CServiceMessage::Icon::Error ? QMessageBox::Critical
        : message.icon == CServiceMessage::Icon::Warning                        ? QMessageBox::Warning
                                                                                : QMessageBox::NoIcon;
    QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

CDesktopShell::CDesktopShell(App::CAgent& agent)
    : m_agent(agent)
    , m_prompts(agent)
    , m_progress([this] { return RunMode(); }, [this] { PostCommand(App::kCmdStopTasks); })
    , m_tray(MakeTrayHost())
    // The engine's browser and the run's network are looked up when a check is shown: the
    // view and its browser host come and go with the agent's object and each attempt.
    , m_browserDialog([this] { return m_agent.View() ? m_agent.View()->BrowserScreen() : nullptr; },
          [this] { return m_agent.SettingsObject().m_orgName; })
    , m_adminPrompts(MakeAdminHost())
    , m_notifier([this] { PostCommand(App::kCmdNotifications); })
{
    // The agent's queries ask for proxy credentials through this one from their threads.
    m_previousProxyCredentials = SetProxyCredentialsDialog(&m_proxyCredentials);
}

CDesktopShell::~CDesktopShell()
{
    SetProxyCredentialsDialog(m_previousProxyCredentials);
    ReleaseWidgets();
}

App::AgentOptions CDesktopShell::Options()
{
    App::AgentOptions options;
    options.prompts = &m_prompts;
    options.progress = &m_progress;
    options.newPasswordDialog = &m_newPassword;
    options.captchaDialog = &m_captcha;
    // Only a widgets application can show the page to a person; elsewhere a check that needs
    // one fails the login at once.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        options.browserDialog = &m_browserDialog;
    options.trayPresenter = &m_tray;
    options.released = [this] { ReleaseWidgets(); };
    options.adminPrompts = &m_adminPrompts;
    // The only message of the queries is the password reminder's answer: the reminder is over.
    options.serviceMessages = [this](const CServiceMessage& message) {
        m_adminPrompts.ReminderFinished();
        ShowServiceMessage(message);
    };
    options.hooks.debugModeTick = [this](bool on) {
        // Nothing is made while debug mode stays off.
        if (on || m_debugWindow)
            EnsureDebugWindow().DebugModeTick(on);
    };
    // Every finished job is counted into the alert; after the last one it shows itself when
    // the jobs found many violations.
    options.hooks.jobFinished
        = [this](const ScanJob&) { EnsureAlert().CountJob(CountViolations(m_agent.SettingsObject())); };
    options.hooks.showAlert = [this] {
        if (m_alert)
            m_alert->ShowIfNeeded();
    };
    options.actionListener = [this](const App::ActionResult& result) {
        if (m_debugWindow)
            m_debugWindow->AddResult(result);
    };
    return options;
}

void CDesktopShell::ReleaseWidgets()
{
    m_tray.ReleaseWidgets();
    m_progress.ReleaseWidgets();
    m_debugWindow.reset();
    m_alert.reset();
}

TrayPresenterHost CDesktopShell::MakeTrayHost()
{
    TrayPresenterHost host;
    host.commandState = [this] { return m_agent.CurrentCommandState(); };
    host.menuEnabled = [this] { return m_agent.Tray() && m_agent.Tray()->IsMenuEnabled(); };
    host.postCommand = [this](unsigned id) { PostCommand(id); };
    host.unreadReports = [] { return Reports::HasUnreadReports(); };
    host.network = [this] { return m_agent.SettingsObject().m_orgName; };
    return host;
}

AdminPromptsHost CDesktopShell::MakeAdminHost()
{
    AdminPromptsHost host;
    host.modalWindowShown = [this] { return m_agent.MainDlg() && m_agent.MainDlg()->HasModalWindow(); };
    host.startReminder = [this] {
        App::CServiceQueries* queries = m_agent.ServiceQueries();
        return queries && queries->RemindPassword().Start();
    };
    return host;
}

void CDesktopShell::PostCommand(unsigned commandId)
{
    if (CTrayIcon* tray = m_agent.Tray())
        tray->PostCommand(commandId);
}

ProgressRunMode CDesktopShell::RunMode() const
{
    ProgressRunMode mode;
    if (CMainDlg* controller = m_agent.MainDlg()) {
        mode.unattended = controller->IsUnattendedJob();
        mode.followUp = controller->IsFollowUpJob() != 0;
        mode.review = controller->ReviewFlag() != 0;
    }
    return mode;
}

RunControllerSnapshot CDesktopShell::Snapshot() const
{
    RunControllerSnapshot snapshot;
    if (CMainDlg* controller = m_agent.MainDlg()) {
        for (const ScanJob& job : controller->Jobs())
            snapshot.queue << JobLine(job);
    }
    if (CFacebookView* view = m_agent.View()) {
        if (CWebAction* action = view->CurrentAction())
            snapshot.currentAction = action->GetName();
    }
    return snapshot;
}

CDebugWindow& CDesktopShell::EnsureDebugWindow()
{
    if (!m_debugWindow)
        m_debugWindow = std::make_unique<CDebugWindow>([this] { return Snapshot(); });
    return *m_debugWindow;
}

CTrayAlertDlg& CDesktopShell::EnsureAlert()
{
    if (!m_alert) {
        m_alert = std::make_unique<CTrayAlertDlg>([this] { return AdminLock::CheckAdministrator(m_adminPrompts); },
            [this] {
                if (CMainDlg* controller = m_agent.MainDlg())
                    controller->ShowNotifications();
            },
            [this] { return m_tray.TrayIcon() ? m_tray.TrayIcon()->geometry() : QRect(); },
            // The same text on the desktop, for desktops that hide tray icons.
            [this] { m_notifier.Notify(CTrayAlertDlg::TitleText(), CTrayAlertDlg::MessageText()); });
    }
    return *m_alert;
}

bool PrepareHostAgent(App::CAgent& agent)
{
    // Widgets exist only in a widgets application; lumiveilctl runs a QCoreApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || agent.IsCreated())
        return false;
    // One shell for the library's lifetime: the agent keeps pointers into it between objects.
    static CDesktopShell* shell = new CDesktopShell(agent);
    // Off unless LUMIVEIL_UI_DRIVER names a socket: test programs steer the windows through it.
    [[maybe_unused]] static Driver::CUiDriver* driver
        = Driver::StartDriverFromEnvironment([] { return shell->Tray().TrayIcon(); });
    agent.SetObjectOptions(shell->Options());
    return true;
}

Platform::Com::HRESULT GetClassObject(Platform::Com::REFCLSID clsid, Platform::Com::REFIID iid, void** object)
{
    PrepareHostAgent(App::CAgent::Instance());
    return CFacebookModule::GetClassObject(clsid, iid, object);
}

} // namespace Desktop
