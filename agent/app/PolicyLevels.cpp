/*
 * Loads a chosen level's preset, saves it as the policy, then records the level on the app and
 * clears its review flag.
 */
#include "agent/app/PolicyLevels.h"

#include "agent/app/FacebookApp.h"
#include "agent/policy/Settings.h"

namespace App {

bool ApplyPolicyLevel(CFacebookApp& app, Settings::CSettings& settings, int levelIndex)
{
    const auto levels = PolicyLevels(settings.m_orgName);
    if (levelIndex < 0 || levelIndex >= int(levels.size()) || levels[levelIndex].presetId == 0)
        return false;
    if (!settings.LoadPreset(levels[levelIndex].presetId))
        return false;
    const bool saved = settings.SavePolicy();
    // The marker is one-based, so index 0 is stored as 1. The marker and flag are set even when
    // saving failed.
    app.m_presetMarker = levelIndex + 1;
    app.ReviewFlag() = 0;
    return saved;
}

} // namespace App
