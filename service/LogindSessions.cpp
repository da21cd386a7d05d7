/*
 * Lists the active graphical user sessions through sd-login and builds, for each, the environment
 * a program needs to run in it. DISPLAY comes from logind, and XAUTHORITY and WAYLAND_DISPLAY are
 * copied from a process of the session. The runtime folder, session bus and session id are derived
 * from the uid and id. Every string sd-login hands out is freed with free once it has been read.
 */
#include "service/LogindSessions.h"

#include "service/ProcessEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <systemd/sd-login.h>

namespace Service {

namespace {

// Copies a string from sd-login into a QString and frees it; null gives a null QString.
QString TakeString(char* text)
{
    const QString value = text ? QString::fromUtf8(text) : QString();
    std::free(text);
    return value;
}

// What logind does not keep, the X authority file and a Wayland display, comes from the
// environment of the session's own processes (read as root from /proc): the first one of the
// session's user that names either.
QProcessEnvironment SessionProcessEnvironment(const char* session, uid_t uid)
{
    // Name order is text order, so "1000" is visited before "200"; the first matching process in
    // that order is used.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        uid_t owner = 0;
        char* id = nullptr;
        // A process whose owner cannot be read, or that belongs to another user, is skipped before
        // its session is looked up.
        if (!numeric || sd_pid_get_owner_uid(pid, &owner) < 0 || owner != uid)
            continue;
        // qstrcmp counts a null id as unequal to the session, so a failed lookup means not in the
        // session; id is freed either way.
        const bool inSession = sd_pid_get_session(pid, &id) >= 0 && qstrcmp(id, session) == 0;
        std::free(id);
        if (!inSession)
            continue;
        const QProcessEnvironment environment = ProcessEnvironment(QStringLiteral("/proc/") + entry);
        if (environment.contains(QStringLiteral("XAUTHORITY"))
            || environment.contains(QStringLiteral("WAYLAND_DISPLAY")))
            return environment;
    }
    return {};
}

} // namespace

QList<GraphicalSession> CLogindSessions::ActiveSessions()
{
    QList<GraphicalSession> sessions;
    char** ids = nullptr;
    // A negative count, which is an error, skips both loops, so the result is empty.
    const int count = sd_get_sessions(&ids);
    for (int i = 0; i < count; ++i) {
        const char* id = ids[i];
        char* type = nullptr;
        char* sessionClass = nullptr;
        uid_t uid = 0;
        const bool graphical = sd_session_get_type(id, &type) >= 0
            && (qstrcmp(type, "x11") == 0 || qstrcmp(type, "wayland") == 0 || qstrcmp(type, "mir") == 0);
        std::free(type);
        const bool user = sd_session_get_class(id, &sessionClass) >= 0 && qstrcmp(sessionClass, "user") == 0;
        std::free(sessionClass);
        // sd_session_is_active gives zero for inactive and a negative value on error, and both
        // skip the session.
        if (!graphical || !user || sd_session_is_active(id) <= 0 || sd_session_get_uid(id, &uid) < 0)
            continue;
        GraphicalSession session;
        session.id = QString::fromUtf8(id);
        session.uid = uid;
        const QProcessEnvironment processEnvironment = SessionProcessEnvironment(id, uid);
        for (const QString& name : { QStringLiteral("XAUTHORITY"), QStringLiteral("WAYLAND_DISPLAY") }) {
            if (processEnvironment.contains(name))
                session.environment.insert(name, processEnvironment.value(name));
        }
        char* display = nullptr;
        if (sd_session_get_display(id, &display) >= 0)
            session.environment.insert(QStringLiteral("DISPLAY"), TakeString(display));
        // For example, uid 1000 gives XDG_RUNTIME_DIR /run/user/1000 and DBUS_SESSION_BUS_ADDRESS
        // unix:path=/run/user/1000/bus.
        const QString runtime = QStringLiteral("/run/user/%1").arg(uid);
        session.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        session.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
        session.environment.insert(QStringLiteral("XDG_SESSION_ID"), session.id);
        sessions.append(session);
    }
    for (int i = 0; i < count; ++i)
        std::free(ids[i]);
    std::free(ids);
    return sessions;
}

} // namespace Service
