#pragma once

// The Facebook settings the agent reviews and updates, with the account's friends and apps.

#include "agent/policy/BasicSiteSettings.h"
#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"

#include <QString>

#include <deque>

namespace Settings {

// One friend as the friends page lists it; never stored in the policy.
struct CFriendEntry {
    QString m_id;
    QString m_name;
    // Site value: what the page shows; policy value: whether the agent wants a close friend.
    CBoolProp m_closeFriend { 0, 0 };
};

// One application the account has authorised.
struct CAppEntry {
    QString m_name;
    // Who can see the application's posts and activity.
    CPermissionProp m_ECanSee;
    // 1: the application keeps permissions it does not require; 0: it holds none or they are
    // to be removed.
    CBoolProp m_FNonrequired { 0, 0 };

    // The element name of the app's section in a policy document: the name without spaces.
    QString SectionName() const;
    bool AgreesWithStored() const;
};

class CFacebookSettings : public CBasicSiteSettings {
public:
    CFacebookSettings();

    // Also forgets the friends list and the app entries.
    void Reset() override;

    // The account's profile address, set by the login; the profile actions build on it.
    QString m_profileAddress;
    // Deques keep the entries in place while actions hold pointers to their properties.
    std::deque<CFriendEntry> m_friends;
    std::deque<CAppEntry> m_apps;

    // The properties, in the network's order.
    CPermissionProp m_EWhoCanSeeYourFuturePosts;
    CBoolProp m_FLimitAudience { 0, 0 };
    CPermissionProp m_EWhoCanFollowMe;
    CPermissionProp m_EWhoCanSeeFriendList;
    CPermissionProp m_EWhoCanSeeStuffYouFollow;
    CPermissionProp m_EWhoCanSeeYourFollowers;
    CPermissionProp m_EWhoCanLookYouUpByEmail;
    CPermissionProp m_EWhoCanLookYouUpByPhone;
    CBoolProp m_FPublicSearch { 0, 0 };
    CPermissionProp m_EWhoCanSendYouMessages;
    CPermissionProp m_EWhoCanSendYouFriendRequests;
    CBoolProp m_FSecureBrowsing { 1, 1 };
    CPermissionProp m_EWhoCanPostOnTimeline;
    CBoolProp m_FReviewPostsFriendsTag { 0, 1 };
    CPermissionProp m_EWhoCanSeeTaggedPosts;
    CPermissionProp m_EWhoCanSeeOthersPosts;
    CPermissionProp m_EAddAudienceTaggedPosts;
    CPermissionProp m_EWhoCanSeeTagSuggestions;
    CBoolProp m_FReviewOthersTagsBeforeAppear { 0, 1 };
    CBoolProp m_FBio { 0, 0 };
    CBoolProp m_FBirthday { 0, 0 };
    CBoolProp m_FFamily { 0, 0 };
    CBoolProp m_FInterestedIn { 0, 0 };
    CBoolProp m_FReligious { 0, 0 };
    CBoolProp m_FWebsite { 0, 0 };
    CBoolProp m_FOnline { 0, 0 };
    CBoolProp m_FStatus { 0, 0 };
    CBoolProp m_FPhotos { 0, 0 };
    CBoolProp m_FVideos { 0, 0 };
    CBoolProp m_FLinks { 0, 0 };
    CBoolProp m_FNotes { 0, 0 };
    CBoolProp m_FHometown { 0, 0 };
    CBoolProp m_FCity { 0, 0 };
    CBoolProp m_FWork { 0, 0 };
    CBoolProp m_FInterests { 0, 0 };
    CBoolProp m_FActivity { 0, 0 };
    CBoolProp m_FInstantPersonalization { 0, 0 };
    CPermissionProp m_EOldVersionsForMobile;
    CPermissionProp m_EDefWhoCanSeeApps;
    CBoolProp m_FDefRemoveNonrequired { 0, 0 };
    CBoolProp m_FRemoveAllNonrequired { 0, 1 };
    CPermissionProp m_EAbout;
    CPermissionProp m_EBirthDate;
    CPermissionProp m_EBirthYear;
    CPermissionProp m_EFamily;
    CPermissionProp m_EQuotations;
    CPermissionProp m_ELanguage;
    CPermissionProp m_EReligion;
    CPermissionProp m_EPolitical;
    CPermissionProp m_ERelationship;
    CPermissionProp m_EInterestedIn;
    CBoolProp m_FShowMySex { 0, 0 };
    CPermissionProp m_EEmployer;
    CPermissionProp m_EUniversity;
    CPermissionProp m_ESchool;
    CPermissionProp m_ESkills;
    CPermissionProp m_ECity;
    CPermissionProp m_EHometown;
    CPermissionProp m_EMoved;
    CPermissionProp m_EEmails;
    CPermissionProp m_EPhones;
    CPermissionProp m_EIM;
    CPermissionProp m_EAddress;
    CPermissionProp m_EWebsite;
    CPermissionProp m_EWhoCanSeeThirdPartyAds;
    CPermissionProp m_EPairSocialActionsWithAdsFor;
    CBoolProp m_FAutoplayVideos { 0, 0 };
    CBoolProp m_FClearSearches { 1, 1 };
};

} // namespace Settings
