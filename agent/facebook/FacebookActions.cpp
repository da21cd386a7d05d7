#include "agent/facebook/FacebookActions.h"

#include "agent/facebook/AdsChoices.h"
#include "agent/facebook/ClearSearches.h"
#include "agent/facebook/HiddenFlagActions.h"
#include "agent/facebook/LimitAudience.h"
#include "agent/facebook/OldVersionsForMobile.h"
#include "agent/facebook/PrivacyAudienceActions.h"
#include "agent/facebook/PublicSearch.h"
#include "agent/facebook/TagSuggestions.h"
#include "agent/facebook/TimelineAudienceActions.h"
#include "agent/facebook/WhoCanFollowMe.h"
#include "agent/facebook/WhoCanSendYouMessages.h"

#include "agent/engine/ActionRegistry.h"

#include <iterator>
#include <memory>

namespace Facebook {

namespace {

using MakeAction = std::unique_ptr<CWebAction> (*)(Settings::CFacebookSettings&);

template <typename Action> std::unique_ptr<CWebAction> Make(Settings::CFacebookSettings& settings)
{
    return std::make_unique<Action>(settings);
}

struct CActionEntry {
    const char* name;
    MakeAction make;
};

// In the engine's queue order.
const CActionEntry kActions[] = {
    { "Privacy::CLimitAudience", &Make<Privacy::CLimitAudience> },
    { "Privacy::CWhoCanSeeYourFuturePosts", &Make<Privacy::CWhoCanSeeYourFuturePosts> },
    { "Privacy::CWhoCanFollowMe", &Make<Privacy::CWhoCanFollowMe> },
    { "Privacy::CWhoCanLookYouUpByEmail", &Make<Privacy::CWhoCanLookYouUpByEmail> },
    { "Privacy::CWhoCanLookYouUpByPhone", &Make<Privacy::CWhoCanLookYouUpByPhone> },
    { "Privacy::CWhoCanSendYouFriendRequests", &Make<Privacy::CWhoCanSendYouFriendRequests> },
    { "Privacy::CWhoCanSendYouMessages", &Make<Privacy::CWhoCanSendYouMessages> },
    { "Privacy::CPublicSearch", &Make<Privacy::CPublicSearch> },
    { "Tagging::CWhoCanPostOnTimeline", &Make<Tagging::CWhoCanPostOnTimeline> },
    { "Tagging::CReviewPostsFriendsTag", &Make<Tagging::CReviewPostsFriendsTag> },
    { "Tagging::CWhoCanSeeTaggedPosts", &Make<Tagging::CWhoCanSeeTaggedPosts> },
    { "Tagging::CWhoCanSeeOthersPosts", &Make<Tagging::CWhoCanSeeOthersPosts> },
    { "Tagging::CAddAudienceTaggedPosts", &Make<Tagging::CAddAudienceTaggedPosts> },
    { "Tagging::CWhoCanSeeTagSuggestions", &Make<Tagging::CWhoCanSeeTagSuggestions> },
    { "Tagging::CReviewOthersTagsBeforeAppear", &Make<Tagging::CReviewOthersTagsBeforeAppear> },
    { "Tagging::CWhoCanSeeThirdPartyAds", &Make<Tagging::CWhoCanSeeThirdPartyAds> },
    { "Tagging::CPairSocialActionsWithAdsFor", &Make<Tagging::CPairSocialActionsWithAdsFor> },
    { "Privacy::CFacebookAutoplayVideos", &Make<Privacy::CFacebookAutoplayVideos> },
    { "Privacy::CFacebookClearSearches", &Make<Privacy::CFacebookClearSearches> },
    { "Privacy::COldVersionsForMobile", &Make<Privacy::COldVersionsForMobile> },
};

} // namespace

QStringList SectionActionNames()
{
    QStringList names;
    for (const CActionEntry& entry : kActions)
        names << QString::fromLatin1(entry.name);
    return names;
}

void RegisterSectionActions(Engine::CActionRegistry& registry, Settings::CFacebookSettings& settings)
{
    for (const CActionEntry& entry : kActions) {
        const MakeAction make = entry.make;
        registry.Register(QString::fromLatin1(entry.name),
            [make, &settings](const Engine::CActionContext&) { return make(settings); });
    }
}

} // namespace Facebook
