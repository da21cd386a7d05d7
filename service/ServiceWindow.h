#pragma once

// The session launcher: keeps the desktop program running in every active graphical session.
// Right after it starts and then every 5 s it looks for the host program in each session and
// starts it, as the session's user with the session's environment, where it does not run.
// Nothing is ever started as root in a session.

#include "service/HostProgram.h"
#include "service/SessionSource.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace Service {

class CServiceWindow {
public:
    using Launcher
        = std::function<bool(const QString& program, const GraphicalSession& session, qint64* pid, QString* error)>;

    // hostProgram: the program to keep running (FindHostProgram of the service's folder at
    // start); empty: nothing is ever started.
    CServiceWindow(ISessionSource& sessions, QString hostProgram, Launcher launcher = {});

    // Posts the first tick at once and then ticks every 5000 ms.
    void Start();
    void Stop();
    // One tick (public for tests). Returns the sessions a program was started in.
    QStringList Tick();

    QString HostProgram() const { return m_hostProgram; }

private:
    ISessionSource& m_sessions;
    const QString m_hostProgram;
    Launcher m_launcher;
    CHostProcessScan m_scan;
    QTimer m_timer;
};

} // namespace Service
