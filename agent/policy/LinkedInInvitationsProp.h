/*
 * Declares the invitation enum, which runs from everyone (0) to imported contacts only (2), along
 * with its helpers. CInvitationsPermissionProp adds only Format and Parse over COrderedProp, both
 * forwarding to those helpers.
 */
#pragma once

#include "agent/policy/OrderedProp.h"

namespace Settings {

// Who may send the account LinkedIn invitations.
enum ELinkedInInvitationPermission : int {
    // -1 equals COrderedProp::kUndefined, the value its constructor, IsViolation and CompareColor
    // use as undefined.
    InvitationsUndefined = -1,
    InvitationsEveryone = 0,
    InvitationsKnowEmailOrImported = 1,
    InvitationsImportedOnly = 2,
};

ELinkedInInvitationPermission ParseLinkedInInvitationPermission(const QString& text);
QString LinkedInInvitationPermissionText(ELinkedInInvitationPermission value);
int LinkedInInvitationPermissionDisplayId(ELinkedInInvitationPermission value);
QString LinkedInInvitationPermissionDisplayText(ELinkedInInvitationPermission value);

bool IsViolation(ELinkedInInvitationPermission site, ELinkedInInvitationPermission wanted);

class CInvitationsPermissionProp : public COrderedProp<ELinkedInInvitationPermission> {
public:
    QString Format(ELinkedInInvitationPermission value) const override
    {
        return LinkedInInvitationPermissionText(value);
    }
    ELinkedInInvitationPermission Parse(const QString& text) const override
    {
        return ParseLinkedInInvitationPermission(text);
    }
};

} // namespace Settings
