#pragma once

#include "sandbox/SessionMap.h"

#include <QString>

namespace Sandbox::Facebook {

// One browser's login session, keyed by the "xs" cookie.
struct Session {
    QString token; // the "xs" cookie value
    QString accountId; // also the "c_user" cookie value
    QString dtsg; // the form token every page and every save carries ("fb_dtsg")
    QString checkpoint; // a pending security check ("continue", "manual", "newPassword", "code") or empty
    QString checkpointCode; // the code a "code" check wants
    bool reprompt = false; // the settings pages ask for the password until it is given again
};

// The simulated Facebook's sessions (in memory only, see SessionMap).
class SessionTable : public SessionMap<Session> {
public:
    // A new session of accountId with fresh tokens.
    Session create(const QString& accountId);
};

} // namespace Sandbox::Facebook
