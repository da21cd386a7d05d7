// The interactive session: the account chooser, the end of a login, the policy dialog, the
// settings editor and the start of the settings phase.

#include "agent/app/AppStrings.h"
#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

#include <algorithm>

int CMainDlg::LoginAs(int failed, int simple)
{
    if (m_modal)
        return 0;
    if (m_engine)
        m_engine->HideProgress();
    // The chooser starts from what the session knows: after a refused login, the run's network
    // and the refused e-mail; otherwise the network of the current account, if any.
    App::LoginChoice choice;
    choice.network = m_settings.m_orgName;
    if (failed != 0)
        choice.email = m_failedLoginEmail;
    const bool confirmed = RunModal([&] { return m_prompts.ChooseAccount(failed, simple, &choice); });
    if (!confirmed) {
        ResumeDeferredJobs();
        return 0;
    }
    if (m_engine && !m_engine->CanLogIn(choice.network)) {
        RunModal([&] {
            m_prompts.ShowError(App::Strings::NoLoginFor(choice.network));
            return 0;
        });
        return 0;
    }
    QString holder;
    if (!TakeRunLock(&holder)) {
        RunModal([&] {
            m_prompts.ShowError(App::Strings::RunInProgress(holder));
            return 0;
        });
        return 0;
    }
    BeginRun(choice.newAccount ? QString() : choice.id);

    m_settings.m_orgName = choice.network;
    m_settings.m_newAccount = choice.newAccount ? 1 : 0;
    if (!choice.newAccount) {
        CUser user;
        if (!user.Load(choice.network, choice.id, true))
            return 0;
        m_settings.m_newPolicy = 0;
        m_prompts.ShowPreLoginNotice();
        if (m_engine)
            m_engine->StartLogin(user, m_app.ReviewFlag());
        return 1;
    }

    m_prompts.ShowPreLoginNotice();
    // Not saved: the login action stores the account once the site has told its id.
    CUser user;
    user.m_orgName = choice.network;
    user.m_email = choice.email;
    user.m_password = choice.password;
    if (m_engine)
        m_engine->StartLogin(user, m_app.ReviewFlag());
    return 1;
}

void CMainDlg::LoginFinished(int ok)
{
    // Every run shares one browser profile: before anything is read or written, the session
    // must be the account's own.
    if (ok != 0 && !m_expectedAccountId.isEmpty() && m_loggedInAccountId != m_expectedAccountId) {
        m_loginFailure = App::Strings::WrongAccount(
            m_jobs.empty() ? m_settings.m_orgName : m_jobs.front().network, m_expectedAccountId, m_loggedInAccountId);
        ok = 0;
    }
    if (ok == 0 && m_engine)
        m_engine->Abort();

    if (!m_jobs.empty()) {
        if (ok != 0) {
            if (!m_hooks.modeFromSchedule)
                m_app.ReviewFlag() = m_jobs.front().review;
            else if (!AutomaticTestMode())
                m_app.ReviewFlag() = ReviewForSchedule(m_jobs.front().network, m_jobs.front().id);
            // Also before a review: a property the review cannot read (its action failed, or
            // no action reads it) must agree with the stored policy instead of carrying the
            // value of a reset or of the previous job's account into the violation count.
            m_settings.LoadStoredPolicy();
            m_settings.RevertAll();
            ContinueWithSettings();
        } else {
            if (!AutomaticTestMode()) {
                m_report.WriteLoginFailedReport(m_jobs.front().network, m_jobs.front().id);
                m_report.SetSubject(CHtmlReport::kSubjectLoginFailed);
            }
            PhaseFinished(0);
        }
        return;
    }

    if (ok == 0) {
        if (!m_loginFailure.isEmpty()) {
            // Not a refused password: asking for the account again would not help.
            const QString reason = m_loginFailure;
            RunModal([&] {
                m_prompts.ShowError(reason);
                return 0;
            });
            ReleaseRunLockIfIdle();
            return;
        }
        LoginAs(1, 0);
        return;
    }

    if ((m_settings.m_newPolicy != 0 || !m_settings.HasStoredPolicy()) && !m_modal) {
        if (m_settings.HasStoredPolicy()) {
            m_settings.LoadStoredPolicy();
            if (m_settings.m_newPolicy != 0)
                m_settings.RevertAll();
        }
        int preset = 0;
        const int result = RunModal([&] { return m_prompts.ShowPolicyDialog(&preset); });
        if (result == App::IDCANCEL) {
            // A new account whose first policy was never chosen is not kept.
            if (!m_settings.HasStoredPolicy())
                DeleteUser(m_settings.m_orgName, m_settings.m_id);
            m_settings.m_newAccount = 0;
            m_settings.ClearAccount();
            m_settings.ResetAll();
            return;
        }
        if (result == App::kPolicyAdvanced) {
            ApplyPreset(preset);
            return;
        }
    }
    ContinueWithSettings();
}

