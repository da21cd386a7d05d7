#include "cli/ctl/CtlSession.h"

#include "cli/ctl/CtlService.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentActions.h"
#include "agent/app/AppStrings.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/PolicyLevels.h"
#include "agent/app/ServiceQueries.h"

#include "agent/accounts/Networks.h"
#include "agent/policy/Settings.h"

#include "common/SecureWipe.h"

#include <QTimer>

namespace Ctl {

namespace {

// A login that fails this many times in a row ends the session: the logins a person starts
// (add's, and update's) retry for as long as the desktop's progress window lets someone cancel
// them, and a shell has no such window. Four is the unattended job's first try and three
// retries.
constexpr int kLoginAttempts = 4;

// What the job did to the site: scan's unattended updates only narrow.
const char* JobKind(const ScanJob& job)
{
    if (job.review)
        return "review";
    return job.followUp ? "update" : "update (narrowing only)";
}

// The agent's application and settings objects live as long as the process. A command starts
// from their state at load, as a new lumiveilctl process has it, so that a process that runs
// several commands (the tests do) carries no run state from one to the next: the new-account
// flag that add leaves, say, would turn a later update into a deferred one that never runs.
void ResetToLoadState(App::CAgent& agent)
{
    agent.Application() = CFacebookApp();
    Settings::CSettings& settings = agent.SettingsObject();
    settings.ClearAccount();
    settings.m_orgName.clear();
    settings.m_newAccount = 0;
    settings.m_newPolicy = 1;
    settings.ResetAll();
}

} // namespace

bool CCtlPrompts::ChooseAccount(int failed, int, App::LoginChoice* choice)
{
    if (failed) {
        m_loginRefused = true;
        m_error = QStringLiteral("the site refused the login");
        End();
        return false;
    }
    if (!m_hasPending)
        return false;
    *choice = m_pending;
    m_hasPending = false;
    Hardening::SecureWipe(m_pending.password);
    return true;
}

void CCtlPrompts::ShowPreLoginNotice()
{
    m_io.out << "logging in..." << Qt::endl;
}

int CCtlPrompts::ShowPolicyDialog(int* chosenPreset)
{
    App::CAgent& agent = App::CAgent::Instance();
    *chosenPreset = 0;
    const auto levels = App::PolicyLevels(agent.SettingsObject().m_orgName);
    if (m_levelIndex < 0 || m_levelIndex >= int(levels.size()) || levels[m_levelIndex].presetId == 0) {
        m_error = QStringLiteral("no such policy level");
        End();
        return App::IDCANCEL;
    }
    *chosenPreset = levels[m_levelIndex].presetId;
    if (!App::ApplyPolicyLevel(agent.Application(), agent.SettingsObject(), m_levelIndex)) {
        m_error = QStringLiteral("the level's policy could not be loaded or stored");
        End();
        return App::IDCANCEL;
    }
    m_policyApplied = true;
    m_addedNetwork = agent.SettingsObject().m_orgName;
    m_addedId = agent.SettingsObject().m_id;
    m_addedUserName = agent.SettingsObject().m_userName;
    End();
    return App::IDOK;
}

int CCtlPrompts::ShowSettingsEditor(const QString&)
{
    return App::IDCANCEL;
}

int CCtlPrompts::ShowCompletionDialog(const QString&)
{
    return App::IDOK;
}

void CCtlPrompts::ShowError(const QString& text)
{
    m_error = text;
    End();
}

void CCtlPrompts::End()
{
    if (onSessionEnd)
        onSessionEnd();
}

CRunSession::CRunSession(Io& io, const QStringList& only)
    : m_io(io)
    , m_only(only)
    , m_prompts(io)
    , m_adminPrompts(io.adminPassword)
{
    m_prompts.onSessionEnd = [this] { Finish(); };
}

CRunSession::~CRunSession()
{
    if (m_started) {
        // The e-mails and the policy upload end with the agent's object: give their first
        // tries the time to finish, and say when they did not.
        if (App::CServiceQueries* queries = App::CAgent::Instance().ServiceQueries())
            FinishServiceQueries(m_io, &queries->NotifyEmail(), m_mailsHanded, &queries->SendPolicy());
        App::CAgent::Instance().ReleaseObject();
    }
    if (m_lockTaken) {
        App::CRunLock& lock = App::CAgent::Instance().RunLock();
        lock.SetPinned(false);
        lock.Release();
    }
}

bool CRunSession::Start(QString* error)
{
    App::AgentOptions options;
    options.prompts = &m_prompts;
    options.adminPrompts = &m_adminPrompts;
    options.onlyActions = m_only;
    options.hooks.modeFromSchedule = false;
    options.hooks.scheduler = false;
    options.hooks.jobFinished = [this](const ScanJob& job) {
        m_finished.push_back(job);
        const QString report = job.reportText.isEmpty() ? QString() : App::CAgent::Instance().Report().LastReportPath();
        m_io.out << job.network << ' ' << job.id << ": " << JobKind(job) << ' ' << (job.failed ? "FAILED" : "finished")
                 << ", " << (job.violations ? "violations found" : "no violations") << ", " << job.failures
                 << " action(s) given up"
                 << ", report: " << (report.isEmpty() ? QStringLiteral("none") : report) << Qt::endl;
        if (!job.failureReason.isEmpty())
            m_io.out << "  " << job.failureReason << Qt::endl;
    };
    options.hooks.queueFinished = [this] { Finish(); };
    // The desktop agent checks in with the service every hour; a command's short life would
    // end the check-in's first wait before it began.
    options.hooks.startCheckIn = [] {};
    options.hooks.sendNotifications = [this](const QList<App::MailItem>& mails) {
        m_mailsHanded += int(mails.size());
        if (App::CServiceQueries* queries = App::CAgent::Instance().ServiceQueries())
            queries->SendNotifications(mails);
    };
    options.hooks.phaseFinished = [this](int) {
        if (m_finishOnPhaseEnd)
            Finish();
    };
    options.actionListener = [this](const App::ActionResult& result) { OnActionResult(result); };
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QStringList names = App::LoginActionLogNames(Networks::Name(i));
        if (!names.isEmpty())
            m_loginNames << names.front();
    }
    if (App::CAgent::Instance().IsCreated()) {
        *error = QStringLiteral("the agent is already running in this process");
        return false;
    }
    // One run at a time per user: the desktop program's agent waits while this command holds
    // the lock, from its first job to its last.
    App::CRunLock& lock = App::CAgent::Instance().RunLock();
    QString holder;
    if (!lock.TryAcquire(&holder)) {
        *error = App::Strings::RunInProgress(holder);
        return false;
    }
    lock.SetPinned(true);
    m_lockTaken = true;
    ResetToLoadState(App::CAgent::Instance());
    if (!App::CAgent::Instance().CreateObject(options)) {
        *error = QStringLiteral("the agent is already running in this process");
        return false;
    }
    m_started = true;
    return true;
}

