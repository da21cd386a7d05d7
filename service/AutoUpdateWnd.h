#pragma once

// The service's auto-update: every 5 s it takes the update notice the agent left in the
// person's hive, and when that names a newer version it runs the download job on its worker
// thread. The job downloads the package and its signature, accepts the package only as
// UpdatePackage.h says, waits until the agent is idle, and starts the package manager on it.
//
// The window and its timer live on the service's main thread; the job on the worker. The job
// reports through posted messages (heartbeat, progress, finished); a job that has not said
// anything for 60 minutes is restarted by the next tick.

#include "service/SessionSource.h"
#include "service/UpdateSettings.h"

#include "common/Thread.h"

#include "platform/messages/Window.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <mutex>

namespace Service {

class CAutoUpdateWnd : public Platform::CWindow, public CThread {
public:
    using Clock = std::function<QDateTime()>;

    // baseline: the installed version, which an update must be newer than.
    CAutoUpdateWnd(ISessionSource& sessions, UpdateSettings settings, QString baseline, Clock clock = {});
    ~CAutoUpdateWnd() override;

    // Creates the hidden window and starts the 5000 ms timer.
    bool CreateWindowAndTimer(QString* error = nullptr);
    // One tick of the timer (public for tests: they tick without waiting).
    void Tick();

    QString TargetVersion() const;
    QString TargetUrl() const;
    QDateTime LastActivity() const;
    // The last job's outcome: empty while none ended, else a sentence ("installing 1.0.0.187",
    // or why the package was refused).
    QString LastResult() const;

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;
    // The download job.
    bool InitInstance() override;

private:
    void Touch();
    QString UserSid() const;
    // Starts the job afresh (stopping a running one first).
    void StartJob();
    // The job's steps after a download: accept, wait until idle, install. Returns the result.
    bool InstallDownloaded(const QString& package, const QString& signature, const QString& version);

    ISessionSource& m_sessions;
    const UpdateSettings m_settings;
    const QString m_baseline;
    Clock m_clock;
    QTimer m_timer;
    Platform::UINT m_heartbeatMessage = 0;
    Platform::UINT m_progressMessage = 0;
    Platform::UINT m_finishedMessage = 0;

    mutable std::mutex m_mutex; // everything below: both threads read and write it
    QString m_targetVersion;
    QString m_targetUrl;
    QDateTime m_lastActivity;
    QString m_userSid;
    QString m_lastResult;
};

} // namespace Service
