#pragma once

// The web actions the engine can queue, by qualified class name ("Privacy::CWhoCanFollowMe"),
// and each network's queue order.
//
// A network's library registers its actions from one table, in queue order, each with the
// place it takes in the run (see QueuePlace); the engine derives the login and settings queues
// from those registrations, so the order is written once, where the actions are.
//
//   registry.Register(Engine::Network::Facebook, QStringLiteral("Privacy::CWhoCanFollowMe"),
//       Engine::QueuePlace::Settings, [&settings](const Engine::CActionContext&) { ... });
//
// A name registered with a factory only (no network) is queued by no table; tests use such
// names to create an action by name.

#include "agent/engine/Network.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CUser;
class CWebAction;

namespace Engine {

// What a factory may need: the user of a login phase (null in the settings phase).
struct CActionContext {
    const CUser* user = nullptr;
};

// Where a registered action runs. Within one place, actions run in registration order.
enum class QueuePlace {
    // The settings phase, in both modes.
    Settings,
    // The login phase, before everything else (the login itself).
    Login,
    // Reads the account's friends list: in review mode inside the login phase, after the Login
    // actions and before the LoginEnd ones; in update mode first in the settings phase, so the
    // list is fresh before any setting that names friends is written.
    FriendsList,
    // The login phase, after everything else (the login's closing bookkeeping).
    LoginEnd,
};

// One action of a network's queue.
struct CQueueEntry {
    QString className; // "Privacy::CWhoCanFollowMe"
    QString logName; // "WhoCanFollowMe": what the log, the reports and --only call it
    QueuePlace place = QueuePlace::Settings;
};

// A phase's queue: the class names in run order.
struct CQueueOrder {
    QStringList names;
    // True when the names come from the network's registered table, where every name has a
    // factory and one that makes nothing is an error. False (and no names) for a network that
    // registered nothing, as in a registry a test fills with a few actions only.
    bool fromTable = false;
};

// "CWhoCanFollowMe" or "Privacy::CWhoCanFollowMe" -> "WhoCanFollowMe".
QString ActionLogName(const QString& className);

class CActionRegistry {
public:
    using Factory = std::function<std::unique_ptr<CWebAction>(const CActionContext& context)>;

    // A factory only, queued by no network's table. Replaces an earlier factory of the name.
    void Register(const QString& name, Factory factory);
    // A factory, and the name appended to network's queue at place (registering a name again
    // replaces its factory and keeps its first place).
    void Register(Network network, const QString& name, QueuePlace place, Factory factory);

    bool Has(const QString& name) const;
    // Null when no factory is registered for name or it made nothing.
    std::unique_ptr<CWebAction> Create(const QString& name, const CActionContext& context) const;

    // The network's registered actions, in registration order.
    const QList<CQueueEntry>& Entries(Network network) const;

    // The queue orders: the login phase and the settings phase in review or update mode.
    // From the network's registered actions; empty when it registered none.
    CQueueOrder LoginQueue(Network network, bool reviewMode) const;
    CQueueOrder SettingsQueue(Network network, bool reviewMode) const;
    // The log names of the settings actions a person can choose with --only, in queue order.
    QStringList SettingsLogNames(Network network) const;

private:
    QHash<QString, Factory> m_factories;
    std::array<QList<CQueueEntry>, kAllNetworks.size()> m_entries;
};

} // namespace Engine
