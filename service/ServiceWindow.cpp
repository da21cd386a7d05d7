/*
 * Runs the session launcher's tick on a single-shot QTimer that restarts itself after each tick.
 * Each tick starts the host program, through a replaceable launcher, in every active session of a
 * non-root user where the process scan does not find it.
 */
#include "service/ServiceWindow.h"

#include "service/UserLaunch.h"

namespace Service {

namespace {

constexpr int kTickMs = 5000;

} // namespace

// An empty launcher is replaced by LaunchInSession, so tests can pass their own while the service
// passes none.
CServiceWindow::CServiceWindow(ISessionSource& sessions, QString hostProgram, Launcher launcher)
    : m_sessions(sessions)
    , m_hostProgram(std::move(hostProgram))
    , m_launcher(launcher ? std::move(launcher) : Launcher(&LaunchInSession))
{
    m_timer.setSingleShot(true);
    // Restarting only after Tick returns means ticks never overlap, and the 5000 ms count from the
    // end of the previous tick.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        Tick();
        m_timer.start(kTickMs);
    });
}

void CServiceWindow::Start()
{
    // A zero interval runs the first tick from the event loop as soon as the loop runs, not inside
    // Start.
    m_timer.start(0);
}

void CServiceWindow::Stop()
{
    m_timer.stop();
}

QStringList CServiceWindow::Tick()
{
    QStringList started;
    if (m_hostProgram.isEmpty())
        return started;
    const QList<GraphicalSession> sessions = m_sessions.ActiveSessions();
    if (sessions.isEmpty())
        return started;
    // The processes are scanned once per tick, and that one list is matched against every session.
    const QList<HostProcess> running = m_scan.Running();
    for (const GraphicalSession& session : sessions) {
        // Sessions of uid 0 are skipped, so nothing is started as root.
        if (session.uid == 0 || CHostProcessScan::RunsIn(running, session))
            continue;
        qint64 pid = 0;
        QString error;
        if (m_launcher(m_hostProgram, session, &pid, &error)) {
            qInfo("session launcher: started %s in session %s (process %lld)", qPrintable(m_hostProgram),
                qPrintable(session.id), pid);
            started << session.id;
        } else {
            qWarning("session launcher: %s", qPrintable(error));
        }
    }
    return started;
}

} // namespace Service
