/*
 * Converts the LinkedIn invitation setting to and from text with the same table scheme as the
 * other enum properties. Violations are judged through IsNarrowingViolation with -1 as undefined.
 * The display texts are long sentences, while parsing matches tokens built from the short names.
 */
#include "agent/policy/LinkedInInvitationsProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

namespace {

const ValueText kTexts[] = {
    { InvitationsEveryone, "Everyone", 188, "Anyone" },
    { InvitationsKnowEmailOrImported, "Know Email or Imported", 189,
        "Only people who know your email or appear in imported contacts" },
    { InvitationsImportedOnly, "Imported Only", 190, "Only people who appear in imported contacts" },
};

const ValueToken kTokens[] = {
    { "everyone", InvitationsEveryone },
    { "knowemailimported", InvitationsKnowEmailOrImported },
    { "importedonly", InvitationsImportedOnly },
};

} // namespace

ELinkedInInvitationPermission ParseLinkedInInvitationPermission(const QString& text)
{
    // The "or" word must be dropped as well as "and", spaces, ampersands and apostrophes. The
    // short name "Know Email or Imported" has the token "knowemailimported", which contains
    // neither "or" nor any space.
    const unsigned steps
        = CleanupRemoveAndWord | CleanupRemoveOrWord | CleanupRemoveSpaces | CleanupRemoveAmpersandApostrophe;
    return static_cast<ELinkedInInvitationPermission>(
        ParseWithTable(kTokens, CleanUpText(text, steps), InvitationsUndefined));
}

QString LinkedInInvitationPermissionText(ELinkedInInvitationPermission value)
{
    return FormatFromTable(kTexts, value);
}

int LinkedInInvitationPermissionDisplayId(ELinkedInInvitationPermission value)
{
    return DisplayIdFromTable(kTexts, value);
}

QString LinkedInInvitationPermissionDisplayText(ELinkedInInvitationPermission value)
{
    return DisplayTextFromTable(kTexts, value);
}

bool IsViolation(ELinkedInInvitationPermission site, ELinkedInInvitationPermission wanted)
{
    return IsNarrowingViolation(site, wanted, InvitationsUndefined);
}

} // namespace Settings
