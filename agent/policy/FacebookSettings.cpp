/*
 * Registers Facebook's properties by name and adds the app entry helpers and a reset that also
 * empties the friends and apps lists. The registry is a map ordered by UTF-16 names, so a walk
 * over Properties() follows name order, not the order of these calls. The friend and app entries
 * are never registered, so the base's Reset and Find do not reach them.
 */
#include "agent/policy/FacebookSettings.h"

namespace Settings {

CFacebookSettings::CFacebookSettings()
{
    // Each Add sets the property's name and write-only flag (0 by default) and files it under that
    // name; the map points at these members, so this object cannot be copied or moved, which the
    // base's deleted copy operations ensure.
    Add(m_EWhoCanSeeYourFuturePosts, "EWhoCanSeeYourFuturePosts");
    // The third argument is stored as m_writeOnly; five properties pass 1 here: FLimitAudience,
    // EDefWhoCanSeeApps, FDefRemoveNonrequired, FRemoveAllNonrequired and FClearSearches.
    Add(m_FLimitAudience, "FLimitAudience", 1);
    Add(m_EWhoCanFollowMe, "EWhoCanFollowMe");
    Add(m_EWhoCanSeeFriendList, "EWhoCanSeeFriendList");
    Add(m_EWhoCanSeeStuffYouFollow, "EWhoCanSeeStuffYouFollow");
    Add(m_EWhoCanSeeYourFollowers, "EWhoCanSeeYourFollowers");
    Add(m_EWhoCanLookYouUpByEmail, "EWhoCanLookYouUpByEmail");
    Add(m_EWhoCanLookYouUpByPhone, "EWhoCanLookYouUpByPhone");
    Add(m_FPublicSearch, "FPublicSearch");
    Add(m_EWhoCanSendYouMessages, "EWhoCanSendYouMessages");
    Add(m_EWhoCanSendYouFriendRequests, "EWhoCanSendYouFriendRequests");
    Add(m_FSecureBrowsing, "FSecureBrowsing");
    Add(m_EWhoCanPostOnTimeline, "EWhoCanPostOnTimeline");
    Add(m_FReviewPostsFriendsTag, "FReviewPostsFriendsTag");
    Add(m_EWhoCanSeeTaggedPosts, "EWhoCanSeeTaggedPosts");
    Add(m_EWhoCanSeeOthersPosts, "EWhoCanSeeOthersPosts");
    Add(m_EAddAudienceTaggedPosts, "EAddAudienceTaggedPosts");
    Add(m_EWhoCanSeeTagSuggestions, "EWhoCanSeeTagSuggestions");
    Add(m_FReviewOthersTagsBeforeAppear, "FReviewOthersTagsBeforeAppear");
    Add(m_FBio, "FBio");
    Add(m_FBirthday, "FBirthday");
    Add(m_FFamily, "FFamily");
    Add(m_FInterestedIn, "FInterestedIn");
    Add(m_FReligious, "FReligious");
    Add(m_FWebsite, "FWebsite");
    Add(m_FOnline, "FOnline");
    Add(m_FStatus, "FStatus");
    Add(m_FPhotos, "FPhotos");
    Add(m_FVideos, "FVideos");
    Add(m_FLinks, "FLinks");
    Add(m_FNotes, "FNotes");
    Add(m_FHometown, "FHometown");
    Add(m_FCity, "FCity");
    Add(m_FWork, "FWork");
    Add(m_FInterests, "FInterests");
    Add(m_FActivity, "FActivity");
    Add(m_FInstantPersonalization, "FInstantPersonalization");
    Add(m_EOldVersionsForMobile, "EOldVersionsForMobile");
    Add(m_EDefWhoCanSeeApps, "EDefWhoCanSeeApps", 1);
    Add(m_FDefRemoveNonrequired, "FDefRemoveNonrequired", 1);
    Add(m_FRemoveAllNonrequired, "FRemoveAllNonrequired", 1);
    Add(m_EAbout, "EAbout");
    Add(m_EBirthDate, "EBirthDate");
    Add(m_EBirthYear, "EBirthYear");
    Add(m_EFamily, "EFamily");
    Add(m_EQuotations, "EQuotations");
    Add(m_ELanguage, "ELanguage");
    Add(m_EReligion, "EReligion");
    Add(m_EPolitical, "EPolitical");
    Add(m_ERelationship, "ERelationship");
    Add(m_EInterestedIn, "EInterestedIn");
    Add(m_FShowMySex, "FShowMySex");
    Add(m_EEmployer, "EEmployer");
    Add(m_EUniversity, "EUniversity");
    Add(m_ESchool, "ESchool");
    Add(m_ESkills, "ESkills");
    Add(m_ECity, "ECity");
    Add(m_EHometown, "EHometown");
    Add(m_EMoved, "EMoved");
    Add(m_EEmails, "EEmails");
    Add(m_EPhones, "EPhones");
    Add(m_EIM, "EIM");
    Add(m_EAddress, "EAddress");
    Add(m_EWebsite, "EWebsite");
    Add(m_EWhoCanSeeThirdPartyAds, "EWhoCanSeeThirdPartyAds");
    Add(m_EPairSocialActionsWithAdsFor, "EPairSocialActionsWithAdsFor");
    Add(m_FAutoplayVideos, "FAutoplayVideos");
    Add(m_FClearSearches, "FClearSearches", 1);
}

QString CAppEntry::SectionName() const
{
    QString name = m_name;
    // Only space characters go, so "My App" becomes "MyApp"; other whitespace stays in the section
    // name.
    name.remove(QLatin1Char(' '));
    return name;
}

bool CAppEntry::AgreesWithStored() const
{
    // The audience must match the stored value; the non-required flag must match too, unless its
    // policy value is 0, in which case any site value agrees.
    return m_ECanSee.MatchesStored() && (m_FNonrequired.MatchesStored() || m_FNonrequired.m_policy == 0);
}

void CFacebookSettings::Reset()
{
    // The base resets each registered property first; the friends and apps lists hold entries that
    // are not registered, so they are emptied here, and no action may still hold a pointer into
    // them afterwards.
    CBasicSiteSettings::Reset();
    m_friends.clear();
    m_apps.clear();
}

} // namespace Settings
