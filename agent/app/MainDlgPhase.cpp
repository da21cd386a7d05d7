// The end of a phase: the job's result, the next job, and after the last one the completion
// notice, the notification e-mails and the alert.

#include "agent/app/AppStrings.h"
#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

#include "common/Admin.h"
#include "common/OleDate.h"

#include <algorithm>

void CMainDlg::PhaseFinished(int ok)
{
    const bool review = m_app.ReviewFlag() != 0;
    if (ok == 1 && !(m_engine && m_engine->IsLoginPhase())) {
        m_report.WriteScanReport(m_app.ReviewFlag());
        m_report.SetSubject(CHtmlReport::kSubjectViolations);
    }

    if (!m_jobs.empty()) {
        ScanJob job = m_jobs.front();
        job.failed = ok == 0 ? 1 : 0;
        if (ok == 0) {
            job.failureReason = m_loginFailure;
            // A job that failed before its settings phase (its login attempts ran out) has
            // its own login-failed report, never what an earlier job left in the collector.
            if (!m_settingsStarted && m_report.GetReportText().isEmpty() && !AutomaticTestMode()) {
                m_report.WriteLoginFailedReport(job.network, job.id);
                m_report.SetSubject(CHtmlReport::kSubjectLoginFailed);
            }
        }
        // Only a review that ran to its end has read what it compares; a failed one says
        // nothing about violations.
        if (review && ok == 1) {
            m_settings.LoadStoredPolicy();
            if (!m_settings.AllMatchStored())
                job.violations = 1;
        }
        job.reportText = m_report.GetReportText();
        job.reportSubject = m_report.GetSubject();
        m_finished.push_back(job);
        Settings::WriteLastUpdate(job.network, job.id, OleDate::FromDateTime(Now()));
        m_jobs.erase(m_jobs.begin());
        if (m_hooks.jobFinished)
            m_hooks.jobFinished(job);
        // Starts the next job, or handles the end of the queue (once, also when a next job
        // finished at once inside it).
        StartNextTask();
    } else if (ok == 0) {
        RunModal([this] {
            m_prompts.ShowError(App::Strings::ScanFailed(m_settings.m_orgName));
            return 0;
        });
    } else if (review) {
        if (!m_settings.HasStoredPolicy()) {
            Settings::CBoolProp& prop = m_settings.m_facebook.m_FDefRemoveNonrequired;
            prop.m_stored = prop.m_site = prop.m_policy = 1;
            m_settings.SavePolicy();
        }
        if (!m_settings.m_id.isEmpty()) {
            if (m_engine)
                m_engine->HideProgress();
            // The user sees the review's results in the editor.
            EditSettings(1);
        }
    } else if (m_settings.HasStoredPolicy()) {
        ShowCompletionDialog();
    }

    // A phase started above (the next job, or the update that follows the editor's OK in an
    // interactive session) carries on with its own account and log session; only an ended run
    // ends them. Emptying the account under a running update left it without an account at its
    // end, so the completion dialog never came.
    const bool phaseRunning = m_engine && !m_engine->IsIdle();
    if (!phaseRunning)
        m_report.EndLogSession();
    if (m_jobs.empty() && !phaseRunning) {
        m_settings.m_email.clear();
        m_settings.m_id.clear();
        m_settings.m_userName.clear();
        m_settings.m_orgName.clear();
    }
    if (m_hooks.phaseFinished)
        m_hooks.phaseFinished(ok);
    ReleaseRunLockIfIdle();
}

void CMainDlg::FinishQueue(const ScanJob& lastJob)
{
    if (m_app.ReviewFlag() == 0 && lastJob.followUp == 1)
        ShowCompletionDialog();
    SendNotificationMails();
    // The automatic-test mode's result mail belongs to its test folder, which this build does
    // not provide.
    if (m_hooks.showAlert)
        m_hooks.showAlert();
    if (m_hooks.queueFinished)
        m_hooks.queueFinished();
}

void CMainDlg::SendNotificationMails()
{
    App::MailSources sources;
    sources.sendEmailToUser
        = [](const QString& network, const QString& id) { return Settings::ReadSendEmail(network, id); };
    sources.accountEmail = [](const QString& network, const QString& id) {
        CUser user;
        user.Load(network, id, false);
        return user.m_email;
    };
    sources.mergeReports = [](const QStringList& texts) { return CHtmlReport::MergeReports(texts); };
    sources.administratorEmail = [] {
        CAdmin admin;
        return admin.Load() ? admin.m_email : QString();
    };
    sources.administratorSubject = App::Strings::ViolationReportSubject();

    // Every finished job is mailed once: a later queue (the scheduler's, a follow-up) mails
    // only the jobs that finished since.
    const std::vector<ScanJob> unmailed(m_finished.begin() + std::ptrdiff_t(std::min(m_mailedJobs, m_finished.size())),
        m_finished.end());
    m_mailedJobs = m_finished.size();
    QString combined;
    m_lastMails = App::BuildNotificationMails(unmailed, sources, &combined);
    if (!combined.isEmpty() && DebugMode())
        m_report.SaveMailReport(combined);
    if (!m_lastMails.isEmpty() && m_hooks.sendNotifications)
        m_hooks.sendNotifications(m_lastMails);
}

void CMainDlg::ShowCompletionDialog()
{
    const QString text = App::Strings::Completion(!m_deferred.empty(), m_settings.m_userName, m_settings.m_orgName);
    if (m_engine)
        m_engine->HideProgress();
    const int result = RunModal([&] { return m_prompts.ShowCompletionDialog(text); });
    if (result == App::kCompleteAddAccount)
        LoginAs(0, 1);
    else
        ResumeDeferredJobs();
}
