#pragma once

// The built-in preset levels of each network as the policy dialog and the Privacy Level page
// offer them: four level slots (controls 1063, 1062, 1065, 1066), each a preset id or 0 where
// the network has no level.

#include <QString>
#include <QStringList>

#include <array>

namespace Settings {

struct PolicyLevel {
    int presetId = 0; // 0: the network has no level in this slot
    QString text; // "Maximum Privacy", ...
};

// The four slots of a network (an unknown network has none).
std::array<PolicyLevel, 4> PolicyLevels(const QString& network);
// The slot the policy dialog selects for an account without a stored policy.
inline constexpr int kDefaultLevelIndex = 1;

// The slot whose text, lower-cased, begins with the word name ("maximum", "recommended",
// "minimal", "unrestricted", "minimum"); -1 when none.
int FindPolicyLevel(const QString& network, const QString& name);
// The short names of a network's levels, slot order.
QStringList PolicyLevelNames(const QString& network);

// The level table of the policy dialog and the Privacy Level page: four pairs (preset id,
// control id), the selected slot and the chosen preset.
class CBasicPolicyUI {
public:
    static constexpr std::array<int, 4> kLevelControls = { 1063, 1062, 1065, 1066 };

    // Fills the preset ids of network's slots (0 where it has none).
    void SetNetwork(const QString& network);
    int PresetOfSlot(int slot) const;
    int ControlOfSlot(int slot) const { return slot >= 0 && slot < 4 ? kLevelControls[slot] : 0; }
    // The slot of a level control id; -1 for another id.
    int SlotOfControl(int controlId) const;

    // The selected slot (-1 none); 1 at construction.
    int m_selected = kDefaultLevelIndex;
    // The preset id of the chosen level; 0 for none.
    int m_chosenPreset = 0;

private:
    std::array<int, 4> m_presets {};
};

} // namespace Settings
