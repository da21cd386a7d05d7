/*
 * Drives the auto-update across two threads. On the window's thread the timer calls Tick, which
 * takes the current notice, records the target version and URL, and starts the download job when
 * the target is newer than the baseline and no job runs or the running one has gone silent. The
 * job, InitInstance on the worker thread, downloads the package and signature, hands them to
 * InstallDownloaded, and posts heartbeat, progress and finished messages to the window. WindowProc
 * turns those messages into the last-activity time that Tick's silence check reads. m_mutex guards
 * every field both threads touch.
 */
#include "service/AutoUpdateWnd.h"

#include "service/PackageDownload.h"
#include "service/UpdateNotice.h"
#include "service/UpdatePackage.h"
#include "service/UpdateVersion.h"

#include "platform/messages/Messages.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>

namespace Service {

namespace {

constexpr int kTickMs = 5000;
constexpr int kIdleCheckMs = 5000;
// A failed download is tried again after this pause, not at once: a lasting failure (a host
// that refuses) must not turn the job into a busy loop.
constexpr int kRetryPauseMs = 5000;
// One hour: a job that has been silent for longer is counted as stuck and replaced by the next
// tick.
constexpr qint64 kSilentJobSeconds = 60 * 60;

} // namespace

CAutoUpdateWnd::CAutoUpdateWnd(ISessionSource& sessions, UpdateSettings settings, QString baseline, Clock clock)
    : m_sessions(sessions)
    , m_settings(std::move(settings))
    , m_baseline(std::move(baseline))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    m_heartbeatMessage = Platform::RegisterWindowMessage(QStringLiteral("F1BDF923011547B3A4AFC4C577FF1BAF"));
    m_progressMessage = Platform::RegisterWindowMessage(QStringLiteral("0D33C1A0887F42F982F2B6283F58B867"));
    m_finishedMessage = Platform::RegisterWindowMessage(QStringLiteral("D119F1B93CBF4B92AFE8390380E2FDF8"));
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
}

CAutoUpdateWnd::~CAutoUpdateWnd()
{
    m_timer.stop();
    // The job posts to this window, so it is stopped before the window is destroyed.
    StopWait(1000);
    Stop();
    if (IsWindow())
        DestroyWindow();
}

bool CAutoUpdateWnd::CreateWindowAndTimer(QString* error)
{
    // The timer starts only once the window exists; a failed Create leaves it stopped.
    if (!Create(QString(), error))
        return false;
    m_timer.start();
    return true;
}

Platform::LRESULT CAutoUpdateWnd::WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam)
{
    // Heartbeat and progress only refresh the last-activity time; their parameters are not read.
    if (message == m_heartbeatMessage || message == m_progressMessage) {
        Touch();
        return 0;
    }
    // Clearing last activity makes the silence check true, so the next wanted job starts at once.
    // The job has already cleared the target, so a new notice has to set it again first.
    if (message == m_finishedMessage) {
        StopWait(1000);
        std::lock_guard lock(m_mutex);
        m_lastActivity = QDateTime();
        return 0;
    }
    if (message == Platform::WM_DESTROY) {
        // The timer stops and the job is stopped before default destroy handling, so no tick or
        // post reaches a window that is going away.
        m_timer.stop();
        StopWait(1000);
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CAutoUpdateWnd::Touch()
{
    const QDateTime now = m_clock();
    std::lock_guard lock(m_mutex);
    m_lastActivity = now;
}

QString CAutoUpdateWnd::UserSid() const
{
    std::lock_guard lock(m_mutex);
    return m_userSid;
}

QString CAutoUpdateWnd::TargetVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_targetVersion;
}

QString CAutoUpdateWnd::TargetUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_targetUrl;
}

QDateTime CAutoUpdateWnd::LastActivity() const
{
    std::lock_guard lock(m_mutex);
    return m_lastActivity;
}

QString CAutoUpdateWnd::LastResult() const
{
    std::lock_guard lock(m_mutex);
    return m_lastResult;
}

void CAutoUpdateWnd::Tick()
{
    // The timer pauses during the tick and restarts only while the window exists, so ticks never
    // overlap. A Tick called without a window, as in tests, leaves the timer stopped.
    m_timer.stop();
    // The person whose notice counts: the user of the first active session.
    const QList<GraphicalSession> sessions = m_sessions.ActiveSessions();
    // With no active session the sid is empty and is passed to TakeUpdateNotice as it is.
    const QString sid = sessions.isEmpty() ? QString() : Platform::UserSid(sessions.first().uid);
    {
        std::lock_guard lock(m_mutex);
        m_userSid = sid;
    }
    const UpdateNotice notice = TakeUpdateNotice(sid, m_baseline);
    bool wanted = false;
    bool jobIsSilent = false;
    {
        std::lock_guard lock(m_mutex);
        // Only between jobs or before a restart does the target change; the job reads it once.
        if (!notice.version.isEmpty() && !notice.url.isEmpty() && notice.version != m_targetVersion) {
            m_targetVersion = notice.version;
            m_targetUrl = notice.url;
        }
        wanted = !m_targetVersion.isEmpty() && !m_targetUrl.isEmpty() && IsNewerVersion(m_targetVersion, m_baseline);
        // An invalid time counts as silent. For example, last activity at 10:00:00 with now at
        // 11:00:01 is 3601 s, above 3600, so a running job is replaced.
        jobIsSilent = !m_lastActivity.isValid() || m_lastActivity.secsTo(m_clock()) > kSilentJobSeconds;
    }
    // A running job is left alone unless it is silent; StartJob stops a silent one before starting
    // afresh.
    if (wanted && (!IsRunning() || jobIsSilent))
        StartJob();
    if (IsWindow())
        m_timer.start();
}

