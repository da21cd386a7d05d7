#include "agent/networks/twitter/TwitterActions.h"

#include "agent/networks/twitter/TwitterLogin.h"
#include "agent/networks/twitter/TwitterPrivacy.h"

#include "agent/engine/ActionTable.h"

#include "agent/policy/TwitterSettings.h"

#include <memory>

namespace Twitter {

namespace {

using Engine::QueuePlace;
using CMakeInputs = Engine::CActionTableInputs<Settings::CTwitterSettings>;

template <typename Action> constexpr auto Make = &Engine::MakeSettingsAction<Action, Settings::CTwitterSettings>;

std::unique_ptr<CWebAction> MakeLogin(const CMakeInputs& inputs)
{
    if (!inputs.context.user)
        return nullptr; // only the login phase has a user to sign in
    return std::make_unique<CTwitterLogin>(*inputs.context.user, inputs.login);
}

// Every Twitter action, in queue order. The login ends the login phase itself, so Twitter has
// no closing action of the phase. Nothing else lists the actions: the engine's queues, the
// registrations and lumiveilctl's --only names come from here.
const Engine::CActionTableEntry<Settings::CTwitterSettings> kActions[] = {
    { "Twitter::CTwitterLogin", &MakeLogin, QueuePlace::Login },
    { "Twitter::CTwitterPrivacy", Make<CTwitterPrivacy> },
};

} // namespace

QStringList SettingsActionNames()
{
    return Engine::TableSettingsActionNames(kActions);
}

void RegisterActions(
    Engine::CActionRegistry& registry, Settings::CTwitterSettings& settings, const Login::CLoginServices& loginServices)
{
    Engine::RegisterActionTable(registry, Engine::Network::Twitter, kActions, settings, loginServices);
}

} // namespace Twitter
