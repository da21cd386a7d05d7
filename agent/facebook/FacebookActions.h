#pragma once

// The Facebook actions: one table (FacebookActions.cpp) of every action of the Facebook run, in
// queue order, from which the registrations, the engine's login and settings queues and the
// command line's --only list are all derived.
//
//   Engine::CActionRegistry registry;
//   Facebook::RegisterActions(registry, settings.m_facebook, loginServices);

#include <QStringList>

namespace Engine {
class CActionRegistry;
}

namespace Login {
struct CLoginServices;
}

namespace Settings {
class CFacebookSettings;
}

namespace Facebook {

// The qualified names of the table's settings-phase actions (those --only chooses from), in
// queue order.
QStringList SectionActionNames();

// Registers every action of the table with its place in Facebook's queue. settings and
// loginServices (copied) must outlive every action the registry makes.
void RegisterActions(Engine::CActionRegistry& registry, Settings::CFacebookSettings& settings,
    const Login::CLoginServices& loginServices);

} // namespace Facebook
