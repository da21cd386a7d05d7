/*
 * Creates sign-in sessions with random tokens and keeps the pending security checks in a map
 * guarded by this class's own mutex, beside the sessions that the base class keeps. A check lasts
 * from startChallenge until endChallenge or clear.
 */
#include "sandbox/LinkedInSessions.h"

namespace Sandbox::LinkedIn {

Session SessionTable::create(const QString& accountId)
{
    Session session { randomToken(24), accountId, QStringLiteral("ajax:") + randomToken(12) };
    put(session);
    return session;
}

void SessionTable::clear()
{
    SessionMap<Session>::clear();
    std::lock_guard lock(m_mutex);
    m_challenges.clear();
}

QString SessionTable::startChallenge(const Challenge& challenge)
{
    const QString token = randomToken(18);
    std::lock_guard lock(m_mutex);
    m_challenges[token] = challenge;
    return token;
}

std::optional<Challenge> SessionTable::challenge(const QString& token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_challenges.find(token);
    if (it == m_challenges.end())
        return std::nullopt;
    // Returns a copy, so the caller's Challenge stays usable after endChallenge erases the entry.
    return it->second;
}

void SessionTable::endChallenge(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_challenges.erase(token);
}

} // namespace Sandbox::LinkedIn
