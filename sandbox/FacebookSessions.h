#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace Sandbox::Facebook {

// One browser's login session, keyed by the "xs" cookie.
struct Session {
    QString token; // the "xs" cookie value
    QString accountId; // also the "c_user" cookie value
    QString dtsg; // the form token every page and every save carries ("fb_dtsg")
    QString checkpoint; // a pending security check ("continue", "manual", "newPassword") or empty
    bool reprompt = false; // the settings pages ask for the password until it is given again
};

// Sessions live in memory only: a restarted sandbox logs every browser out, as a site would
// after its cookies were revoked.
class SessionTable {
public:
    Session create(const QString& accountId);
    std::optional<Session> find(const QString& token) const;
    void update(const Session& session);
    void remove(const QString& token);
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<QString, Session> m_sessions;
};

QString randomToken(int bytes);

} // namespace Sandbox::Facebook
