/*
 * Passes each of the five Twitter properties to the base class's Add together with its own name,
 * in the order of the network.
 */
#include "agent/policy/TwitterSettings.h"

namespace Settings {

CTwitterSettings::CTwitterSettings()
{
    Add(m_FProtectTweets, "FProtectTweets");
    Add(m_FAddLocation, "FAddLocation");
    Add(m_FLetOthersFindMe, "FLetOthersFindMe");
    Add(m_FTailorTwitter, "FTailorTwitter");
    Add(m_FTailorAdds, "FTailorAdds");
}

} // namespace Settings
