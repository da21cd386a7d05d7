#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace Sandbox {

// A site's live sessions by their cookie token, safe to use from the server's threads. They
// live in memory only: a restarted sandbox signs every browser out, as a site would after its
// cookies were revoked. Session is the site's own record with at least a QString token.
template <typename Session> class SessionMap {
public:
    // Adds session, or replaces the one of its token.
    void put(const Session& session)
    {
        std::lock_guard lock(m_mutex);
        m_sessions[session.token] = session;
    }

    std::optional<Session> find(const QString& token) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sessions.find(token);
        if (it == m_sessions.end())
            return std::nullopt;
        return it->second;
    }

    bool contains(const QString& token) const
    {
        std::lock_guard lock(m_mutex);
        return m_sessions.count(token) != 0;
    }

    // Replaces a live session; one that has ended stays ended.
    void update(const Session& session)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sessions.find(session.token);
        if (it != m_sessions.end())
            it->second = session;
    }

    void remove(const QString& token)
    {
        std::lock_guard lock(m_mutex);
        m_sessions.erase(token);
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_sessions.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::map<QString, Session> m_sessions;
};

// A random token for cookies and forms: bytes random bytes as URL-safe base64.
QString randomToken(int bytes);

} // namespace Sandbox
