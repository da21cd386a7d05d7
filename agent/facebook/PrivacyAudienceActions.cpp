/*
 * Covers four audience settings of the privacy page, each a CAudienceSectionAction given its
 * property, the section path to load and a shorter string. The shorter string is the same path
 * without its leading slash for the two look-up sections, and only the section parameter for
 * future posts and friend requests.
 */
#include "agent/facebook/PrivacyAudienceActions.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

CWhoCanLookYouUpByEmail::CWhoCanLookYouUpByEmail(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanLookYouUpByEmail,
        QStringLiteral("/settings?tab=privacy&section=findemail"),
        QStringLiteral("settings?tab=privacy&section=findemail"))
{
}

CWhoCanLookYouUpByPhone::CWhoCanLookYouUpByPhone(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanLookYouUpByPhone,
        QStringLiteral("/settings?tab=privacy&section=findphone"),
        QStringLiteral("settings?tab=privacy&section=findphone"))
{
}

CWhoCanSeeYourFuturePosts::CWhoCanSeeYourFuturePosts(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanSeeYourFuturePosts,
        QStringLiteral("/settings?tab=privacy&section=composer"), QStringLiteral("section=composer"))
{
}

CWhoCanSendYouFriendRequests::CWhoCanSendYouFriendRequests(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanSendYouFriendRequests,
        QStringLiteral("/settings?tab=privacy&section=canfriend"), QStringLiteral("section=canfriend"))
{
}

} // namespace Privacy
