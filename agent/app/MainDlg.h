#pragma once

// The run controller: the hidden main window that decides which runs happen and in which
// order. It holds the job queue of scheduled and manual runs, wakes up every minute to queue
// the accounts whose scheduled time has come, starts each run in the engine, reacts when the
// login phase and the settings phase end, opens the windows of an interactive session
// (through IRunPrompts), keeps the results of finished jobs, hands the notification e-mails
// to their sender and tells the background service whether the agent is busy.
//
// A queued job goes: StartNextTask -> engine login -> LoginFinished -> ContinueWithSettings
// -> engine settings phase -> PhaseFinished -> the job moves to m_finished and the next one
// starts; after the last one the mails go out and the alert is shown.
//
// Everything runs on the agent's thread, driven by the window's timers and messages.

#include "agent/app/NotificationMails.h"
#include "agent/app/ScanJob.h"

#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookLogin.h"

#include "platform/messages/Window.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

class CFacebookApp;
class CHtmlReport;
class IAdminPrompts;
class QTimer;

namespace Settings {
class CSettings;
}

namespace App {
class CRunLock;
class IEngineControl;
class IRunPrompts;
} // namespace App

// What the controller is told from outside and may tell outside. Unset members take the
// product's behaviour (in brackets).
struct CMainDlgHooks {
    // The local time now [QDateTime::currentDateTime].
    std::function<QDateTime()> clock;
    // The automatic-test mode [HKLM ...\AutomaticTest "Enabled"].
    std::function<bool()> automaticTestMode;
    // DebugMode [HKCU product key].
    std::function<bool()> debugMode;
    // The notification e-mail query's SendNotifications [nothing; the agent plugs in its
    // query (CServiceQueries)].
    std::function<void(const QList<App::MailItem>&)> sendNotifications;
    // The alert window of the notification area, shown after the last job [nothing].
    std::function<void()> showAlert;
    // Starts the check-in query at initialisation [nothing; the agent plugs in its query].
    std::function<void()> startCheckIn;
    // A job left the queue (finished or failed) [nothing].
    std::function<void(const ScanJob&)> jobFinished;
    // The queue ran empty after its last job [nothing].
    std::function<void()> queueFinished;
    // After a queued job's login the account's schedule chooses review or update [yes].
    // The command line runs exactly the mode a person asked for and turns this off.
    bool modeFromSchedule = true;
    // Whether the scheduler tick queues due accounts [yes]. The command line runs only
    // what it was asked for.
    bool scheduler = true;
    // PhaseFinished has done its work (ok as given) [nothing].
    std::function<void(int ok)> phaseFinished;
    // Every view tick, with DebugMode as just read: the window that shows the run controller
    // in debug mode shows or hides itself [nothing: the window is never shown].
    std::function<void(bool on)> debugModeTick;
};

class CMainDlg : public Platform::CWindow, public Engine::IRunController, public Login::ILoginController {
public:
    // Timer periods.
    static constexpr int kSchedulerPeriodMs = 60000;
    static constexpr int kAutomaticTestSchedulerPeriodMs = 21600000;
    static constexpr int kViewPeriodMs = 500;
    static constexpr int kActivityPeriodMs = 10000;
    // How often a queue that waits for another process's run tries again.
    static constexpr int kRunLockRetryMs = 2000;

    using Hooks = CMainDlgHooks;

    CMainDlg(CFacebookApp& app, Settings::CSettings& settings, CHtmlReport& report, App::IRunPrompts& prompts,
        IAdminPrompts& adminPrompts, Hooks hooks = {});
    ~CMainDlg() override;

    // The engine is made after the controller (it calls back into it); set it before
    // Initialize.
    void SetEngine(App::IEngineControl* engine) { m_engine = engine; }
    // The lock that keeps runs of this user one at a time (none: no locking). Taken before a
    // run starts, given back once the controller is idle again.
    void SetRunLock(App::CRunLock* lock) { m_runLock = lock; }

    // The window's initialisation: creates the window, starts the three timers, posts one
    // scheduler tick, opens the chooser when no account exists yet and starts the check-in.
    bool Initialize(QString* error = nullptr);
    // Closing the window: stops the timers and the engine.
    void Shutdown();

    // Operations of the run controller.
    void StartNextTask();
    int LoginAs(int failed, int simple);
    void LoginFinished(int ok) override;
    // The login actions' reports about the account (ILoginController).
    void SetFailedLogin(const QString& id, const QString& email) override;
    void SetLoggedInAccount(const CUser& account) override;
    void LockRunState() override;
    void SetLoginFailure(const QString& reason) override;
    // The account whose last login the site refused (id, e-mail); the chooser's failed form
    // shows the e-mail.
    QString FailedLoginId() const { return m_failedLoginId; }
    QString FailedLoginEmail() const { return m_failedLoginEmail; }
    void PhaseFinished(int ok) override;
    void ContinueWithSettings();
    void EditSettings(int withRestorePoint);
    void ApplyPreset(int preset);
    void ScanNow();
    void StopRunningTasks();
    void ResumeDeferredJobs();
    void ShowNotifications();
    int ActivateOpenWindow();
    void SetModalWindow(const void* window);
    int HasModalWindow() const { return m_modal != nullptr; }
    int ReviewFlag() const override;
    void SetReviewFlag(int review) override;
    bool IsUnattendedJob() const override;
    int IsFollowUpJob() const;
    void CountActionFailure() override;
    bool MustRunAllActions() const override;
    QString CurrentNetwork() const override;
    QString CurrentLoginName() const override;

