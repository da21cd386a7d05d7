#include "agent/facebook/FacebookActions.h"

#include "agent/facebook/AdsChoices.h"
#include "agent/facebook/Applications.h"
#include "agent/facebook/BringInfo.h"
#include "agent/facebook/ClearSearches.h"
#include "agent/facebook/Friends.h"
#include "agent/facebook/FriendsPrivacy.h"
#include "agent/facebook/HiddenFlagActions.h"
#include "agent/facebook/InstantPersonalization.h"
#include "agent/facebook/LimitAudience.h"
#include "agent/facebook/OldVersionsForMobile.h"
#include "agent/facebook/PrivacyAudienceActions.h"
#include "agent/facebook/ProfileAbout.h"
#include "agent/facebook/ProfileAboutList.h"
#include "agent/facebook/PublicSearch.h"
#include "agent/facebook/TagSuggestions.h"
#include "agent/facebook/TimelineAudienceActions.h"
#include "agent/facebook/WhoCanFollowMe.h"
#include "agent/facebook/WhoCanSendYouMessages.h"

#include "agent/engine/ActionTable.h"
#include "agent/engine/FacebookLogin.h"

#include <memory>

namespace Facebook {

namespace {

using Engine::QueuePlace;

using CMakeInputs = Engine::CActionTableInputs<Settings::CFacebookSettings>;

// The factory of every settings action: the class takes the Facebook settings.
template <typename Action> constexpr auto Make = &Engine::MakeSettingsAction<Action, Settings::CFacebookSettings>;

std::unique_ptr<CWebAction> MakeLogin(const CMakeInputs& inputs)
{
    if (!inputs.context.user)
        return nullptr; // only the login phase has a user to log in
    return std::make_unique<Login::CLogin>(*inputs.context.user, inputs.login);
}

std::unique_ptr<CWebAction> MakeLoginEnd(const CMakeInputs& inputs)
{
    return std::make_unique<Login::CLoginEnd>(inputs.login.controller);
}

// Every Facebook action, in queue order. To add an action: include its header above and add
// one line where it runs,
//     { "Apps::CApplications", Make<Apps::CApplications> },
// (the class's constructor takes Settings::CFacebookSettings&). A third member places an
// action outside the settings phase: QueuePlace::FriendsList runs in the login phase in review
// mode (between the Login and LoginEnd lines) and first in the settings phase in update mode;
// see Engine::QueuePlace. Nothing else lists the actions: the engine's queues, the
// registrations and lumiveilctl's --only names all come from here.
const Engine::CActionTableEntry<Settings::CFacebookSettings> kActions[] = {
    { "Login::CLogin", &MakeLogin, QueuePlace::Login },
    { "Friends::CFriends", Make<Friends::CFriends>, QueuePlace::FriendsList },
    { "Login::CLoginEnd", &MakeLoginEnd, QueuePlace::LoginEnd },
    { "Privacy::CLimitAudience", Make<Privacy::CLimitAudience> },
    { "Privacy::CWhoCanSeeYourFuturePosts", Make<Privacy::CWhoCanSeeYourFuturePosts> },
    { "Privacy::CWhoCanFollowMe", Make<Privacy::CWhoCanFollowMe> },
    { "Privacy::CWhoCanLookYouUpByEmail", Make<Privacy::CWhoCanLookYouUpByEmail> },
    { "Privacy::CWhoCanLookYouUpByPhone", Make<Privacy::CWhoCanLookYouUpByPhone> },
    { "Privacy::CWhoCanSendYouFriendRequests", Make<Privacy::CWhoCanSendYouFriendRequests> },
    { "Privacy::CWhoCanSendYouMessages", Make<Privacy::CWhoCanSendYouMessages> },
    { "Privacy::CPublicSearch", Make<Privacy::CPublicSearch> },
    { "Friends::CFriendsPrivacy", Make<Friends::CFriendsPrivacy> },
    { "Tagging::CWhoCanPostOnTimeline", Make<Tagging::CWhoCanPostOnTimeline> },
    { "Tagging::CReviewPostsFriendsTag", Make<Tagging::CReviewPostsFriendsTag> },
    { "Tagging::CWhoCanSeeTaggedPosts", Make<Tagging::CWhoCanSeeTaggedPosts> },
    { "Tagging::CWhoCanSeeOthersPosts", Make<Tagging::CWhoCanSeeOthersPosts> },
    { "Tagging::CAddAudienceTaggedPosts", Make<Tagging::CAddAudienceTaggedPosts> },
    { "Tagging::CWhoCanSeeTagSuggestions", Make<Tagging::CWhoCanSeeTagSuggestions> },
    { "Tagging::CReviewOthersTagsBeforeAppear", Make<Tagging::CReviewOthersTagsBeforeAppear> },
    { "Tagging::CWhoCanSeeThirdPartyAds", Make<Tagging::CWhoCanSeeThirdPartyAds> },
    { "Tagging::CPairSocialActionsWithAdsFor", Make<Tagging::CPairSocialActionsWithAdsFor> },
    { "Privacy::CFacebookAutoplayVideos", Make<Privacy::CFacebookAutoplayVideos> },
    { "Privacy::CFacebookClearSearches", Make<Privacy::CFacebookClearSearches> },
    { "Apps::CBringInfo", Make<Apps::CBringInfo> },
    { "Apps::CInstantPersonalization", Make<Apps::CInstantPersonalization> },
    { "Privacy::COldVersionsForMobile", Make<Privacy::COldVersionsForMobile> },
    { "Apps::CApplications", Make<Apps::CApplications> },
    { "Facebook::CFacebookBasicInfo", Make<Facebook::CFacebookBasicInfo> },
    { "Facebook::CFacebookContactInfo", Make<Facebook::CFacebookContactInfo> },
    { "Facebook::CFacebookFamily", Make<Facebook::CFacebookFamily> },
    { "Facebook::CFacebookRelationships", Make<Facebook::CFacebookRelationships> },
    { "Facebook::CFacebookWork", Make<Facebook::CFacebookWork> },
    { "Facebook::CFacebookCollege", Make<Facebook::CFacebookCollege> },
    { "Facebook::CFacebookSchool", Make<Facebook::CFacebookSchool> },
    { "Facebook::CFacebookSkills", Make<Facebook::CFacebookSkills> },
    { "Facebook::CFacebookLiving", Make<Facebook::CFacebookLiving> },
    { "Facebook::CFacebookMoved", Make<Facebook::CFacebookMoved> },
    { "Facebook::CFacebookAboutMe", Make<Facebook::CFacebookAboutMe> },
    { "Facebook::CFacebookQuotes", Make<Facebook::CFacebookQuotes> },
};

} // namespace

QStringList SectionActionNames()
{
    return Engine::TableSettingsActionNames(kActions);
}

void RegisterActions(Engine::CActionRegistry& registry, Settings::CFacebookSettings& settings,
    const Login::CLoginServices& loginServices)
{
    Engine::RegisterActionTable(registry, Engine::Network::Facebook, kActions, settings, loginServices);
}

} // namespace Facebook
