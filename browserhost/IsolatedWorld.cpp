#include "browserhost/IsolatedWorld.h"

#include <QRandomGenerator>

namespace BrowserHost {

namespace {
QString randomWorldName()
{
    return QStringLiteral("lv%1%2")
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}
} // namespace

CIsolatedWorld::CIsolatedWorld(QString frameId, Caller call)
    : m_frameId(std::move(frameId))
    , m_name(randomWorldName())
    , m_call(std::move(call))
{
}

void CIsolatedWorld::DocumentChanged()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_contextId = 0;
}

void CIsolatedWorld::forget(std::uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    if (m_generation == generation)
        m_contextId = 0;
}

bool CIsolatedWorld::context(int* contextId, std::uint64_t* generation)
{
    {
        std::lock_guard lock(m_mutex);
        *generation = m_generation;
        if (m_contextId != 0) {
            *contextId = m_contextId;
            return true;
        }
    }
    // The world gets the page's own origin and no more (no universal access): it reaches what
    // the page's scripts could reach, only without their changes to the built-ins.
    QJsonObject reply;
    if (!m_call(QStringLiteral("Page.createIsolatedWorld"),
            { { QStringLiteral("frameId"), m_frameId }, { QStringLiteral("worldName"), m_name } }, &reply))
        return false;
    const int id = reply.value(QLatin1String("executionContextId")).toInt();
    if (id == 0)
        return false;
    std::lock_guard lock(m_mutex);
    // A document committed while we asked: the answer may be about the old one, so it is used
    // for this call only (a stale context fails the call, and Evaluate asks again).
    if (m_generation == *generation)
        m_contextId = id;
    *contextId = id;
    return true;
}

bool CIsolatedWorld::Evaluate(const QString& expression, QJsonObject* reply)
{
    // A cached context outlives its document when the commit's event is still on its way: the
    // browser then answers that it has no such context, and one new world is made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int contextId = 0;
        std::uint64_t generation = 0;
        if (!context(&contextId, &generation))
            return false;
        if (m_call(QStringLiteral("Runtime.evaluate"),
                { { QStringLiteral("expression"), expression }, { QStringLiteral("contextId"), contextId } }, reply))
            return true;
        forget(generation);
    }
    return false;
}

} // namespace BrowserHost
