/*
 * Text tables and comparison rules of Facebook audiences: labels are cleaned and looked up in a
 * token table, values are formatted through a display table, and the rules set specific people and
 * custom apart from the wide-to-narrow order.
 */
#include "agent/policy/FacebookPermissionProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

// Each row gives a value's text and the editor's display entry and text; custom and undefined have
// no row.
const ValueText kTexts[] = {
    { FacebookPublic, "Public", 110, "Public" },
    { FacebookFriendsOfFriends, "Friends of Friends", 111, "Friends of Friends" },
    { FacebookFriends, "Friends", 112, "Friends" },
    { FacebookCloseFriends, "Close Friends", 115, "Close Friends" },
    { FacebookSpecificPeople, "Specific People", 113, "Specific People" },
    { FacebookOnlyMe, "Only Me", 114, "Only Me" },
};

// Tokens are matched after cleaning, so "Friends of Friends" becomes "friendsoffriends"; several
// tokens may give one value, and a label matching none gives undefined.
const ValueToken kTokens[] = {
    { "public", FacebookPublic },
    { "everyone", FacebookPublic },
    { "friendsoffriends", FacebookFriendsOfFriends },
    { "friends", FacebookFriends },
    { "family", FacebookFriends },
    { "closefriends", FacebookCloseFriends },
    { "specificpeople", FacebookSpecificPeople },
    { "onlyme", FacebookOnlyMe },
    { "noone", FacebookOnlyMe },
    { "custom", FacebookCustom },
};

} // namespace

EFacebookPermission LabelToValue(const QString& label)
{
    return static_cast<EFacebookPermission>(
        ParseWithTable(kTokens, CleanUpText(label, CleanupRemoveSpaces), FacebookUndefined));
}

QString FacebookPermissionText(EFacebookPermission value)
{
    return FormatFromTable(kTexts, value);
}

int FacebookPermissionDisplayId(EFacebookPermission value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString FacebookPermissionDisplayText(EFacebookPermission value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(EFacebookPermission site, EFacebookPermission wanted)
{
    // A wanted public accepts any site value, and an unknown value on either side is no violation.
    if (wanted == FacebookPublic || site == wanted || site == FacebookUndefined || wanted == FacebookUndefined)
        return false;
    // Otherwise a wider site violates, as do specific people and custom; for wanted friends (2),
    // site friends of friends (1) violates and site only me (6) does not.
    return site < wanted || site == FacebookSpecificPeople || site == FacebookCustom;
}

bool CPermissionProp::IsViolation() const
{
    return Settings::IsViolation(m_site, m_stored);
}

COLORREF CPermissionProp::CompareColor(const int* wanted, const int* site) const
{
    if (!wanted || !site || *wanted == FacebookUndefined || *site == FacebookUndefined)
        return kColorUnknown;
    const int w = *wanted;
    const int s = *site;
    if (s == w)
        return kColorSame;
    // A ranked wanted value compares by order: wanted friends (2) against site public (0) is
    // wider.
    if (w != FacebookSpecificPeople && w != FacebookCustom)
        return s < w ? kColorSiteWider : kColorSiteNarrower;
    if (s == FacebookOnlyMe)
        return kColorSiteWider;
    if (s == FacebookPublic)
        return kColorSiteNarrower;
    // Any other site value against a wanted specific people or custom is not placed, so its colour
    // is unknown.
    return kColorUnknown;
}

} // namespace Settings
