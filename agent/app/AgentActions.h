#pragma once

// The web actions the agent can run, registered with the engine by their qualified names, each
// network's from its own table (Facebook: agent/facebook/FacebookActions.cpp, Google+:
// agent/networks/google/GoogleActions.cpp).

#include <QStringList>

namespace Engine {
class CActionRegistry;
}
namespace Settings {
class CSettings;
}
namespace Login {
class ILoginController;
class IBrowserDlg;
class INewSitePasswordDlg;
class ICaptchaDlg;
} // namespace Login

namespace App {

// Registers every action of every network the agent has. The login actions report to
// controller (null: they report nowhere), show checkpoints in browserDialog, ask for a new
// site password with newPasswordDialog and show security checks in captchaDialog (each may be
// null).
void RegisterAgentActions(Engine::CActionRegistry& registry, Settings::CSettings& settings,
    Login::ILoginController* controller = nullptr, Login::IBrowserDlg* browserDialog = nullptr,
    Login::INewSitePasswordDlg* newPasswordDialog = nullptr, Login::ICaptchaDlg* captchaDialog = nullptr);

// A registry with the login actions (and the friends list) of every network and, of the
// settings actions, only those whose log name ("WhoCanFollowMe") is in only, each in its place
// of full's queue order; the factories are full's. full must outlive the result.
void FilterActions(const Engine::CActionRegistry& full, const QStringList& only, Engine::CActionRegistry* filtered);

// The log names of a network's settings actions, in queue order (review mode's list): what
// --only chooses from. Empty for an unknown network.
QStringList SettingsActionLogNames(const QString& network);
// The log names of a network's login phase, in queue order (review mode's list, the longer
// one); the first is the login action itself.
QStringList LoginActionLogNames(const QString& network);

} // namespace App
