/*
 * Holds the Google sites' sessions through the SessionMap base, and keeps two maps under m_mutex
 * beside them: one-use tickets for the sign-in's SetSID hops, and pending verification checks,
 * each keyed by a token from randomToken. A ticket lasts from issueTicket until redeemTicket or
 * until it is a minute old. A check lasts from startChallenge until endChallenge or clear.
 */
#include "sandbox/GoogleSessions.h"

namespace Sandbox::Google {

namespace {

constexpr std::chrono::seconds kTicketLifetime { 60 };

} // namespace

Session SessionTable::create(const QString& accountId)
{
    Session session { randomToken(24), accountId, randomToken(12) };
    put(session);
    return session;
}

void SessionTable::clear()
{
    SessionMap<Session>::clear();
    std::lock_guard lock(m_mutex);
    m_tickets.clear();
    m_challenges.clear();
}

QString SessionTable::issueTicket(const QString& sessionToken, const QString& next, bool persistent)
{
    const QString ticket = randomToken(18);
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Expired tickets are swept only here, on each issue, so unredeemed ones do not pile up.
    std::erase_if(m_tickets, [now](const auto& entry) { return entry.second.expires < now; });
    m_tickets[ticket] = Ticket { sessionToken, next, persistent, now + kTicketLifetime };
    return ticket;
}

std::optional<SessionTable::Ticket> SessionTable::redeemTicket(const QString& ticket)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_tickets.find(ticket);
    if (it == m_tickets.end())
        return std::nullopt;
    const Ticket found = it->second;
    // The ticket is erased before the checks below, so a late ticket, or one whose session is
    // gone, is still used up.
    m_tickets.erase(it);
    if (found.expires < std::chrono::steady_clock::now() || !contains(found.sessionToken))
        return std::nullopt;
    return found;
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
    return it->second;
}

void SessionTable::endChallenge(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_challenges.erase(token);
}

} // namespace Sandbox::Google
