/*
 * Maps each network name to its four preset-level slots and answers lookups by slot, short name
 * and control id. PolicyLevels is the single table. FindPolicyLevel and PolicyLevelNames derive
 * the lower-cased first word of each filled slot. CBasicPolicyUI copies a network's preset ids
 * into its own array, so the dialog can move between slot, preset id and control id.
 */
#include "agent/policy/PresetLevels.h"

namespace Settings {

std::array<PolicyLevel, 4> PolicyLevels(const QString& network)
{
    using L = PolicyLevel;
    // Names are compared exactly and case-sensitively; any other name gets four empty slots.
    if (network == QLatin1String("Facebook"))
        return { L { 158, QStringLiteral("Maximum Privacy") }, L { 159, QStringLiteral("Recommended Privacy") },
            L { 160, QStringLiteral("Minimal Privacy") }, L { 161, QStringLiteral("Unrestricted") } };
    if (network == QLatin1String("LinkedIn"))
        return { L {}, L { 215, QStringLiteral("Maximum privacy") }, L { 214, QStringLiteral("Minimum privacy") },
            L {} };
    if (network == QLatin1String("Twitter"))
        return { L {}, L { 219, QStringLiteral("Maximum privacy") }, L { 218, QStringLiteral("Minimum privacy") },
            L {} };
    if (network == QLatin1String("Google+"))
        return { L { 220, QStringLiteral("Maximum Privacy") }, L { 221, QStringLiteral("Recommended Privacy") },
            L { 222, QStringLiteral("Minimal Privacy") }, L { 223, QStringLiteral("Unrestricted") } };
    return {};
}

static QString ShortName(const QString& text)
{
    // Takes the first space-separated word, lower-cased: "Recommended Privacy" gives
    // "recommended".
    return text.section(QLatin1Char(' '), 0, 0).toLower();
}

int FindPolicyLevel(const QString& network, const QString& name)
{
    const auto levels = PolicyLevels(network);
    for (int i = 0; i < int(levels.size()); ++i) {
        // Empty slots are skipped, so for LinkedIn "maximum" gives slot 1 and "recommended" gives
        // -1.
        if (levels[i].presetId != 0 && ShortName(levels[i].text) == name.toLower())
            return i;
    }
    return -1;
}

QStringList PolicyLevelNames(const QString& network)
{
    QStringList names;
    for (const PolicyLevel& level : PolicyLevels(network)) {
        if (level.presetId != 0)
            names << ShortName(level.text);
    }
    return names;
}

void CBasicPolicyUI::SetNetwork(const QString& network)
{
    const auto levels = PolicyLevels(network);
    // SetNetwork must run before PresetOfSlot returns anything but 0. An unknown network sets
    // every slot to 0.
    for (int i = 0; i < 4; ++i)
        m_presets[i] = levels[i].presetId;
}

int CBasicPolicyUI::PresetOfSlot(int slot) const
{
    return slot >= 0 && slot < 4 ? m_presets[slot] : 0;
}

int CBasicPolicyUI::SlotOfControl(int controlId) const
{
    for (int i = 0; i < 4; ++i) {
        if (kLevelControls[i] == controlId)
            return i;
    }
    return -1;
}

} // namespace Settings
