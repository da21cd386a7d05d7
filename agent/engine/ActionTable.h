#pragma once

// The scaffolding of a network's action table: each network lists its actions once, in queue
// order, as CActionTableEntry lines of its settings type, and derives its registrations and its
// --only names from that one list with the functions here.
//
//   const Engine::CActionTableEntry<Settings::CGoogleSettings> kActions[] = {
//       { "Google::CGoogleLogin", &MakeLogin, Engine::QueuePlace::Login },
//       { "Google::CGoogleGeneral", &Engine::MakeSettingsAction<CGoogleGeneral> },
//   };
//   Engine::RegisterActionTable(registry, Engine::Network::GooglePlus, kActions, settings, login);

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/FacebookLogin.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

namespace Engine {

// What a factory of a table may use: the run's settings of the network, the login's services
// and the context the engine gives (the user, in the login phase).
template <typename NetworkSettings> struct CActionTableInputs {
    NetworkSettings& settings;
    const Login::CLoginServices& login;
    const CActionContext& context;
};

template <typename NetworkSettings>
using MakeTableAction = std::unique_ptr<CWebAction> (*)(const CActionTableInputs<NetworkSettings>& inputs);

// The factory of every settings action: the class takes the network's settings.
template <typename Action, typename NetworkSettings>
std::unique_ptr<CWebAction> MakeSettingsAction(const CActionTableInputs<NetworkSettings>& inputs)
{
    return std::make_unique<Action>(inputs.settings);
}

// One action of a table: its qualified class name, its factory and where it runs. Its log name
// (what the log, the reports and --only call it) is the class name without namespace and
// leading C ("Privacy::CPublicSearch" -> "PublicSearch"), so it is not written again.
template <typename NetworkSettings> struct CActionTableEntry {
    const char* className;
    MakeTableAction<NetworkSettings> make;
    QueuePlace place = QueuePlace::Settings;
};

// The qualified names of the table's settings-phase actions, in queue order.
template <typename NetworkSettings, std::size_t Count>
QStringList TableSettingsActionNames(const CActionTableEntry<NetworkSettings> (&table)[Count])
{
    QStringList names;
    for (const CActionTableEntry<NetworkSettings>& entry : table) {
        if (entry.place == QueuePlace::Settings)
            names << QString::fromLatin1(entry.className);
    }
    return names;
}

// Registers every action of the table with its place in network's queue. settings and
// loginServices (copied) must outlive every action the registry makes.
template <typename NetworkSettings, std::size_t Count>
void RegisterActionTable(CActionRegistry& registry, Network network,
    const CActionTableEntry<NetworkSettings> (&table)[Count], NetworkSettings& settings,
    const Login::CLoginServices& loginServices)
{
    for (const CActionTableEntry<NetworkSettings>& entry : table) {
        const MakeTableAction<NetworkSettings> make = entry.make;
        registry.Register(network, QString::fromLatin1(entry.className), entry.place,
            [make, &settings, loginServices](const CActionContext& context) {
                return make(CActionTableInputs<NetworkSettings> { settings, loginServices, context });
            });
    }
}

} // namespace Engine
