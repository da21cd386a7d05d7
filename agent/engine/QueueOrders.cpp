// The fixed order in which each network's actions run. Network names compare exactly.

#include "agent/engine/ActionRegistry.h"

#include <QStringList>

namespace Engine {

namespace {

const QStringList kFacebookSettings = {
    QStringLiteral("Privacy::CLimitAudience"),
    QStringLiteral("Privacy::CWhoCanSeeYourFuturePosts"),
    QStringLiteral("Privacy::CWhoCanFollowMe"),
    QStringLiteral("Privacy::CWhoCanLookYouUpByEmail"),
    QStringLiteral("Privacy::CWhoCanLookYouUpByPhone"),
    QStringLiteral("Privacy::CWhoCanSendYouFriendRequests"),
    QStringLiteral("Privacy::CWhoCanSendYouMessages"),
    QStringLiteral("Privacy::CPublicSearch"),
    QStringLiteral("Friends::CFriendsPrivacy"),
    QStringLiteral("Tagging::CWhoCanPostOnTimeline"),
    QStringLiteral("Tagging::CReviewPostsFriendsTag"),
    QStringLiteral("Tagging::CWhoCanSeeTaggedPosts"),
    QStringLiteral("Tagging::CWhoCanSeeOthersPosts"),
    QStringLiteral("Tagging::CAddAudienceTaggedPosts"),
    QStringLiteral("Tagging::CWhoCanSeeTagSuggestions"),
    QStringLiteral("Tagging::CReviewOthersTagsBeforeAppear"),
    QStringLiteral("Tagging::CWhoCanSeeThirdPartyAds"),
    QStringLiteral("Tagging::CPairSocialActionsWithAdsFor"),
    QStringLiteral("Privacy::CFacebookAutoplayVideos"),
    QStringLiteral("Privacy::CFacebookClearSearches"),
    QStringLiteral("Apps::CBringInfo"),
    QStringLiteral("Apps::CInstantPersonalization"),
    QStringLiteral("Privacy::COldVersionsForMobile"),
    QStringLiteral("Apps::CApplications"),
    QStringLiteral("Facebook::CFacebookBasicInfo"),
    QStringLiteral("Facebook::CFacebookContactInfo"),
    QStringLiteral("Facebook::CFacebookFamily"),
    QStringLiteral("Facebook::CFacebookRelationships"),
    QStringLiteral("Facebook::CFacebookWork"),
    QStringLiteral("Facebook::CFacebookCollege"),
    QStringLiteral("Facebook::CFacebookSchool"),
    QStringLiteral("Facebook::CFacebookSkills"),
    QStringLiteral("Facebook::CFacebookLiving"),
    QStringLiteral("Facebook::CFacebookMoved"),
    QStringLiteral("Facebook::CFacebookAboutMe"),
    QStringLiteral("Facebook::CFacebookQuotes"),
};

const QStringList kLinkedInSettings = {
    QStringLiteral("LinkedIn::CLinkedInActivityBroadcast"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeeActivityFeed"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeeConnections"),
    QStringLiteral("LinkedIn::CLinkedInWhatOthersSee"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeePhoto"),
    QStringLiteral("LinkedIn::CLinkedInLinkedInViewersBox"),
    QStringLiteral("LinkedIn::CLinkedInSecurity"),
    QStringLiteral("LinkedIn::CLinkedInPartnersInMail"),
    QStringLiteral("LinkedIn::CLinkedInMessages"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSendInvitations"),
};

const QStringList kGoogleSettings = {
    QStringLiteral("Google::CGoogleWhoCanInteract"),
    QStringLiteral("Google::CGoogleWhoCanHangout"),
    QStringLiteral("Google::CGoogleNotifications"),
    QStringLiteral("Google::CGoogleGeneral"),
    QStringLiteral("Google::CGoogleProfile"),
    QStringLiteral("Google::CGooglePhotos"),
    QStringLiteral("Google::CGoogleEndorsements"),
};

} // namespace

QStringList LoginActionNames(const QString& network, bool reviewMode)
{
    if (network == QLatin1String("Facebook")) {
        QStringList names { QStringLiteral("Login::CLogin") };
        if (reviewMode)
            names << QStringLiteral("Friends::CFriends");
        names << QStringLiteral("Login::CLoginEnd");
        return names;
    }
    if (network == QLatin1String("LinkedIn"))
        return { QStringLiteral("LinkedIn::CLinkedInLogin") };
    if (network == QLatin1String("Twitter"))
        return { QStringLiteral("Twitter::CTwitterLogin") };
    if (network == QLatin1String("Google+"))
        return { QStringLiteral("Google::CGoogleLogin") };
    return {};
}

QStringList SettingsActionNames(const QString& network, bool reviewMode)
{
    if (network == QLatin1String("Facebook")) {
        QStringList names;
        if (!reviewMode)
            names << QStringLiteral("Friends::CFriends");
        return names + kFacebookSettings;
    }
    if (network == QLatin1String("LinkedIn"))
        return kLinkedInSettings;
    if (network == QLatin1String("Twitter"))
        return { QStringLiteral("Twitter::CTwitterPrivacy") };
    if (network == QLatin1String("Google+"))
        return kGoogleSettings;
    return {};
}

} // namespace Engine
