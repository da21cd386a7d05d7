/*
 * Converts the setting for what others see, when the account views their profile, between enum and
 * text. Violations are judged with IsNarrowingViolation and -1 as undefined. The values run from
 * name and headline (0) to totally anonymous (2), so a larger value reveals less.
 */
#include "agent/policy/LinkedInVisibilityProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { VisibilityNameHeadline, "Name and Headline", 180, "Your name and headline" },
    { VisibilityIndustryTitle, "Industry and Title", 181, "Anonymous characteristics such as industry and title" },
    { VisibilityTotallyAnonymous, "Totally Anonymous", 182, "You will be totally anonymous" },
};

const ValueToken kTokens[] = {
    { "nameheadline", VisibilityNameHeadline },
    { "industrytitle", VisibilityIndustryTitle },
    { "totallyanonymous", VisibilityTotallyAnonymous },
};

} // namespace

ELinkedInVisibility ParseLinkedInVisibility(const QString& text)
{
    // Dropping "and" and the spaces is what brings "Name and Headline" and "Industry and Title" to
    // the form of the tokens, which contain neither. No "or" step is needed for these names.
    const unsigned steps = CleanupRemoveAndWord | CleanupRemoveSpaces | CleanupRemoveAmpersandApostrophe;
    return static_cast<ELinkedInVisibility>(ParseWithTable(kTokens, CleanUpText(text, steps), VisibilityUndefined));
}

QString LinkedInVisibilityText(ELinkedInVisibility value)
{
    return FormatFromTable(kTexts, value);
}

int LinkedInVisibilityDisplayId(ELinkedInVisibility value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString LinkedInVisibilityDisplayText(ELinkedInVisibility value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(ELinkedInVisibility site, ELinkedInVisibility wanted)
{
    return IsNarrowingViolation(site, wanted, VisibilityUndefined);
}

} // namespace Settings
