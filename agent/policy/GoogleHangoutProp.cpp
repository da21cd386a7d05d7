/*
 * Converts the hangout enum to and from text through two tables. kTexts gives each value a stored
 * name, a display id and a display text, and kTokens gives the cleaned-up token that parsing
 * matches. Violations are judged the way COrderedProp does, with -1 as undefined.
 */
#include "agent/policy/GoogleHangoutProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { HangoutWithYou, "Hangout With You", 199, "Hangout With You" },
    { HangoutSendRequest, "Send Request", 200, "Invite Only" },
    { HangoutIgnore, "Ignore", 210, "Ignore" },
};

const ValueToken kTokens[] = {
    { "hangoutwithyou", HangoutWithYou },
    { "sendrequest", HangoutSendRequest },
    { "ignore", HangoutIgnore },
};

} // namespace

EGoogleHangout ParseGoogleHangout(const QString& text)
{
    // Spaces, ampersands and apostrophes are stripped before the lookup. Text that then matches no
    // entry in kTokens comes back as HangoutUndefined.
    return static_cast<EGoogleHangout>(ParseWithTable(
        kTokens, CleanUpText(text, CleanupRemoveSpaces | CleanupRemoveAmpersandApostrophe), HangoutUndefined));
}

QString GoogleHangoutText(EGoogleHangout value)
{
    return FormatFromTable(kTexts, value);
}

int GoogleHangoutDisplayId(EGoogleHangout value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString GoogleHangoutDisplayText(EGoogleHangout value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(EGoogleHangout site, EGoogleHangout wanted)
{
    return IsNarrowingViolation(site, wanted, HangoutUndefined);
}

} // namespace Settings
