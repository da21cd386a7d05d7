#pragma once

// The Twitter actions: one table (TwitterActions.cpp) of every action of the Twitter run, in
// queue order, from which the registrations, the engine's login and settings queues and the
// command line's --only list are all derived.
//
//   Engine::CActionRegistry registry;
//   Twitter::RegisterActions(registry, settings.m_twitter, loginServices);

#include <QStringList>

namespace Engine {
class CActionRegistry;
}

namespace Login {
struct CLoginServices;
}

namespace Settings {
class CTwitterSettings;
}

namespace Twitter {

// The qualified names of the table's settings-phase actions (those --only chooses from), in
// queue order.
QStringList SettingsActionNames();

// Registers every action of the table with its place in Twitter's queue. settings and
// loginServices (copied) must outlive every action the registry makes.
void RegisterActions(Engine::CActionRegistry& registry, Settings::CTwitterSettings& settings,
    const Login::CLoginServices& loginServices);

} // namespace Twitter
