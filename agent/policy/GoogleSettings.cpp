/*
 * Registers every property member of CGoogleSettings with the inherited Add of CBasicSiteSettings.
 * Each is registered under a name equal to its member name without the m_ prefix. The calls run in
 * the same order as the member declarations in the header. Properties reached through Properties()
 * are saved and loaded by name in PolicyDocument.cpp, so each string here acts as a key in stored
 * documents rather than as a label.
 */
#include "agent/policy/GoogleSettings.h"

namespace Settings {

CGoogleSettings::CGoogleSettings()
{
    // The two audience settings are CGooglePermissionProp with 6 as undefined. The two hangout
    // settings that follow are COrderedProp kinds with -1 as undefined, so the two pairs compare
    // by different rules.
    Add(m_EWhoCanSendYouNotifications, "EWhoCanSendYouNotifications");
    Add(m_EWhoCanCommentYourPosts, "EWhoCanCommentYourPosts");
    Add(m_EHangoutCircles, "EHangoutCircles");
    Add(m_EHangoutEveryoneElse, "EHangoutEveryoneElse");
    // From here on, every property is a CBoolProp, except the single audience property for profile
    // messages further down.
    Add(m_FGetNotifiedHangoutRequest, "FGetNotifiedHangoutRequest");
    // The email and phone variants of each notification are separate properties. Within each
    // topic, the whole email block is registered before the matching phone block.
    Add(m_FEmailMentionsYouInPost, "FEmailMentionsYouInPost");
    Add(m_FEmailSharesPostWithYou, "FEmailSharesPostWithYou");
    Add(m_FEmailSharesPostFromYourCircle, "FEmailSharesPostFromYourCircle");
    Add(m_FEmailCommentsYourPost, "FEmailCommentsYourPost");
    Add(m_FEmailCommentsPostYouCommented, "FEmailCommentsPostYouCommented");
    Add(m_FEmailSharesYourContent, "FEmailSharesYourContent");
    Add(m_FPhoneMentionsYouInPost, "FPhoneMentionsYouInPost");
    Add(m_FPhoneSharesPostWithYou, "FPhoneSharesPostWithYou");
    Add(m_FPhoneSharesPostFromYourCircle, "FPhoneSharesPostFromYourCircle");
    Add(m_FPhoneCommentsYourPost, "FPhoneCommentsYourPost");
    Add(m_FPhoneCommentsPostYouCommented, "FPhoneCommentsPostYouCommented");
    Add(m_FPhoneSharesYourContent, "FPhoneSharesYourContent");
    // The circle, photo, video, event, page and community groups below repeat the same
    // email-then-phone pattern. A new notification needs both variants added here as well as
    // declared in the header.
    Add(m_FEmailAddsYouToCircle, "FEmailAddsYouToCircle");
    Add(m_FEmailSuggestsTotAddToYorCircles, "FEmailSuggestsTotAddToYorCircles");
    Add(m_FEmailMyContactJoinsGplus, "FEmailMyContactJoinsGplus");
    Add(m_FPhoneAddsYouToCircle, "FPhoneAddsYouToCircle");
    Add(m_FPhoneSuggestsTotAddToYorCircles, "FPhoneSuggestsTotAddToYorCircles");
    Add(m_FPhoneMyContactJoinsGplus, "FPhoneMyContactJoinsGplus");
    Add(m_FEmailTagsYouInPhoto, "FEmailTagsYouInPhoto");
    Add(m_FEmailTagsYourPhoto, "FEmailTagsYourPhoto");
    Add(m_FEmailSuggestsProfilePhoto, "FEmailSuggestsProfilePhoto");
    Add(m_FEmailSharesPhotoWithYou, "FEmailSharesPhotoWithYou");
    Add(m_FEmailCommentsPhotoYouTaged, "FEmailCommentsPhotoYouTaged");
    Add(m_FPhoneTagsYouInPhoto, "FPhoneTagsYouInPhoto");
    Add(m_FPhoneTagsYourPhoto, "FPhoneTagsYourPhoto");
    Add(m_FPhoneSuggestsProfilePhoto, "FPhoneSuggestsProfilePhoto");
    Add(m_FPhoneSharesPhotoWithYou, "FPhoneSharesPhotoWithYou");
    Add(m_FPhoneCommentsPhotoYouTaged, "FPhoneCommentsPhotoYouTaged");
    Add(m_FEmailInvitesYouToVideo, "FEmailInvitesYouToVideo");
    Add(m_FEmailStartsHangoutWithYou, "FEmailStartsHangoutWithYou");
    Add(m_FPhoneInvitesYouToVideo, "FPhoneInvitesYouToVideo");
    Add(m_FPhoneStartsHangoutWithYou, "FPhoneStartsHangoutWithYou");
    Add(m_FEmailInvitesYouToEvent, "FEmailInvitesYouToEvent");
    Add(m_FEmailRemindsAboutEvent, "FEmailRemindsAboutEvent");
    Add(m_FEmailTakesActionOnYourEvent, "FEmailTakesActionOnYourEvent");
    Add(m_FPhoneInvitesYouToEvent, "FPhoneInvitesYouToEvent");
    Add(m_FPhoneRemindsAboutEvent, "FPhoneRemindsAboutEvent");
    Add(m_FPhoneTakesActionOnYourEvent, "FPhoneTakesActionOnYourEvent");
    Add(m_FEmailInvitesYouToManagePages, "FEmailInvitesYouToManagePages");
    Add(m_FPhoneInvitesYouToManagePages, "FPhoneInvitesYouToManagePages");
    Add(m_FEmailInvitesYouToCommunity, "FEmailInvitesYouToCommunity");
    Add(m_FEmailSharesWithYourCommunity, "FEmailSharesWithYourCommunity");
    Add(m_FPhoneInvitesYouToCommunity, "FPhoneInvitesYouToCommunity");
    Add(m_FPhoneSharesWithYourCommunity, "FPhoneSharesWithYourCommunity");
    Add(m_FShareEndorsements, "FShareEndorsements");
    Add(m_FSubscriptFriends, "FSubscriptFriends");
    Add(m_FSubscriptOutside, "FSubscriptOutside");
    Add(m_FChangePresentation, "FChangePresentation");
    Add(m_FAddHashtags, "FAddHashtags");
    Add(m_FLocationSharing, "FLocationSharing");
    Add(m_FShowCommuntiesPosts, "FShowCommuntiesPosts");
    Add(m_FShowInSearchResults, "FShowInSearchResults");
    // The flag and the audience for profile messages are independent properties; nothing here
    // makes the audience depend on the flag.
    Add(m_FAllowSendMessageFromProfile, "FAllowSendMessageFromProfile");
    Add(m_EWhoCanSendMessageFromProfile, "EWhoCanSendMessageFromProfile");
    // A member declared in the header without a matching Add call is not among the properties
    // registered with the base.
    Add(m_FShowProfileTabsPhotos, "FShowProfileTabsPhotos");
    Add(m_FShowProfileTabsVideos, "FShowProfileTabsVideos");
    Add(m_FShowProfileTabsPlusOne, "FShowProfileTabsPlusOne");
    Add(m_FShowProfileTabsReviews, "FShowProfileTabsReviews");
    Add(m_FShowPhotosGeoLocation, "FShowPhotosGeoLocation");
    Add(m_FAllowDownloadPhotos, "FAllowDownloadPhotos");
    Add(m_FFindMyFaceOnPhotos, "FFindMyFaceOnPhotos");
    Add(m_FAutoApproveTags, "FAutoApproveTags");
    Add(m_FShowDrivePhotos, "FShowDrivePhotos");
    Add(m_FAutoAwesomePhotos, "FAutoAwesomePhotos");
}

} // namespace Settings