void CRunSession::OnActionResult(const App::ActionResult& result)
{
    if (!result.succeeded)
        ++m_actionsFailed;
    m_io.out << "  " << result.name << ": "
             << (result.succeeded ? (result.review ? "read" : "applied") : QStringLiteral("failed"))
             << (result.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.reason)) << Qt::endl;
    // Unattended jobs (scan's) have their own limit, after which the queue goes on.
    if (!m_loginNames.contains(result.name) || Controller().IsUnattendedJob())
        return;
    m_loginFailuresInARow = result.succeeded ? 0 : m_loginFailuresInARow + 1;
    if (m_loginFailuresInARow == kLoginAttempts)
        GiveUpOnLogin();
}

void CRunSession::GiveUpOnLogin()
{
    m_gaveUpOnLogin = true;
    m_io.err << "lumiveilctl: the login failed " << kLoginAttempts << " times in a row; giving up" << Qt::endl;
    // Stopped from the event loop, once the engine has finished reporting the attempt.
    QTimer::singleShot(0, &m_loop, [this] {
        Controller().StopRunningTasks();
        Finish();
    });
}

CMainDlg& CRunSession::Controller()
{
    return *App::CAgent::Instance().MainDlg();
}

void CRunSession::Wait()
{
    if (!m_done)
        m_loop.exec();
}

void CRunSession::Finish()
{
    m_done = true;
    // Leave the loop once the handler that finished has returned.
    QTimer::singleShot(0, &m_loop, [this] { m_loop.quit(); });
}

} // namespace Ctl
