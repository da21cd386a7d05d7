#include "agent/app/AgentActions.h"

#include "agent/app/ActionLogAdapter.h"

#include "agent/accounts/Networks.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/WebAction.h"
#include "agent/facebook/FacebookActions.h"
#include "agent/policy/Settings.h"

namespace App {

void RegisterAgentActions(Engine::CActionRegistry& registry, Settings::CSettings& settings,
    Login::ILoginController* controller, Login::IBrowserDlg* browserDialog,
    Login::INewSitePasswordDlg* newPasswordDialog)
{
    Login::CLoginServices services;
    services.controller = controller;
    services.browserDialog = browserDialog;
    services.newPasswordDialog = newPasswordDialog;
    services.facebook = &settings.m_facebook;
    registry.Register(QStringLiteral("Login::CLogin"), [services](const Engine::CActionContext& context) {
        std::unique_ptr<CWebAction> action;
        if (context.user)
            action = std::make_unique<Login::CLogin>(*context.user, services);
        return action;
    });
    registry.Register(QStringLiteral("Login::CLoginEnd"), [controller](const Engine::CActionContext&) {
        return std::unique_ptr<CWebAction>(std::make_unique<Login::CLoginEnd>(controller));
    });
    Facebook::RegisterSectionActions(registry, settings.m_facebook);
    // FIXME: the Facebook profile, friends and applications actions and the other networks'
    // logins and actions register here once they exist; the engine skips every name it has no
    // factory for.
}

void FilterActions(const Engine::CActionRegistry& full, const QStringList& only, Engine::CActionRegistry* filtered)
{
    auto forward = [&full, filtered](const QString& name) {
        if (full.Has(name)) {
            filtered->Register(
                name, [&full, name](const Engine::CActionContext& context) { return full.Create(name, context); });
        }
    };
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QString network = Networks::Name(i);
        for (bool review : { true, false }) {
            for (const QString& name : Engine::LoginActionNames(network, review))
                forward(name);
            for (const QString& name : Engine::SettingsActionNames(network, review)) {
                if (only.contains(LogName(name), Qt::CaseInsensitive))
                    forward(name);
            }
        }
    }
}

namespace {
QStringList LogNames(const QStringList& classNames)
{
    QStringList names;
    for (const QString& name : classNames)
        names << LogName(name);
    return names;
}
} // namespace

QStringList SettingsActionLogNames(const QString& network)
{
    return LogNames(Engine::SettingsActionNames(network, true));
}

QStringList LoginActionLogNames(const QString& network)
{
    return LogNames(Engine::LoginActionNames(network, true));
}

} // namespace App
