#include "agent/networks/google/GoogleActions.h"

#include "agent/networks/google/GoogleEndorsements.h"
#include "agent/networks/google/GoogleGeneral.h"
#include "agent/networks/google/GoogleLogin.h"
#include "agent/networks/google/GoogleNotifications.h"
#include "agent/networks/google/GooglePhotos.h"
#include "agent/networks/google/GoogleProfile.h"
#include "agent/networks/google/GoogleWhoCanHangout.h"
#include "agent/networks/google/GoogleWhoCanInteract.h"

#include "agent/engine/ActionTable.h"

#include <memory>

namespace Google {

namespace {

using Engine::QueuePlace;
using CMakeInputs = Engine::CActionTableInputs<Settings::CGoogleSettings>;

template <typename Action> constexpr auto Make = &Engine::MakeSettingsAction<Action, Settings::CGoogleSettings>;

std::unique_ptr<CWebAction> MakeLogin(const CMakeInputs& inputs)
{
    if (!inputs.context.user)
        return nullptr; // only the login phase has a user to log in
    return std::make_unique<CGoogleLogin>(*inputs.context.user, inputs.login);
}

// Every Google+ action, in queue order. To add an action: include its header above and add one
// line where it runs (its constructor takes Settings::CGoogleSettings&). The login ends the
// login phase itself, so Google+ has no closing action of the phase. Nothing else lists the
// actions: the engine's queues, the registrations and lumiveilctl's --only names come from here.
const Engine::CActionTableEntry<Settings::CGoogleSettings> kActions[] = {
    { "Google::CGoogleLogin", &MakeLogin, QueuePlace::Login },
    { "Google::CGoogleWhoCanInteract", Make<CGoogleWhoCanInteract> },
    { "Google::CGoogleWhoCanHangout", Make<CGoogleWhoCanHangout> },
    { "Google::CGoogleNotifications", Make<CGoogleNotifications> },
    { "Google::CGoogleGeneral", Make<CGoogleGeneral> },
    { "Google::CGoogleProfile", Make<CGoogleProfile> },
    { "Google::CGooglePhotos", Make<CGooglePhotos> },
    { "Google::CGoogleEndorsements", Make<CGoogleEndorsements> },
};

} // namespace

QStringList SettingsActionNames()
{
    return Engine::TableSettingsActionNames(kActions);
}

void RegisterActions(
    Engine::CActionRegistry& registry, Settings::CGoogleSettings& settings, const Login::CLoginServices& loginServices)
{
    Engine::RegisterActionTable(registry, Engine::Network::GooglePlus, kActions, settings, loginServices);
}

} // namespace Google
