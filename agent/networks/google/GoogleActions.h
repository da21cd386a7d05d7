#pragma once

// The Google+ actions: one table (GoogleActions.cpp) of every action of the Google+ run, in
// queue order, from which the registrations, the engine's login and settings queues and the
// command line's --only list are all derived.
//
//   Engine::CActionRegistry registry;
//   Google::RegisterActions(registry, settings.m_google, loginServices);

#include <QStringList>

namespace Engine {
class CActionRegistry;
}

namespace Login {
struct CLoginServices;
}

namespace Settings {
class CGoogleSettings;
}

namespace Google {

// The qualified names of the table's settings-phase actions (those --only chooses from), in
// queue order.
QStringList SettingsActionNames();

// Registers every action of the table with its place in Google+'s queue. settings and
// loginServices (copied) must outlive every action the registry makes.
void RegisterActions(
    Engine::CActionRegistry& registry, Settings::CGoogleSettings& settings, const Login::CLoginServices& loginServices);

} // namespace Google
