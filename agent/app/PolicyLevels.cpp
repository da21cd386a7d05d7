#include "agent/app/PolicyLevels.h"

#include "agent/app/FacebookApp.h"
#include "agent/policy/Settings.h"

#include <QStringList>

namespace App {

std::array<PolicyLevel, 4> PolicyLevels(const QString& network)
{
    using L = PolicyLevel;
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
    return text.section(QLatin1Char(' '), 0, 0).toLower();
}

int FindPolicyLevel(const QString& network, const QString& name)
{
    const auto levels = PolicyLevels(network);
    for (int i = 0; i < int(levels.size()); ++i) {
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

bool ApplyPolicyLevel(CFacebookApp& app, Settings::CSettings& settings, int levelIndex)
{
    const auto levels = PolicyLevels(settings.m_orgName);
    if (levelIndex < 0 || levelIndex >= int(levels.size()) || levels[levelIndex].presetId == 0)
        return false;
    if (!settings.LoadPreset(levels[levelIndex].presetId))
        return false;
    settings.SavePolicy();
    app.m_presetMarker = levelIndex + 1;
    app.ReviewFlag() = 0;
    return true;
}

} // namespace App
