/*
 * Converts LinkedIn audiences between enum and text, and decides violations and comparison
 * colours. The undefined value is 4, not -1, so the class cannot use COrderedProp. It calls
 * IsNarrowingViolation and OrderedColor itself with LinkedInUndefined.
 */
#include "agent/policy/LinkedInPermissionProp.h"

#include "agent/policy/CompareRules.h"
#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { LinkedInEveryone, "Everyone", 183, "Everyone" },
    { LinkedInYourNetwork, "Your Network", 184, "Your Network" },
    { LinkedInYourConnections, "Your Connections", 185, "Your Connections" },
    { LinkedInOnlyYou, "Only You", 186, "Only You" },
};

const ValueToken kTokens[] = {
    { "everyone", LinkedInEveryone },
    { "yournetwork", LinkedInYourNetwork },
    { "yourconnections", LinkedInYourConnections },
    { "onlyyou", LinkedInOnlyYou },
};

} // namespace

ELinkedInPermission ParseLinkedInPermission(const QString& text)
{
    return static_cast<ELinkedInPermission>(
        ParseWithTable(kTokens, CleanUpText(text, CleanupRemoveSpaces), LinkedInUndefined));
}

QString LinkedInPermissionText(ELinkedInPermission value)
{
    return FormatFromTable(kTexts, value);
}

int LinkedInPermissionDisplayId(ELinkedInPermission value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString LinkedInPermissionDisplayText(ELinkedInPermission value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(ELinkedInPermission site, ELinkedInPermission wanted)
{
    // When Everyone is wanted, nothing the site holds counts as a violation. Any other wanted
    // value is left to IsNarrowingViolation with 4 as the undefined value.
    return wanted != LinkedInEveryone && IsNarrowingViolation(site, wanted, LinkedInUndefined);
}

bool CNetworkPermissionProp::IsViolation() const
{
    // m_stored is passed as the wanted value and m_site as the site.
    return Settings::IsViolation(m_site, m_stored);
}

COLORREF CNetworkPermissionProp::CompareColor(const int* wanted, const int* site) const
{
    // Same ordered colouring as COrderedProp, except that 4 rather than -1 marks undefined.
    return OrderedColor(wanted, site, LinkedInUndefined);
}

} // namespace Settings