void CAutoUpdateWnd::StartJob()
{
    if (IsRunning())
        StopWait(1000);
    // Touch comes before Start so the new job does not look silent to the next tick.
    Touch();
    if (!Start(GetHwnd()))
        qWarning("update: the download job could not be started");
}

bool CAutoUpdateWnd::InitInstance()
{
    Platform::MSG msg {};
    Platform::PeekMessage(&msg, Platform::PM_NOREMOVE);
    SetStarted();
    QString version;
    QString url;
    {
        std::lock_guard lock(m_mutex);
        // Version and URL are copied once under the lock; later notices do not change what this
        // job downloads.
        version = m_targetVersion;
        url = m_targetUrl;
    }
    if (!Platform::MakeFolder(m_settings.downloadFolder, 0700)) {
        qWarning("update: the download folder %s cannot be made", qPrintable(m_settings.downloadFolder));
        return false;
    }
    // The fixed file name means each job overwrites the previous package.
    const QString package = QDir(m_settings.downloadFolder).filePath(QStringLiteral("lumiveil-update.deb"));
    const QString signature = package + QStringLiteral(".sig");
    const Platform::HWND window = NotifyWindow();
    DownloadHooks hooks;
    hooks.progress = [this, window](qint64 received, qint64 total) {
        Platform::PostMessage(window, m_progressMessage, Platform::WPARAM(received), Platform::LPARAM(total));
    };
    // The stop hook lets a stop request abort a transfer midway, through the progress callback.
    hooks.stopRequested = [this] { return IsStopRequested(); };
    while (!IsStopRequested()) {
        Platform::PostMessage(window, m_heartbeatMessage, 0, 0);
        QString error;
        long status = 0;
        // Nothing of an earlier job may pass for this one's signature.
        QFile::remove(signature);
        if (!DownloadFile(url, package, hooks, &error)) {
            if (IsStopRequested())
                break;
            qWarning("update: %s", qPrintable(error));
            // The pause before a retry goes through WaitStop; the loop condition then checks for a
            // stop.
            WaitStop(kRetryPauseMs);
            continue;
        }
        // The signature URL is the package URL plus .sig; its HTTP status is kept to tell a
        // missing signature from a failed transfer.
        const bool signatureRead = DownloadFile(url + QStringLiteral(".sig"), signature, hooks, &error, &status);
        if (IsStopRequested())
            break;
        // A signature the server does not have makes an unsigned package, which is refused;
        // any other failure is the network's, and the download is tried again.
        if (!signatureRead && status != 404 && status != 410) {
            qWarning("update: %s", qPrintable(error));
            WaitStop(kRetryPauseMs);
            continue;
        }
        // After a 404 or 410 no signature file exists, because it was removed before the download
        // and DownloadFile leaves none on failure.
        const bool installing = InstallDownloaded(package, signature, version);
        if (IsStopRequested())
            break;
        {
            std::lock_guard lock(m_mutex);
            // The target is cleared whether or not the installer started, so the version is only
            // tried again once a notice sets it anew.
            m_targetVersion.clear();
        }
        // lParam carries 1 when the installer started and 0 otherwise; WindowProc does not read
        // it.
        Platform::PostMessage(window, m_finishedMessage, 0, installing ? 1 : 0);
        break;
    }
    // Every path ends here with false once the job is over.
    return false;
}

bool CAutoUpdateWnd::InstallDownloaded(const QString& package, const QString& signature, const QString& version)
{
    QString error;
    const PackageCheck check { package, signature, version, m_baseline };
    // A refused package records the reason as the last result, which LastResult then reports.
    if (!AcceptUpdatePackage(check, m_settings, &error)) {
        qWarning("update: %s", qPrintable(error));
        std::lock_guard lock(m_mutex);
        m_lastResult = error;
        return false;
    }
    // The agent finishes what it is doing first; it says so in the person's hive.
    while (!IsStopRequested() && IsAgentActive(UserSid())) {
        Touch();
        WaitStop(kIdleCheckMs);
    }
    if (IsStopRequested())
        return false;
    qint64 pid = 0;
    const bool started = StartInstaller(m_settings.installCommand, package, &pid, &error);
    const QString result = started ? QStringLiteral("installing %1 (process %2)").arg(version).arg(pid) : error;
    qInfo("update: %s", qPrintable(result));
    std::lock_guard lock(m_mutex);
    m_lastResult = result;
    return started;
}

} // namespace Service
