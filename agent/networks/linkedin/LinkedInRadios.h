#pragma once

// LinkedIn's four radio groups: for each value, the id of its radio button on the setting's
// page. A value without a row has no button (the picture's Only You): a policy of that value
// that differs from the page cannot be written.

#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"

#include <QString>

#include <map>

namespace LinkedIn {

inline std::map<Settings::ELinkedInMessageTypes, QString> MessageTypesRadios()
{
    return {
        { Settings::MessageTypesIntroductionsInMail, QStringLiteral("im-receivingOpportunities-requestsSettings") },
        { Settings::MessageTypesIntroductionsOnly, QStringLiteral("in-receivingOpportunities-requestsSettings") },
    };
}

inline std::map<Settings::ELinkedInVisibility, QString> VisibilityRadios()
{
    return {
        { Settings::VisibilityNameHeadline, QStringLiteral("F-wvmpParam-editWVMP") },
        { Settings::VisibilityIndustryTitle, QStringLiteral("A-wvmpParam-editWVMP") },
        { Settings::VisibilityTotallyAnonymous, QStringLiteral("H-wvmpParam-editWVMP") },
    };
}

inline std::map<Settings::ELinkedInPermission, QString> PhotoRadios()
{
    return {
        { Settings::LinkedInEveryone, QStringLiteral("EVERYONE-pictureVisibility-editPictureVisibilityForm-id") },
        { Settings::LinkedInYourNetwork, QStringLiteral("NETWORK-pictureVisibility-editPictureVisibilityForm-id") },
        { Settings::LinkedInYourConnections,
            QStringLiteral("CONNECTIONS-pictureVisibility-editPictureVisibilityForm-id") },
    };
}

inline std::map<Settings::ELinkedInInvitationPermission, QString> InvitationRadios()
{
    return {
        { Settings::InvitationsEveryone, QStringLiteral("BLOCK_NO_INVITATIONS-inviteReceiveParam-editInviteReceive") },
        { Settings::InvitationsKnowEmailOrImported,
            QStringLiteral("BLOCK_RECONNECT_ACCEPT_STD-inviteReceiveParam-editInviteReceive") },
        { Settings::InvitationsImportedOnly, QStringLiteral("BLOCK_ALL-inviteReceiveParam-editInviteReceive") },
    };
}

} // namespace LinkedIn
