/*
 * Converts Google+ audience values to and from text and decides when the site's audience breaks
 * the wanted one. The values 0 to 4 run from widest to narrowest, but SpecificPeople and the
 * unused 5 sit outside that line. IsViolation and CompareColor therefore each handle those two
 * apart instead of relying on COrderedProp.
 */
#include "agent/policy/GooglePermissionProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { GoogleAnyone, "Anyone", 192, "Anyone" },
    { GoogleExtendedCircles, "Extended Circles", 193, "Extended Circles" },
    { GoogleYourCircles, "Your Circles", 194, "Your Circles" },
    { GoogleSpecificPeople, "Specific People", 195, "Specific People" },
    { GoogleOnlyYou, "Only You", 196, "Only You" },
};

const ValueToken kTokens[] = {
    { "anyone", GoogleAnyone },
    { "extendedcircles", GoogleExtendedCircles },
    { "yourcircles", GoogleYourCircles },
    { "specificpeople", GoogleSpecificPeople },
    { "onlyyou", GoogleOnlyYou },
};

} // namespace

EGooglePermission ParseGooglePermission(const QString& text)
{
    return static_cast<EGooglePermission>(
        ParseWithTable(kTokens, CleanUpText(text, CleanupRemoveSpaces), GoogleUndefined));
}

QString GooglePermissionText(EGooglePermission value)
{
    return FormatFromTable(kTexts, value);
}

int GooglePermissionDisplayId(EGooglePermission value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString GooglePermissionDisplayText(EGooglePermission value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(EGooglePermission site, EGooglePermission wanted)
{
    // There is no violation when Anyone is wanted, when both sides agree, or when either side is
    // undefined.
    if (wanted == GoogleAnyone || site == wanted || site == GoogleUndefined || wanted == GoogleUndefined)
        return false;
    // A wider site (smaller number) violates, and a site of SpecificPeople or 5 violates any other
    // wanted value. For example, with YourCircles (2) wanted, ExtendedCircles (1) gives true,
    // SpecificPeople (3) gives true and OnlyYou (4) gives false.
    return site < wanted || site == GoogleSpecificPeople || site == GoogleUnused5;
}

bool CGooglePermissionProp::IsViolation() const
{
    // m_stored is passed as the wanted value and m_site as the site.
    return Settings::IsViolation(m_site, m_stored);
}

COLORREF CGooglePermissionProp::CompareColor(const int* wanted, const int* site) const
{
    // A null pointer or an undefined value on either side gives the unknown colour.
    if (!wanted || !site || *wanted == GoogleUndefined || *site == GoogleUndefined)
        return kColorUnknown;
    const int w = *wanted;
    const int s = *site;
    if (s == w)
        return kColorSame;
    // For any wanted value other than SpecificPeople or 5, the colour follows the numbers. With 2
    // wanted, site 1 counts as wider and site 4 as narrower.
    if (w != GoogleSpecificPeople && w != GoogleUnused5)
        return s < w ? kColorSiteWider : kColorSiteNarrower;
    // When SpecificPeople or 5 is wanted, only an OnlyYou or Anyone site gets a definite colour;
    // every other site is unknown.
    if (s == GoogleOnlyYou)
        return kColorSiteWider;
    if (s == GoogleAnyone)
        return kColorSiteNarrower;
    return kColorUnknown;
}

} // namespace Settings
