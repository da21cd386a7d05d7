#pragma once

// The Twitter settings the agent reviews and updates.

#include "agent/policy/BasicSiteSettings.h"
#include "agent/policy/BoolProp.h"

namespace Settings {

class CTwitterSettings : public CBasicSiteSettings {
public:
    CTwitterSettings();

    // The properties, in the network's order.
    CBoolProp m_FProtectTweets { 0, 1 };
    CBoolProp m_FAddLocation { 0, 0 };
    CBoolProp m_FLetOthersFindMe { 0, 0 };
    CBoolProp m_FTailorTwitter { 0, 0 };
    CBoolProp m_FTailorAdds { 0, 0 };
};

} // namespace Settings
