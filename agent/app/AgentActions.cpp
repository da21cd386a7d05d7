/*
 * Builds the agent's action registries and the name lists read from them. RegisterAgentActions
 * gathers the login collaborators into one CLoginServices and passes it, with each network's own
 * section of the settings, to that network's registration. FilterActions copies a full registry's
 * entries into another, keeping login-phase entries and only the named settings actions, with
 * factories that call back into the full registry. The two name-list functions read a registry
 * built once on first use with settings of its own, and return an empty list when ParseNetwork
 * does not know the network.
 */
#include "agent/app/AgentActions.h"

#include "agent/app/ActionLogAdapter.h"

#include "agent/accounts/Networks.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/WebAction.h"
#include "agent/facebook/FacebookActions.h"
#include "agent/networks/google/GoogleActions.h"
#include "agent/networks/linkedin/LinkedInActions.h"
#include "agent/networks/twitter/TwitterActions.h"
#include "agent/policy/Settings.h"

#include <optional>

namespace App {

void RegisterAgentActions(Engine::CActionRegistry& registry, Settings::CSettings& settings,
    Login::ILoginController* controller, Login::IBrowserDlg* browserDialog,
    Login::INewSitePasswordDlg* newPasswordDialog, Login::ICaptchaDlg* captchaDialog)
{
    Login::CLoginServices services;
    services.controller = controller;
    services.browserDialog = browserDialog;
    services.newPasswordDialog = newPasswordDialog;
    services.captchaDialog = captchaDialog;
    // The facebook field is set for every network's registration, not only for the first call
    // below.
    services.facebook = &settings.m_facebook;
    Facebook::RegisterActions(registry, settings.m_facebook, services);
    Google::RegisterActions(registry, settings.m_google, services);
    LinkedIn::RegisterActions(registry, settings.m_linkedIn, services);
    Twitter::RegisterActions(registry, settings.m_twitter, services);
}

void FilterActions(const Engine::CActionRegistry& full, const QStringList& only, Engine::CActionRegistry* filtered)
{
    // Each factory captures full by reference and the class name by value, so creating an action
    // from the filtered registry calls full.Create; this captured reference is why full has to
    // outlive the filtered registry.
    auto forward = [&full](const QString& name) {
        return [&full, name](const Engine::CActionContext& context) { return full.Create(name, context); };
    };
    for (const Engine::Network network : Engine::kAllNetworks) {
        const QList<Engine::CQueueEntry>& entries = full.Entries(network);
        // The login phase and the friends list always run; of the settings actions only those
        // named. The kept ones keep their order and place.
        for (const Engine::CQueueEntry& entry : entries) {
            // Matching is by log name and case-insensitive, while registration is by class name.
            // With an empty only list no settings entry passes, so only the login phase and the
            // friends list are kept.
            if (entry.place != Engine::QueuePlace::Settings || only.contains(entry.logName, Qt::CaseInsensitive))
                filtered->Register(network, entry.className, entry.place, forward(entry.className));
        }
    }
}

namespace {

// The agent's registrations, for the lists that need only the names (the factories are never
// called). Made once, with settings of its own that live as long as it does.
const Engine::CActionRegistry& DescribedActions()
{
    struct CDescribed {
        Settings::CSettings settings;
        Engine::CActionRegistry registry;
        CDescribed() { RegisterAgentActions(registry, settings); }
    };
    // A function-local static is built on the first call and its initialization is thread-safe
    // under C++11; the registration uses the default null login collaborators, which is harmless
    // because these factories are never called.
    static const CDescribed described;
    return described.registry;
}

} // namespace

QStringList SettingsActionLogNames(const QString& network)
{
    const std::optional<Engine::Network> known = Engine::ParseNetwork(network);
    return known ? DescribedActions().SettingsLogNames(*known) : QStringList();
}

QStringList LoginActionLogNames(const QString& network)
{
    const std::optional<Engine::Network> known = Engine::ParseNetwork(network);
    QStringList names;
    if (known) {
        // The queue holds action names, and each one goes through ActionLogName so that this list
        // uses the same log names as the settings list.
        for (const QString& name : DescribedActions().LoginQueue(*known, true).names)
            names << Engine::ActionLogName(name);
    }
    return names;
}

} // namespace App
