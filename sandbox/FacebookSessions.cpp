#include "sandbox/FacebookSessions.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace Sandbox::Facebook {

QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Session SessionTable::create(const QString& accountId)
{
    Session session;
    session.token = randomToken(24);
    session.accountId = accountId;
    session.dtsg = randomToken(12);
    std::lock_guard lock(m_mutex);
    m_sessions[session.token] = session;
    return session;
}

std::optional<Session> SessionTable::find(const QString& token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    return it->second;
}

void SessionTable::update(const Session& session)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(session.token);
    if (it != m_sessions.end())
        it->second = session;
}

void SessionTable::remove(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(token);
}

void SessionTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

} // namespace Sandbox::Facebook
