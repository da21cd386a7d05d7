#pragma once

#include "sandbox/SessionMap.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace Sandbox::LinkedIn {

// A browser's sign-in: the "li_at" cookie's token, and the token every form of the session's
// pages carries ("csrfToken").
struct Session {
    QString token;
    QString accountId;
    QString csrf;
};

// A sign-in that passed the password and waits for the security check's answer. The browser
// holds its token in the "li_chk" cookie; only that browser gets the check's image.
struct Challenge {
    QString accountId;
    QString redirect; // where the sign-in goes once the check is passed
};

// LinkedIn's sessions (in memory only, see SessionMap) with the pending security checks.
class SessionTable : public SessionMap<Session> {
public:
    Session create(const QString& accountId);
    void clear();

    QString startChallenge(const Challenge& challenge);
    std::optional<Challenge> challenge(const QString& token) const;
    void endChallenge(const QString& token);

private:
    mutable std::mutex m_mutex; // guards the checks
    std::map<QString, Challenge> m_challenges;
};

} // namespace Sandbox::LinkedIn
