/*
 * Keeps the engine's action factories by qualified class name and, for each network, its
 * registered actions with their places. The login and settings queues are built from those places.
 * A network registration adds its entry once and then stores the factory through the name-only
 * overload, so Has and Create treat table names and test-only names alike. Within each place the
 * queue builders keep registration order.
 */
#include "agent/engine/ActionRegistry.h"

#include "agent/engine/WebAction.h"

#include <algorithm>

namespace Engine {

namespace {

// The enumerator's value is the slot in m_entries, so every Network must be below
// kAllNetworks.size().
std::size_t IndexOf(Network network)
{
    return static_cast<std::size_t>(network);
}

QStringList NamesAt(const QList<CQueueEntry>& entries, QueuePlace place)
{
    QStringList names;
    for (const CQueueEntry& entry : entries) {
        if (entry.place == place)
            names << entry.className;
    }
    return names;
}

} // namespace

QString ActionLogName(const QString& className)
{
    // "Privacy::CWhoCanFollowMe" keeps "CWhoCanFollowMe", the part after the last "::", and a name
    // without "::" is kept whole; the leading C is dropped next.
    QString name = className.section(QStringLiteral("::"), -1);
    if (name.startsWith(QLatin1Char('C')))
        name.remove(0, 1);
    return name;
}

void CActionRegistry::Register(const QString& name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

void CActionRegistry::Register(Network network, const QString& name, QueuePlace place, Factory factory)
{
    QList<CQueueEntry>& entries = m_entries[IndexOf(network)];
    // A name already in the list keeps its first entry and place; only its factory is replaced
    // below.
    const bool known = std::any_of(
        entries.cbegin(), entries.cend(), [&name](const CQueueEntry& entry) { return entry.className == name; });
    if (!known)
        entries.append(CQueueEntry { name, ActionLogName(name), place });
    Register(name, std::move(factory));
}

bool CActionRegistry::Has(const QString& name) const
{
    const auto it = m_factories.constFind(name);
    // An empty std::function counts as not registered.
    return it != m_factories.constEnd() && *it;
}

std::unique_ptr<CWebAction> CActionRegistry::Create(const QString& name, const CActionContext& context) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd() || !*it)
        return nullptr;
    return (*it)(context);
}

const QList<CQueueEntry>& CActionRegistry::Entries(Network network) const
{
    return m_entries[IndexOf(network)];
}

CQueueOrder CActionRegistry::LoginQueue(Network network, bool reviewMode) const
{
    const QList<CQueueEntry>& entries = Entries(network);
    if (entries.isEmpty())
        return {};
    // Take entries Login A, FriendsList F, LoginEnd E and Settings S. In review mode this queue is
    // A, F, E and the settings queue is S. In update mode this queue is A, E and the settings
    // queue is F, S.
    QStringList names = NamesAt(entries, QueuePlace::Login);
    if (reviewMode)
        names << NamesAt(entries, QueuePlace::FriendsList);
    names << NamesAt(entries, QueuePlace::LoginEnd);
    return { names, true };
}

CQueueOrder CActionRegistry::SettingsQueue(Network network, bool reviewMode) const
{
    const QList<CQueueEntry>& entries = Entries(network);
    if (entries.isEmpty())
        return {};
    QStringList names;
    if (!reviewMode)
        names << NamesAt(entries, QueuePlace::FriendsList);
    names << NamesAt(entries, QueuePlace::Settings);
    return { names, true };
}

QStringList CActionRegistry::SettingsLogNames(Network network) const
{
    QStringList names;
    for (const CQueueEntry& entry : Entries(network)) {
        if (entry.place == QueuePlace::Settings)
            names << entry.logName;
    }
    return names;
}

} // namespace Engine
