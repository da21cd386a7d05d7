// The job queue: the scheduler tick, Scan Now, starting the front job, stopping and the
// deferred follow-up updates.

#include "agent/app/AppStrings.h"
#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunLock.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

#include <QTimer>

void CMainDlg::QueueJob(const ScanJob& job)
{
    m_jobs.push_back(job);
    // Re-arms end handling, so HandleQueueEnd reports the end of this queue once more.
    m_queueEndHandled = false;
}

int CMainDlg::ReviewForSchedule(const QString& network, const QString& id)
{
    Settings::CScheduling schedule;
    schedule.Load(network, id);
    // Manual scheduling (m_automatic 0) gives review 1; automatic gives an update (0).
    return schedule.m_automatic == 0 ? 1 : 0;
}

void CMainDlg::SchedulerTick()
{
    if (!m_hooks.scheduler)
        return;
    // A tick that finds the agent busy does nothing; the next one, a minute later, tries again.
    if ((m_engine && !m_engine->IsIdle()) || IsUnattendedJob())
        return;
    if (AutomaticTestMode()) {
        // In test mode each tick runs Scan Now over every stored account, regardless of schedules.
        ScanNow();
        return;
    }

    // The queue is replaced, but m_finished is kept; m_mailedJobs keeps earlier results from being
    // mailed twice.
    m_jobs.clear();
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    const QDateTime now = Now();
    for (const CUser& user : users) {
        Settings::CScheduling schedule;
        schedule.Load(user.m_orgName, user.m_id);
        // These jobs keep their default review value; with modeFromSchedule, LoginFinished takes
        // the mode from the schedule after login.
        if (Settings::IsScheduledRunDue(schedule.m_days, schedule.m_hour, schedule.m_lastUpdate, now))
            QueueJob(ScanJob(user.m_orgName, user.m_id));
    }

    m_report.ResetLogSession();
    StartNextTask();
}

void CMainDlg::ScanNow()
{
    m_report.ResetLogSession();
    m_jobs.clear();
    m_finished.clear();
    // m_finished was just emptied, so the mailed count starts over from zero.
    m_mailedJobs = 0;

    // The automatic-test mode's test folder (jobs built from its policy files) is a maintainers'
    // mode this build does not provide: Scan Now always queues the stored accounts.
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    for (const CUser& user : users) {
        ScanJob job(user.m_orgName, user.m_id);
        job.review = ReviewForSchedule(user.m_orgName, user.m_id);
        QueueJob(job);
    }
    StartNextTask();
}

void CMainDlg::StartNextTask()
{
    // Front jobs that cannot run are dropped or failed one after another. Only a lock wait or a
    // started login returns before the queue end is handled.
    while (!m_jobs.empty()) {
        const ScanJob job = m_jobs.front();
        CUser user;
        if (!user.Load(job.network, job.id, true)) {
            // An account that cannot be loaded (deleted meanwhile, or its record unreadable)
            // is dropped without a trace.
            m_jobs.erase(m_jobs.begin());
            continue;
        }
        if (m_engine && !m_engine->CanLogIn(job.network)) {
            FailUnrunFrontJob(App::Strings::NoLoginFor(job.network));
            continue;
        }
        // The lock is tried only after the load and login checks, so jobs that cannot run leave
        // the queue without needing it.
        if (!TakeRunLock(nullptr)) {
            // Another process runs: the queue waits for it and tries again shortly.
            if (!m_lockRetryTimer) {
                m_lockRetryTimer = std::make_unique<QTimer>();
                m_lockRetryTimer->setSingleShot(true);
                // One timer is kept and reused; start() restarts its 2 s countdown.
                QObject::connect(m_lockRetryTimer.get(), &QTimer::timeout, [this] { StartNextTask(); });
            }
            m_lockRetryTimer->start(kRunLockRetryMs);
            return;
        }
        // The run state is cleared before the job's account is set, so the login check expects
        // this job's id.
        BeginRun(job.id);
        m_settings.m_orgName = job.network;
        m_settings.m_id = job.id;
        m_report.SetLogPolicyFile(job.policyFile);
        if (AutomaticTestMode() && !job.policyFile.isEmpty() && m_settings.ImportPolicy(job.policyFile))
            m_settings.SavePolicy();
        if (m_engine)
            m_engine->StartLogin(user, job.review);
        return;
    }
    HandleQueueEnd();
}

void CMainDlg::HandleQueueEnd()
{
    // Nested calls reach this both from PhaseFinished and from an inner StartNextTask; the flag
    // lets only the first one act.
    if (m_queueEndHandled)
        return;
    m_queueEndHandled = true;
    if (!m_finished.empty())
        FinishQueue(m_finished.back());
    else if (m_hooks.queueFinished)
        m_hooks.queueFinished();
    ReleaseRunLockIfIdle();
}

void CMainDlg::FailUnrunFrontJob(const QString& reason)
{
    ScanJob job = m_jobs.front();
    job.failed = 1;
    job.failureReason = reason;
    m_jobs.erase(m_jobs.begin());
    m_finished.push_back(job);
    if (m_hooks.jobFinished)
        m_hooks.jobFinished(job);
}

void CMainDlg::StopRunningTasks()
{
    if (m_engine)
        m_engine->Abort();
    // Only the queue is emptied; finished and deferred jobs stay, and the lock is given back by a
    // later idle check.
    m_jobs.clear();
}

void CMainDlg::ResumeDeferredJobs()
{
    m_settings.m_newAccount = 0;
    m_jobs.clear();
    for (const ScanJob& job : m_deferred)
        QueueJob(job);
    m_deferred.clear();
    StartNextTask();
}
