#pragma once

// The desktop program the service keeps running, recognised by the internal name in its
// version note ("VTRSocialPrivacyApp.exe"), never by its file name: a renamed copy is still
// the host program, and another program of that file name is not.

#include "service/SessionSource.h"

#include <QHash>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace Service {

inline constexpr char kHostInternalName[] = "VTRSocialPrivacyApp.exe";

// The first file of folder (in name order) whose version note names the host program; empty
// when there is none.
QString FindHostProgram(const QString& folder);

// A process of the host program as /proc shows it.
struct HostProcess {
    qint64 pid = 0;
    uid_t uid = 0;
    QString sessionId; // its XDG_SESSION_ID; empty when it has none or it cannot be read
};

// Finds running host programs. A file's version note is read once for each path, size and
// modification time.
class CHostProcessScan {
public:
    QList<HostProcess> Running();
    bool IsHostProgramFile(const QString& path);

    // Whether a host program runs for session: one of its user that belongs to the session,
    // or one of its user that names no session (started outside any; counted everywhere
    // rather than started twice).
    static bool RunsIn(const QList<HostProcess>& running, const GraphicalSession& session);

private:
    struct Known {
        qint64 size = 0;
        qint64 modified = 0;
        bool host = false;
    };
    QHash<QString, Known> m_known;
};

} // namespace Service
