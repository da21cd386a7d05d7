/*
 * Runs the controller's hidden window and timers. Initialize creates the window if needed and
 * starts three QTimers. Each timer only posts WM_TIMER to the window with an id derived from the
 * window handle, and WindowProc turns those ids back into the scheduler, view and activity ticks.
 * Smaller members answer the engine's questions from the front of the job queue and the
 * modal-window token. Hooks, when set, replace the clock, test mode and debug mode, so tests can
 * drive ticks directly. The run lock is given back only when no job, no modal window and no busy
 * engine remain.
 */
#include "agent/app/MainDlg.h"

#include "agent/app/AppStrings.h"
#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/RunLock.h"
#include "agent/app/RunPrompts.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"
#include "agent/reports/ReportModes.h"

#include "common/ProfileKeys.h"
#include "common/WriteableHKCU.h"

#include "platform/messages/Messages.h"

#include <QTimer>

using namespace Platform;

CMainDlg::CMainDlg(CFacebookApp& app, Settings::CSettings& settings, CHtmlReport& report, App::IRunPrompts& prompts,
    IAdminPrompts& adminPrompts, Hooks hooks)
    : m_app(app)
    , m_settings(settings)
    , m_report(report)
    , m_prompts(prompts)
    , m_adminPrompts(adminPrompts)
    , m_hooks(std::move(hooks))
{
}

CMainDlg::~CMainDlg()
{
    // Shutdown can run twice, once called directly and once here. Each step tests its object
    // first, except the engine abort, which repeats.
    Shutdown();
}

bool CMainDlg::Initialize(QString* error)
{
    // A window that already exists is reused, so Initialize fails only when Create does.
    if (!IsWindow() && !Create(QString(), error))
        return false;
    StartTimers();
    // The posted message makes the first scheduler tick run as soon as the message loop does,
    // instead of after a full period (60 s, or 6 h in automatic-test mode).
    PostMessage(GetHwnd(), WM_TIMER, SchedulerTimerId(), 0);

    QStringList ids;
    EnumAllUserIds(&ids);
    // With no stored account, the chooser opens in its normal, non-failed form, but only after the
    // administrator check passes.
    if (ids.isEmpty() && AdminLock::CheckAdministrator(m_adminPrompts))
        LoginAs(0, 0);

    if (m_hooks.startCheckIn)
        m_hooks.startCheckIn();
    return true;
}

void CMainDlg::Shutdown()
{
    StopTimers();
    m_lockRetryTimer.reset();
    if (m_engine)
        m_engine->Abort();
    if (m_runLock)
        m_runLock->ReleaseUnlessPinned();
    if (IsWindow())
        DestroyWindow();
}

bool CMainDlg::TakeRunLock(QString* holder)
{
    // Without a lock every run may start. A null holder is allowed, as the queue does not report
    // who holds the lock.
    return !m_runLock || m_runLock->TryAcquire(holder);
}

void CMainDlg::ReleaseRunLockIfIdle()
{
    // Any queued job, open modal window or busy engine keeps the lock held.
    if (m_runLock && m_jobs.empty() && !m_modal && (!m_engine || m_engine->IsIdle()))
        m_runLock->ReleaseUnlessPinned();
}

void CMainDlg::BeginRun(const QString& expectedAccountId)
{
    m_expectedAccountId = expectedAccountId;
    m_loggedInAccountId.clear();
    m_loginFailure.clear();
    m_settingsStarted = false;
    m_report.ClearCurrentReport();
}

void CMainDlg::StartTimers()
{
    // The timers post to the window so that a tick runs from the window's own message
    // handling, as the product's window timers do, and never inside another handler.
    const HWND hwnd = GetHwnd();
    auto make = [hwnd](int periodMs, WPARAM id) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(periodMs);
        // Destroying the QTimer in StopTimers stops these posts; messages already posted are still
        // handled.
        QObject::connect(timer.get(), &QTimer::timeout, [hwnd, id] { PostMessage(hwnd, WM_TIMER, id, 0); });
        timer->start();
        return timer;
    };
    const WPARAM id = SchedulerTimerId();
    m_schedulerTimer = make(AutomaticTestMode() ? kAutomaticTestSchedulerPeriodMs : kSchedulerPeriodMs, id);
    // The ids are consecutive. A handle value of 0x1000 gives the scheduler 0x1000, the view
    // 0x1001 and activity 0x1002.
    m_viewTimer = make(kViewPeriodMs, id + 1);
    m_activityTimer = make(kActivityPeriodMs, id + 2);
}

