#include "agent/policy/LinkedInSettings.h"

namespace Settings {

// Registers each LinkedIn property of CLinkedInSettings with the CBasicSiteSettings base. Each
// name is the member name without m_, and the calls follow the order the header declares, so the
// invitation property comes last.
CLinkedInSettings::CLinkedInSettings()
{
    Add(m_FActivityBroadcast, "FActivityBroadcast");
    Add(m_EWhoCanSeeActivityFeed, "EWhoCanSeeActivityFeed");
    Add(m_EWhatOthersSee, "EWhatOthersSee");
    Add(m_EWhoCanSeeConnections, "EWhoCanSeeConnections");
    Add(m_EWhoCanSeePhoto, "EWhoCanSeePhoto");
    Add(m_FDisplayViewersBox, "FDisplayViewersBox");
    Add(m_FSecureBrowsing, "FSecureBrowsing");
    Add(m_FPartnerInMailMarketing, "FPartnerInMailMarketing");
    Add(m_FPartnerInMailHiring, "FPartnerInMailHiring");
    // The message-type and invitation properties are COrderedProp kinds with -1 as undefined. The
    // three audience properties registered above use 4 instead.
    Add(m_EMessageTypes, "EMessageTypes");
    Add(m_FCareer, "FCareer");
    Add(m_FExpertise, "FExpertise");
    Add(m_FConsulting, "FConsulting");
    Add(m_FBusiness, "FBusiness");
    Add(m_FVentures, "FVentures");
    Add(m_FPersonal, "FPersonal");
    Add(m_FJob, "FJob");
    Add(m_FRequests, "FRequests");
    Add(m_EWhoCanSendInvitations, "EWhoCanSendInvitations");
}

} // namespace Settings
