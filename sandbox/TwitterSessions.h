#pragma once

#include "sandbox/SessionMap.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace Sandbox::Twitter {

// A signed-in browser: the "auth_token" cookie's value and the token its settings saves carry.
struct Session {
    QString token;
    QString accountId;
    QString authenticityToken;
};

// A security check waiting for its answer: the browser that signed in (its "_twitter_sess"
// cookie), whose account it is, and the code its picture shows.
struct Check {
    QString browserToken;
    QString accountId;
    QString code;
};

// The site's sessions (in memory only, see SessionMap) and its pending security checks.
class SessionTable : public SessionMap<Session> {
public:
    Session create(const QString& accountId);
    void clear();

    // A new check for accountId in the browser of browserToken (replacing that browser's
    // earlier one), with a fresh code.
    Check startCheck(const QString& browserToken, const QString& accountId);
    std::optional<Check> check(const QString& browserToken) const;
    void endCheck(const QString& browserToken);
    // The code of the newest check pending for accountId, for the admin endpoint.
    std::optional<QString> pendingCode(const QString& accountId) const;

private:
    mutable std::mutex m_mutex; // guards the checks
    std::map<QString, Check> m_checks;
    std::map<QString, QString> m_newestByAccount; // account id -> browser token
};

} // namespace Sandbox::Twitter
