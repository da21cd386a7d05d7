#pragma once

// The preset levels of each network as the policy dialog offers them (four level slots, a
// preset id or 0 for none), and the dialog's "Apply settings" with a chosen level.

#include <QString>

#include <array>

class CFacebookApp;

namespace Settings {
class CSettings;
}

namespace App {

struct PolicyLevel {
    int presetId = 0; // 0: the network has no level in this slot
    QString text; // "Maximum Privacy", ...
};

// The four slots of a network (an unknown network has none).
std::array<PolicyLevel, 4> PolicyLevels(const QString& network);
// The slot the dialog selects for an account without a stored policy.
inline constexpr int kDefaultLevelIndex = 1;

// The slot whose text, lower-cased, begins with the word name ("maximum", "recommended",
// "minimal", "unrestricted", "minimum"); -1 when none.
int FindPolicyLevel(const QString& network, const QString& name);
// The short names of a network's levels, slot order.
QStringList PolicyLevelNames(const QString& network);

// What "Apply settings" does with a chosen level: load its preset into the current network,
// save it as the account's policy, set the preset marker to index + 1 and switch to update
// mode. False (nothing changed) when the slot holds no preset.
bool ApplyPolicyLevel(CFacebookApp& app, Settings::CSettings& settings, int levelIndex);

} // namespace App
