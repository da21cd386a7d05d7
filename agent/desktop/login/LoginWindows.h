#pragma once

// The windows of an interactive login: the account chooser (which network and which account)
// and, after the first login of an account, the policy dialog (which preset level). The
// desktop's run prompts call these; each returns when its window has closed.

#include "agent/app/RunPrompts.h"

class CFacebookApp;
class QWidget;

namespace Settings {
class CSettings;
}

namespace Desktop {

// The account chooser; *choice on entry holds the current network and, when failed, the refused
// e-mail (see App::IRunPrompts::ChooseAccount). False when cancelled.
bool RunAccountChooser(int failed, int simple, App::LoginChoice* choice, QWidget* parent);

// The policy dialog of the current account: returns 1 (IDOK), 2 (IDCANCEL) or 1140 (Advanced...);
// *chosenPreset the chosen preset id (0 none).
int RunPolicyDialog(CFacebookApp& app, Settings::CSettings& settings, int* chosenPreset, QWidget* parent);

} // namespace Desktop
