#include "cli/ctl/CtlSession.h"

#include "agent/app/Agent.h"
#include "agent/app/MainDlg.h"
#include "agent/app/PolicyLevels.h"

#include <QTimer>

namespace Ctl {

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
    m_pending.password.clear();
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
        m_error = QStringLiteral("the preset could not be applied");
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
{
    m_prompts.onSessionEnd = [this] { Finish(); };
}

CRunSession::~CRunSession()
{
    if (m_started)
        App::CAgent::Instance().ReleaseObject();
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
        m_io.out << job.network << ' ' << job.id << ": " << (job.review ? "review" : "update") << ' '
                 << (job.failed ? "FAILED" : "finished") << ", "
                 << (job.violations ? "violations found" : "no violations") << ", " << job.failures
                 << " action(s) given up"
                 << ", report: " << (report.isEmpty() ? QStringLiteral("none") : report) << Qt::endl;
    };
    options.hooks.queueFinished = [this] { Finish(); };
    options.hooks.phaseFinished = [this](int) {
        if (m_finishOnPhaseEnd)
            Finish();
    };
    options.actionListener = [this](const App::ActionResult& result) {
        if (!result.succeeded)
            ++m_actionsFailed;
        m_io.out << "  " << result.name << ": "
                 << (result.succeeded ? (result.review ? "read" : "applied") : QStringLiteral("failed"))
                 << (result.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.reason)) << Qt::endl;
    };
    if (!App::CAgent::Instance().CreateObject(options)) {
        *error = QStringLiteral("the agent is already running in this process");
        return false;
    }
    m_started = true;
    return true;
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