void CMainDlg::StopTimers()
{
    m_schedulerTimer.reset();
    m_viewTimer.reset();
    m_activityTimer.reset();
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        const WPARAM id = SchedulerTimerId();
        if (wParam == id)
            SchedulerTick();
        else if (wParam == id + 1)
            ViewTick();
        else if (wParam == id + 2)
            ActivityTick();
        // A WM_TIMER with any other id is swallowed here and never reaches CWindow.
        return 0;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CMainDlg::ViewTick()
{
    const bool debugMode = DebugMode();
    // DebugMode is read every 500 ms, so a change reaches the engine and the debug window within
    // one tick.
    if (m_engine)
        m_engine->SetDebugMode(debugMode);
    if (m_hooks.debugModeTick)
        m_hooks.debugModeTick(debugMode);
}

void CMainDlg::ActivityTick()
{
    // A run that ended without passing the places that give the lock back (stopped, an
    // interactive session left) gives it back here.
    ReleaseRunLockIfIdle();
    CWriteableHKCU root;
    CRegKey key;
    // When the key cannot be opened or created, the busy flag is simply not updated this round.
    if (key.Create(root.Get(), ProfileKeys::ProductKey(), KEY_READ | KEY_WRITE | ProfileKeys::kViewFlag)
        != ERROR_SUCCESS)
        return;
    // "Active" is 1 while anything runs or a window is open, and the value is absent otherwise. It
    // is refreshed every 10 s.
    const bool busy = (m_engine && !m_engine->IsIdle()) || IsUnattendedJob() || HasModalWindow();
    if (busy)
        key.SetDWORDValue(QStringLiteral("Active"), 1);
    else
        key.DeleteValue(QStringLiteral("Active"));
}

QDateTime CMainDlg::Now() const
{
    return m_hooks.clock ? m_hooks.clock() : QDateTime::currentDateTime();
}

bool CMainDlg::AutomaticTestMode() const
{
    return m_hooks.automaticTestMode ? m_hooks.automaticTestMode() : Reports::IsAutomaticTestMode();
}

bool CMainDlg::DebugMode() const
{
    return m_hooks.debugMode ? m_hooks.debugMode() : Reports::IsDebugMode();
}

void CMainDlg::SetModalWindow(const void* window)
{
    m_modal = window;
    // Only setting a window hides the progress. Clearing it with null leaves the progress hidden.
    if (window && m_engine)
        m_engine->HideProgress();
}

int CMainDlg::ActivateOpenWindow()
{
    if (m_modal)
        return m_prompts.ActivateModalWindow() ? 1 : 0;
    return m_engine ? m_engine->BringProgressToFront() : 0;
}

void CMainDlg::ShowNotifications()
{
    // A second modal window is never stacked on an open one; the request is dropped.
    if (m_modal)
        return;
    RunModal([this] {
        m_prompts.ShowNotifications();
        return 0;
    });
}

int CMainDlg::ReviewFlag() const
{
    return m_app.ReviewFlag();
}

void CMainDlg::SetReviewFlag(int review)
{
    // ReviewFlag is written through the reference the application returns.
    m_app.ReviewFlag() = review;
}

bool CMainDlg::IsUnattendedJob() const
{
    // followUp 0 marks a queued unattended job and 1 a deferred follow-up. An empty queue is
    // neither.
    return !m_jobs.empty() && m_jobs.front().followUp == 0;
}

int CMainDlg::IsFollowUpJob() const
{
    return !m_jobs.empty() && m_jobs.front().followUp == 1;
}

void CMainDlg::CountActionFailure()
{
    // Failures count against the front job only; with no job they are dropped.
    if (!m_jobs.empty())
        ++m_jobs.front().failures;
}

bool CMainDlg::MustRunAllActions() const
{
    return m_app.m_presetMarker > 0 || m_settings.m_newPolicy != 0 || IsUnattendedJob();
}

QString CMainDlg::CurrentNetwork() const
{
    return m_settings.m_orgName;
}

QString CMainDlg::CurrentLoginName() const
{
    // Accounts are stored under their id, which is what the password re-prompt loads by.
    return m_settings.m_id;
}

bool CMainDlg::IsReady() const
{
    // Unlike ReleaseRunLockIfIdle, this ignores open windows and follow-up jobs.
    return (!m_engine || m_engine->IsIdle()) && !IsUnattendedJob();
}
