// The job queue: the scheduler tick, Scan Now, starting the front job, stopping and the
// deferred follow-up updates.

#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

void CMainDlg::QueueJob(const ScanJob& job)
{
    m_jobs.push_back(job);
    m_queueEndHandled = false;
}

int CMainDlg::ReviewForSchedule(const QString& network, const QString& id)
{
    Settings::CScheduling schedule;
    schedule.Load(network, id);
    return schedule.m_automatic == 0 ? 1 : 0;
}

void CMainDlg::SchedulerTick()
{
    if (!m_hooks.scheduler)
        return;
    if ((m_engine && !m_engine->IsIdle()) || IsUnattendedJob())
        return;
    if (AutomaticTestMode()) {
        ScanNow();
        return;
    }

    m_jobs.clear();
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    const QDateTime now = Now();
    for (const CUser& user : users) {
        Settings::CScheduling schedule;
        schedule.Load(user.m_orgName, user.m_id);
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
    while (!m_jobs.empty()) {
        const ScanJob job = m_jobs.front();
        CUser user;
        if (!user.Load(job.network, job.id, true)) {
            // An account that cannot be loaded (deleted meanwhile, or its record unreadable)
            // is dropped without a trace.
            m_jobs.erase(m_jobs.begin());
            continue;
        }
        m_settings.m_orgName = job.network;
        m_settings.m_id = job.id;
        m_report.SetLogPolicyFile(job.policyFile);
        if (AutomaticTestMode() && !job.policyFile.isEmpty() && m_settings.ImportPolicy(job.policyFile))
            m_settings.SavePolicy();
        if (m_engine)
            m_engine->StartLogin(user, job.review);
        return;
    }
}

void CMainDlg::StopRunningTasks()
{
    if (m_engine)
        m_engine->Abort();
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
