#include "agent/networks/linkedin/LinkedInActions.h"

#include "agent/networks/linkedin/LinkedInLogin.h"
#include "agent/networks/linkedin/LinkedInSettingsActions.h"

#include "agent/engine/ActionTable.h"

#include <memory>

namespace LinkedIn {

namespace {

using Engine::QueuePlace;
using CMakeInputs = Engine::CActionTableInputs<Settings::CLinkedInSettings>;

template <typename Action> constexpr auto Make = &Engine::MakeSettingsAction<Action, Settings::CLinkedInSettings>;

std::unique_ptr<CWebAction> MakeLogin(const CMakeInputs& inputs)
{
    if (!inputs.context.user)
        return nullptr; // only the login phase has a user to log in
    return std::make_unique<CLinkedInLogin>(*inputs.context.user, inputs.login);
}

// Every LinkedIn action, in queue order. To add an action: declare it in
// LinkedInSettingsActions.h and add one line where it runs. The login ends the login phase
// itself, so LinkedIn has no closing action of the phase. Nothing else lists the actions.
const Engine::CActionTableEntry<Settings::CLinkedInSettings> kActions[] = {
    { "LinkedIn::CLinkedInLogin", &MakeLogin, QueuePlace::Login },
    { "LinkedIn::CLinkedInActivityBroadcast", Make<CLinkedInActivityBroadcast> },
    { "LinkedIn::CLinkedInWhoCanSeeActivityFeed", Make<CLinkedInWhoCanSeeActivityFeed> },
    { "LinkedIn::CLinkedInWhoCanSeeConnections", Make<CLinkedInWhoCanSeeConnections> },
    { "LinkedIn::CLinkedInWhatOthersSee", Make<CLinkedInWhatOthersSee> },
    { "LinkedIn::CLinkedInWhoCanSeePhoto", Make<CLinkedInWhoCanSeePhoto> },
    { "LinkedIn::CLinkedInLinkedInViewersBox", Make<CLinkedInLinkedInViewersBox> },
    { "LinkedIn::CLinkedInSecurity", Make<CLinkedInSecurity> },
    { "LinkedIn::CLinkedInPartnersInMail", Make<CLinkedInPartnersInMail> },
    { "LinkedIn::CLinkedInMessages", Make<CLinkedInMessages> },
    { "LinkedIn::CLinkedInWhoCanSendInvitations", Make<CLinkedInWhoCanSendInvitations> },
};

} // namespace

QStringList SettingsActionNames()
{
    return Engine::TableSettingsActionNames(kActions);
}

void RegisterActions(Engine::CActionRegistry& registry, Settings::CLinkedInSettings& settings,
    const Login::CLoginServices& loginServices)
{
    Engine::RegisterActionTable(registry, Engine::Network::LinkedIn, kActions, settings, loginServices);
}

} // namespace LinkedIn
