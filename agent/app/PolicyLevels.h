#pragma once

// The policy dialog's "Apply settings" with a chosen level. The level table itself is the
// policy model's (agent/policy/PresetLevels.h); its names are used here as the run controller
// and the command line have always called them.

#include "agent/policy/PresetLevels.h"

class CFacebookApp;

namespace Settings {
class CSettings;
}

namespace App {

using Settings::FindPolicyLevel;
using Settings::kDefaultLevelIndex;
using Settings::PolicyLevel;
using Settings::PolicyLevelNames;
using Settings::PolicyLevels;

// What "Apply settings" does with a chosen level: load its preset into the current network,
// save it as the account's policy, set the preset marker to index + 1 and switch to update
// mode. False, with nothing changed, when the current network has no level in that slot or its
// preset cannot be loaded. False as well when the registry refused the policy: the level is
// then loaded and the marker and mode are set all the same, as the dialog has always gone on
// with the level, and the caller decides whether to go on without a stored policy.
bool ApplyPolicyLevel(CFacebookApp& app, Settings::CSettings& settings, int levelIndex);

} // namespace App