    // The three timer handlers (public so that tests run a tick without waiting).
    void SchedulerTick();
    void ViewTick();
    void ActivityTick();

    // Queues a job as the front of the command line's own runs: appends it to the queue (the
    // scheduler tick replaces the queue only when the agent is idle).
    void QueueJob(const ScanJob& job);
    // Whether the engine is idle and no unattended job is current: the agent is ready.
    bool IsReady() const;

    const std::vector<ScanJob>& Jobs() const { return m_jobs; }
    const std::vector<ScanJob>& Finished() const { return m_finished; }
    const std::vector<ScanJob>& Deferred() const { return m_deferred; }
    const QList<App::MailItem>& LastMails() const { return m_lastMails; }
    App::IRunPrompts& Prompts() { return m_prompts; }
    IAdminPrompts& AdminPrompts() { return m_adminPrompts; }
    Settings::CSettings& SettingsObject() { return m_settings; }

    // The timer ids: derived from the window's handle as the product always did.
    Platform::WPARAM SchedulerTimerId() const { return reinterpret_cast<Platform::WPARAM>(GetHwnd()); }

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;

private:
    // Runs a modal window: m_modal is set while it is open and the progress window hidden.
    template <class F> auto RunModal(F&& open);
    // The queue's end: completion notice, mails, alert.
    void FinishQueue(const ScanJob& lastJob);
    // After the queue ran out inside StartNextTask: the end is handled once.
    void HandleQueueEnd();
    // The front job ends without having run (its network has no login): failed, with the
    // reason; no report and no LastUpdate.
    void FailUnrunFrontJob(const QString& reason);
    // A new run (a queued job or an interactive login) begins: the report collector, the
    // account check and the failure reason start empty.
    void BeginRun(const QString& expectedAccountId);
    // The run lock, taken without waiting; false (*holder set) when another process has it.
    bool TakeRunLock(QString* holder);
    // Gives the lock back when nothing runs or waits: no job, no open window, engine idle.
    void ReleaseRunLockIfIdle();
    void SendNotificationMails();
    void ShowCompletionDialog();
    // The schedule's review flag for an account: 1 in manual update mode, 0 in automatic.
    static int ReviewForSchedule(const QString& network, const QString& id);
    QDateTime Now() const;
    bool AutomaticTestMode() const;
    bool DebugMode() const;
    void StartTimers();
    void StopTimers();

    CFacebookApp& m_app;
    Settings::CSettings& m_settings;
    CHtmlReport& m_report;
    App::IRunPrompts& m_prompts;
    IAdminPrompts& m_adminPrompts;
    App::IEngineControl* m_engine = nullptr;
    Hooks m_hooks;

    const void* m_modal = nullptr;
    std::vector<ScanJob> m_jobs;
    std::vector<ScanJob> m_finished;
    std::vector<ScanJob> m_deferred;
    QList<App::MailItem> m_lastMails;
    QString m_failedLoginId;
    QString m_failedLoginEmail;
    // Set once the end of the current queue has been handled; a phase that finishes inside
    // the StartNextTask of an outer PhaseFinished must not handle the same end twice.
    bool m_queueEndHandled = true;

    App::CRunLock* m_runLock = nullptr;
    // Retries StartNextTask while another process holds the run lock.
    std::unique_ptr<QTimer> m_lockRetryTimer;
    // The account the current run must be logged in as (empty: a new account, any) and the one
    // the login reported.
    QString m_expectedAccountId;
    QString m_loggedInAccountId;
    QString m_loginFailure;
    // Whether the current job reached its settings phase.
    bool m_settingsStarted = false;
    // How many of m_finished have been mailed already: each report goes out once.
    std::size_t m_mailedJobs = 0;

    std::unique_ptr<QTimer> m_schedulerTimer;
    std::unique_ptr<QTimer> m_viewTimer;
    std::unique_ptr<QTimer> m_activityTimer;
};

template <class F> auto CMainDlg::RunModal(F&& open)
{
    // The token only tells that a window is open; whoever draws the window keeps its own
    // handle (the settings sheet reports itself through SetModalWindow).
    static const char kPromptToken = 0;
    const void* previous = m_modal;
    SetModalWindow(previous ? previous : &kPromptToken);
    auto result = open();
    m_modal = nullptr;
    return result;
}
