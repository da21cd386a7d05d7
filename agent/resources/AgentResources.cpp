/*
 * Loads the agent's built-in resources, registering the policy and translation resource sets once
 * per process before any read.
 */
#include "agent/resources/AgentResources.h"

#include <QFile>

#include <mutex>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void registerAgentResources()
{
    Q_INIT_RESOURCE(policy);
    Q_INIT_RESOURCE(translation);
}

namespace AgentResources {

void EnsureRegistered()
{
    static std::once_flag once;
    // call_once makes the registration happen exactly once, even when readers on several threads
    // arrive together.
    std::call_once(once, registerAgentResources);
}

bool Load(const QString& path, QByteArray* data)
{
    EnsureRegistered();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *data = file.readAll();
    return true;
}

QString PolicyPresetPath(int presetId)
{
    // Resources are named by bare number, e.g. preset 3 is ":/policy/3".
    return QStringLiteral(":/policy/%1").arg(presetId);
}

QString TranslationTablePath(int id)
{
    return QStringLiteral(":/translation/%1").arg(id);
}

} // namespace AgentResources