void CMainDlg::ContinueWithSettings()
{
    if (m_app.ReviewFlag() != 0 || m_settings.m_newAccount == 0) {
        if (m_app.ReviewFlag() != 0) {
            // A review reads into what the stored policy holds; nothing of an earlier run
            // (another account's app entries, a property read then) may carry over.
            m_settings.ResetAllKeepingFriends();
            m_settings.LoadStoredPolicy();
            m_settings.RevertAll();
        }
        m_settingsStarted = true;
        if (m_engine)
            m_engine->StartSettings();
        return;
    }
    // A new account's update waits until the user leaves the interactive session.
    const QString id = m_settings.m_id;
    const bool queued
        = std::any_of(m_deferred.begin(), m_deferred.end(), [&](const ScanJob& job) { return job.id == id; });
    if (!queued) {
        ScanJob job(m_settings.m_orgName, id);
        job.review = 0;
        job.followUp = 1;
        m_deferred.push_back(job);
    }
}

void CMainDlg::EditSettings(int withRestorePoint)
{
    if (m_modal)
        return;
    m_app.ReviewFlag() = 0;
    m_settings.LoadStoredPolicy();
    m_settings.m_newPolicy = 0;
    m_settings.RevertAll();
    const int result = RunModal([&] { return m_prompts.ShowSettingsEditor(m_settings.m_orgName); });
    if (result != App::IDOK)
        return;
    if (withRestorePoint)
        m_settings.CreateRestorePoint(m_settings.m_orgName, m_settings.m_id);
    m_settings.SavePolicy();
    ContinueWithSettings();
    if (m_settings.m_newAccount != 0)
        PhaseFinished(1);
}

void CMainDlg::ApplyPreset(int preset)
{
    if (m_modal)
        return;
    m_app.ReviewFlag() = 0;
    m_settings.LoadPreset(preset);
    m_settings.m_newPolicy = 1;
    const int result = RunModal([&] { return m_prompts.ShowSettingsEditor(m_settings.m_orgName); });
    if (result == App::IDOK) {
        m_settings.SavePolicy();
        ContinueWithSettings();
    } else if (result == App::IDCANCEL) {
        if (m_settings.HasStoredPolicy()) {
            m_settings.m_newAccount = 0;
            m_settings.ClearAccount();
            m_settings.ResetAll();
        } else {
            // The policy dialog opens again.
            LoginFinished(1);
        }
    }
}

void CMainDlg::SetFailedLogin(const QString& id, const QString& email)
{
    m_failedLoginId = id;
    m_failedLoginEmail = email;
}

void CMainDlg::SetLoggedInAccount(const CUser& account)
{
    m_loggedInAccountId = account.m_id;
    CUser user = account;
    m_settings.SetUser(user);
}

void CMainDlg::SetLoginFailure(const QString& reason)
{
    m_loginFailure = reason;
}

void CMainDlg::LockRunState()
{
    // The current account stays as the run set it: the login that follows the logout reports
    // the account it logged in with SetLoggedInAccount, and nothing else here reads the state
    // in between.
}
