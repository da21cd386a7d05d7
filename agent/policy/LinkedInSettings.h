/*
 * Declares CLinkedInSettings: LinkedIn on/off flags, three audience properties, and one property
 * each for profile visibility, message types and invitations. The constructor registers them all
 * in declaration order.
 */
#pragma once

// The LinkedIn settings the agent reviews and updates.

#include "agent/policy/BasicSiteSettings.h"
#include "agent/policy/BoolProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"

namespace Settings {

class CLinkedInSettings : public CBasicSiteSettings {
public:
    CLinkedInSettings();

    // The properties, in the network's order.
    CBoolProp m_FActivityBroadcast { 0, 0 };
    // Starts at LinkedInUndefined (4) through CNetworkPermissionProp's constructor, as do the
    // other two audience members.
    CNetworkPermissionProp m_EWhoCanSeeActivityFeed;
    CNetworkVisibilityProp m_EWhatOthersSee;
    CNetworkPermissionProp m_EWhoCanSeeConnections;
    CNetworkPermissionProp m_EWhoCanSeePhoto;
    // This flag and the next are the only two in this class built with { 0, 1 }; every other flag
    // uses { 0, 0 }.
    CBoolProp m_FDisplayViewersBox { 0, 1 };
    CBoolProp m_FSecureBrowsing { 0, 1 };
    CBoolProp m_FPartnerInMailMarketing { 0, 0 };
    CBoolProp m_FPartnerInMailHiring { 0, 0 };
    CMessageTypesProp m_EMessageTypes;
    CBoolProp m_FCareer { 0, 0 };
    CBoolProp m_FExpertise { 0, 0 };
    CBoolProp m_FConsulting { 0, 0 };
    CBoolProp m_FBusiness { 0, 0 };
    CBoolProp m_FVentures { 0, 0 };
    CBoolProp m_FPersonal { 0, 0 };
    CBoolProp m_FJob { 0, 0 };
    CBoolProp m_FRequests { 0, 0 };
    CInvitationsPermissionProp m_EWhoCanSendInvitations;
};

} // namespace Settings
