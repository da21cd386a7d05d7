/*
 * Declares CGoogleSettings, the Google+ property set. Two audience properties and two hangout
 * properties come first, one more audience property covers profile messages, and every other
 * member is an on/off CBoolProp. All are public members, and the constructor registers them in
 * declaration order.
 */
#pragma once

// The Google+ settings the agent reviews and updates.

#include "agent/policy/BasicSiteSettings.h"
#include "agent/policy/BoolProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"

namespace Settings {

// Inherits Add and the registered set from CBasicSiteSettings. The members are public, so callers
// read and set them directly.
class CGoogleSettings : public CBasicSiteSettings {
public:
    // Registers each member below with the base. A member left out of the constructor is not part
    // of the registered set.
    CGoogleSettings();

    // The properties, in the network's order.
    CGooglePermissionProp m_EWhoCanSendYouNotifications;
    // Starts with GoogleUndefined (6) through CGooglePermissionProp's constructor. Its violation
    // rule makes a site of SpecificPeople violate every wanted value except Anyone and
    // SpecificPeople itself.
    CGooglePermissionProp m_EWhoCanCommentYourPosts;
    // Starts with -1 through COrderedProp's constructor, and it is parsed from and formatted as
    // the texts of the hangout tables.
    CGoogleHangoutProp m_EHangoutCircles;
    CGoogleHangoutProp m_EHangoutEveryoneElse;
    // Every flag in this class is constructed with { 0, 0 }. The LinkedIn set builds two of its
    // flags with { 0, 1 }, so the pair is chosen per property and is not a fixed default.
    CBoolProp m_FGetNotifiedHangoutRequest { 0, 0 };
    CBoolProp m_FEmailMentionsYouInPost { 0, 0 };
    CBoolProp m_FEmailSharesPostWithYou { 0, 0 };
    CBoolProp m_FEmailSharesPostFromYourCircle { 0, 0 };
    CBoolProp m_FEmailCommentsYourPost { 0, 0 };
    CBoolProp m_FEmailCommentsPostYouCommented { 0, 0 };
    CBoolProp m_FEmailSharesYourContent { 0, 0 };
    CBoolProp m_FPhoneMentionsYouInPost { 0, 0 };
    CBoolProp m_FPhoneSharesPostWithYou { 0, 0 };
    CBoolProp m_FPhoneSharesPostFromYourCircle { 0, 0 };
    CBoolProp m_FPhoneCommentsYourPost { 0, 0 };
    CBoolProp m_FPhoneCommentsPostYouCommented { 0, 0 };
    CBoolProp m_FPhoneSharesYourContent { 0, 0 };
    CBoolProp m_FEmailAddsYouToCircle { 0, 0 };
    CBoolProp m_FEmailSuggestsTotAddToYorCircles { 0, 0 };
    CBoolProp m_FEmailMyContactJoinsGplus { 0, 0 };
    CBoolProp m_FPhoneAddsYouToCircle { 0, 0 };
    CBoolProp m_FPhoneSuggestsTotAddToYorCircles { 0, 0 };
    CBoolProp m_FPhoneMyContactJoinsGplus { 0, 0 };
    CBoolProp m_FEmailTagsYouInPhoto { 0, 0 };
    CBoolProp m_FEmailTagsYourPhoto { 0, 0 };
    CBoolProp m_FEmailSuggestsProfilePhoto { 0, 0 };
    CBoolProp m_FEmailSharesPhotoWithYou { 0, 0 };
    CBoolProp m_FEmailCommentsPhotoYouTaged { 0, 0 };
    CBoolProp m_FPhoneTagsYouInPhoto { 0, 0 };
    CBoolProp m_FPhoneTagsYourPhoto { 0, 0 };
    CBoolProp m_FPhoneSuggestsProfilePhoto { 0, 0 };
    CBoolProp m_FPhoneSharesPhotoWithYou { 0, 0 };
    CBoolProp m_FPhoneCommentsPhotoYouTaged { 0, 0 };
    CBoolProp m_FEmailInvitesYouToVideo { 0, 0 };
    CBoolProp m_FEmailStartsHangoutWithYou { 0, 0 };
    CBoolProp m_FPhoneInvitesYouToVideo { 0, 0 };
    CBoolProp m_FPhoneStartsHangoutWithYou { 0, 0 };
    CBoolProp m_FEmailInvitesYouToEvent { 0, 0 };
    CBoolProp m_FEmailRemindsAboutEvent { 0, 0 };
    CBoolProp m_FEmailTakesActionOnYourEvent { 0, 0 };
    CBoolProp m_FPhoneInvitesYouToEvent { 0, 0 };
    CBoolProp m_FPhoneRemindsAboutEvent { 0, 0 };
    CBoolProp m_FPhoneTakesActionOnYourEvent { 0, 0 };
    CBoolProp m_FEmailInvitesYouToManagePages { 0, 0 };
    CBoolProp m_FPhoneInvitesYouToManagePages { 0, 0 };
    CBoolProp m_FEmailInvitesYouToCommunity { 0, 0 };
    CBoolProp m_FEmailSharesWithYourCommunity { 0, 0 };
    CBoolProp m_FPhoneInvitesYouToCommunity { 0, 0 };
    CBoolProp m_FPhoneSharesWithYourCommunity { 0, 0 };
    CBoolProp m_FShareEndorsements { 0, 0 };
    CBoolProp m_FSubscriptFriends { 0, 0 };
    CBoolProp m_FSubscriptOutside { 0, 0 };
    CBoolProp m_FChangePresentation { 0, 0 };
    CBoolProp m_FAddHashtags { 0, 0 };
    CBoolProp m_FLocationSharing { 0, 0 };
    CBoolProp m_FShowCommuntiesPosts { 0, 0 };
    CBoolProp m_FShowInSearchResults { 0, 0 };
    CBoolProp m_FAllowSendMessageFromProfile { 0, 0 };
    // Declared right after the flag on the same topic and registered in that order too. Like the
    // first two members, it starts at GoogleUndefined.
    CGooglePermissionProp m_EWhoCanSendMessageFromProfile;
    CBoolProp m_FShowProfileTabsPhotos { 0, 0 };
    CBoolProp m_FShowProfileTabsVideos { 0, 0 };
    CBoolProp m_FShowProfileTabsPlusOne { 0, 0 };
    CBoolProp m_FShowProfileTabsReviews { 0, 0 };
    CBoolProp m_FShowPhotosGeoLocation { 0, 0 };
    CBoolProp m_FAllowDownloadPhotos { 0, 0 };
    CBoolProp m_FFindMyFaceOnPhotos { 0, 0 };
    CBoolProp m_FAutoApproveTags { 0, 0 };
    CBoolProp m_FShowDrivePhotos { 0, 0 };
    CBoolProp m_FAutoAwesomePhotos { 0, 0 };
};

} // namespace Settings
