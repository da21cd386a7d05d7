#pragma once

// Where the service learns which people sit at the machine: the active graphical sessions,
// each with its user and the environment a program started in it needs (display, runtime
// folder, session bus). logind is the source on a running system (LogindSessions.h); a file
// stands in for it where no logind runs (SessionFile.h).

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

namespace Service {

struct GraphicalSession {
    QString id; // the session's id, as XDG_SESSION_ID of its programs says it
    uid_t uid = 0;
    // DISPLAY or WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XAUTHORITY where
    // known, and XDG_SESSION_ID; the launcher adds the user's HOME, USER, LOGNAME, SHELL, PATH.
    QProcessEnvironment environment;
};

class ISessionSource {
public:
    virtual ~ISessionSource() = default;
    // The sessions that are active and graphical now, in the source's order.
    virtual QList<GraphicalSession> ActiveSessions() = 0;
};

} // namespace Service
