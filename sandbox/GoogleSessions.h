#pragma once

#include "sandbox/SessionMap.h"

#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace Sandbox::Google {

// One browser's sign-in, shared by the three Google hosts: each host has its own "SID" cookie
// with the same token, so ending the session here signs the browser out everywhere.
struct Session {
    QString token; // the "SID" cookie value
    QString accountId;
    QString at; // the token every save of the session's pages carries
};

// A sign-in that passed the password and waits for the "verify it's you" page.
struct Challenge {
    QString accountId;
    QString continueUrl;
};

// The Google sites' sessions (in memory only, see SessionMap), with the sign-in's tickets and
// pending checks.
class SessionTable : public SessionMap<Session> {
public:
    // A new session of accountId with fresh tokens.
    Session create(const QString& accountId);
    // Ends every session, ticket and pending check.
    void clear();

    // A one-use ticket that carries a session to another host's cookie (a SetSID hop of the
    // sign-in's redirect chain) and says where the chain goes next; good for a minute. The
    // hops' addresses thus hold the ticket alone, never another address.
    struct Ticket {
        QString sessionToken;
        QString next;
        bool persistent = false;
        std::chrono::steady_clock::time_point expires;
    };
    QString issueTicket(const QString& sessionToken, const QString& next, bool persistent);
    std::optional<Ticket> redeemTicket(const QString& ticket);

    QString startChallenge(const Challenge& challenge);
    std::optional<Challenge> challenge(const QString& token) const;
    void endChallenge(const QString& token);

private:
    mutable std::mutex m_mutex; // guards the tickets and the checks
    std::map<QString, Ticket> m_tickets;
    std::map<QString, Challenge> m_challenges;
};

} // namespace Sandbox::Google
