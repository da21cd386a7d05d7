/*
 * Fixed lookup tables for the policy dialog: network name to form number, and preset id to a
 * one-line explanation. Both are searched in order, and a miss gives 0 or an empty string;
 * LevelButtonText joins a level's name and its explanation.
 */
#include "agent/desktop/login/PolicyLevelTexts.h"

#include <array>
#include <utility>

namespace Desktop {

int PolicyDialogForm(const QString& network)
{
    // The comparison is exact and case-sensitive: "facebook" gives 0.
    static const std::array<std::pair<const char*, int>, 4> forms = { {
        { "Facebook", 175 },
        { "LinkedIn", 187 },
        { "Twitter", 221 },
        { "Google+", 227 },
    } };
    for (const auto& [name, form] : forms) {
        if (network == QLatin1String(name))
            return form;
    }
    return 0;
}

QString LevelExplanation(int presetId)
{
    // Each line sums up what the preset's values do on the site (agent/resources holds them).
    static const std::array<std::pair<int, const char*>, 12> lines = { {
        { 158, "Your posts and most details for close friends only; nothing public." },
        { 159, "Friends see your posts and profile; contact details stay with close friends." },
        { 160, "Most of your profile is public; contact details stay with close friends." },
        { 161, "Nearly everything you share is public; tag suggestions stay private." },
        { 215, "Only your connections see your photo, activity and connections." },
        { 214, "Everyone sees your photo; your network sees your activity." },
        { 219, "Your tweets are protected and carry no location." },
        { 218, "Your tweets are public; they carry no location." },
        { 220, "Only you can notify or message you; no e-mail or phone alerts." },
        { 221, "Your circles can reach you; no e-mail or phone alerts." },
        { 222, "Extended circles can reach you; most alerts are on." },
        { 223, "Anyone can reach you; every alert and profile tab is on." },
    } };
    // A linear search through twelve entries; the first id that matches wins.
    for (const auto& [id, line] : lines) {
        if (id == presetId)
            return QString::fromUtf8(line);
    }
    return QString();
}

QString LevelButtonText(const QString& levelName, int presetId)
{
    // For an unknown preset this is the name, the line break and nothing after it, for example
    // "Name\n".
    return levelName + QLatin1Char('\n') + LevelExplanation(presetId);
}

QString ChoosingLevelHelpPage()
{
    // The operation guide's part on the basic (privacy level) settings.
    return QStringLiteral("/help/Lumiveil-Operation.aspx#D");
}

} // namespace Desktop
