#pragma once

// The LinkedIn actions: one table (LinkedInActions.cpp) of every action of the LinkedIn run, in
// queue order, from which the registrations, the engine's login and settings queues and the
// command line's --only list are all derived.
//
//   Engine::CActionRegistry registry;
//   LinkedIn::RegisterActions(registry, settings.m_linkedIn, loginServices);

#include <QStringList>

namespace Engine {
class CActionRegistry;
}

namespace Login {
struct CLoginServices;
}

namespace Settings {
class CLinkedInSettings;
}

namespace LinkedIn {

// The qualified names of the table's settings-phase actions (those --only chooses from), in
// queue order.
QStringList SettingsActionNames();

// Registers every action of the table with its place in LinkedIn's queue. settings and
// loginServices (copied) must outlive every action the registry makes.
void RegisterActions(Engine::CActionRegistry& registry, Settings::CLinkedInSettings& settings,
    const Login::CLoginServices& loginServices);

} // namespace LinkedIn
