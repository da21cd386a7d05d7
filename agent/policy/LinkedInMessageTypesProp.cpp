/*
 * Converts the LinkedIn message-type setting between enum and text through kTexts and kTokens.
 * Violations are judged with IsNarrowingViolation, -1 being undefined. With only two values,
 * IntroductionsInMail (0) is the wider and IntroductionsOnly (1) the narrower.
 */
#include "agent/policy/LinkedInMessageTypesProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { MessageTypesIntroductionsInMail, "Introductions and InMail", 197, "Introductions and InMail only (Recommended)" },
    { MessageTypesIntroductionsOnly, "Introductions Only", 198, "Introductions only" },
};

const ValueToken kTokens[] = {
    { "introductionsinmail", MessageTypesIntroductionsInMail },
    { "introductionsonly", MessageTypesIntroductionsOnly },
};

} // namespace

ELinkedInMessageTypes ParseLinkedInMessageTypes(const QString& text)
{
    // "and" is stripped, but no "or" step is needed. "Introductions and InMail" has the token
    // "introductionsinmail", which keeps neither "and" nor the spaces.
    const unsigned steps = CleanupRemoveAndWord | CleanupRemoveSpaces | CleanupRemoveAmpersandApostrophe;
    return static_cast<ELinkedInMessageTypes>(ParseWithTable(kTokens, CleanUpText(text, steps), MessageTypesUndefined));
}

QString LinkedInMessageTypesText(ELinkedInMessageTypes value)
{
    return FormatFromTable(kTexts, value);
}

int LinkedInMessageTypesDisplayId(ELinkedInMessageTypes value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString LinkedInMessageTypesDisplayText(ELinkedInMessageTypes value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(ELinkedInMessageTypes site, ELinkedInMessageTypes wanted)
{
    return IsNarrowingViolation(site, wanted, MessageTypesUndefined);
}

} // namespace Settings
