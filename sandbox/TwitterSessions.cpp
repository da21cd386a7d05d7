/*
 * Keeps the site's sessions and its pending security checks in memory. Sessions go through the
 * SessionMap base. Checks live in two maps under this class's own mutex: one keyed by browser
 * token, and one pointing from an account to the browser that started its newest check.
 */
#include "sandbox/TwitterSessions.h"

#include "sandbox/CaptchaImage.h"

namespace Sandbox::Twitter {

Session SessionTable::create(const QString& accountId)
{
    // The first token becomes the cookie value and the last is the authenticity token the settings
    // form must echo. The session is stored before its copy is returned.
    Session session { randomToken(24), accountId, randomToken(12) };
    put(session);
    return session;
}

void SessionTable::clear()
{
    SessionMap<Session>::clear();
    std::lock_guard lock(m_mutex);
    m_checks.clear();
    m_newestByAccount.clear();
}

Check SessionTable::startCheck(const QString& browserToken, const QString& accountId)
{
    // The code is made before the lock is taken. A second check from the same browser replaces the
    // first, and the account's newest entry moves to this browser.
    const Check check { browserToken, accountId, newCaptchaCode() };
    std::lock_guard lock(m_mutex);
    m_checks[browserToken] = check;
    m_newestByAccount[accountId] = browserToken;
    return check;
}

std::optional<Check> SessionTable::check(const QString& browserToken) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_checks.find(browserToken);
    // An empty browser token finds nothing, whatever the map holds.
    if (browserToken.isEmpty() || it == m_checks.end())
        return std::nullopt;
    return it->second;
}

void SessionTable::endCheck(const QString& browserToken)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_checks.find(browserToken);
    if (it == m_checks.end())
        return;
    const auto newest = m_newestByAccount.find(it->second.accountId);
    // The account's entry is dropped only when it names this browser. If browsers A and then B
    // start checks for one account, ending A leaves B's code visible to pendingCode.
    if (newest != m_newestByAccount.end() && newest->second == browserToken)
        m_newestByAccount.erase(newest);
    m_checks.erase(it);
}

std::optional<QString> SessionTable::pendingCode(const QString& accountId) const
{
    std::lock_guard lock(m_mutex);
    const auto newest = m_newestByAccount.find(accountId);
    if (newest == m_newestByAccount.end())
        return std::nullopt;
    const auto it = m_checks.find(newest->second);
    if (it == m_checks.end())
        return std::nullopt;
    return it->second.code;
}

} // namespace Sandbox::Twitter
