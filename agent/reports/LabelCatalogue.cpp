/*
 * Holds a fixed table that gives each policy property the network, page caption, group title and
 * label the editor shows, and applies that table to the live settings objects. LabelCatalogue
 * hands the table out read-only, and BuildLabelCatalogue walks it once from top to bottom. For
 * each entry it looks the property up in its network's site settings, writes the four texts into
 * it and appends it to the report collector, after first emptying that collector. The collector's
 * property list therefore mirrors the table's order. Entries whose network or property cannot be
 * found are passed over without error.
 */
#include "agent/reports/LabelCatalogue.h"

#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

namespace Reports {

namespace {

// Page captions and group titles as the editor's pages show them (trimmed of blanks and
// colons, as the catalogue keeps them).
constexpr LabelEntry kEntries[] = {
    // Facebook: Privacy
    { u"Facebook", u"Privacy", u"Who can see my stuff?", u"Who can see your future posts",
        "EWhoCanSeeYourFuturePosts" },
    { u"Facebook", u"Privacy", u"Who can see my stuff?",
        u"Limit the audience for posts you've shared with friends of friends or Public", "FLimitAudience" },
    { u"Facebook", u"Privacy", u"Followers", u"Who can follow you", "EWhoCanFollowMe" },
    { u"Facebook", u"Privacy", u"Followers", u"Who can see your friend list", "EWhoCanSeeFriendList" },
    { u"Facebook", u"Privacy", u"Followers", u"Who can see the people and lists you follow",
        "EWhoCanSeeStuffYouFollow" },
    { u"Facebook", u"Privacy", u"Followers", u"Who can see your followers on your timeline",
        "EWhoCanSeeYourFollowers" },
    { u"Facebook", u"Privacy", u"Who can look me up?", u"Who can look you up using the email address you provided",
        "EWhoCanLookYouUpByEmail" },
    { u"Facebook", u"Privacy", u"Who can look me up?", u"Who can look you up using the phone number you provided",
        "EWhoCanLookYouUpByPhone" },
    { u"Facebook", u"Privacy", u"Who can look me up?", u"Let other search engines link to your timeline",
        "FPublicSearch" },
    { u"Facebook", u"Privacy", u"Who can contact me?", u"Who can send you messages", "EWhoCanSendYouMessages" },
    { u"Facebook", u"Privacy", u"Who can contact me?", u"Who can send you friend requests",
        "EWhoCanSendYouFriendRequests" },
    // Facebook: Tagging
    { u"Facebook", u"Tagging", u"Timeline", u"Who can post on your timeline", "EWhoCanPostOnTimeline" },
    { u"Facebook", u"Tagging", u"Timeline", u"Review posts friends tag you in before they appear on your timeline",
        "FReviewPostsFriendsTag" },
    { u"Facebook", u"Tagging", u"Timeline", u"Who can see posts you've been tagged in on your timeline",
        "EWhoCanSeeTaggedPosts" },
    { u"Facebook", u"Tagging", u"Timeline", u"Who can see what others post on your timeline", "EWhoCanSeeOthersPosts" },
    { u"Facebook", u"Tagging", u"Tagging",
        u"When you're tagged in a post, who do you want to add to the audience if they aren't already in it",
        "EAddAudienceTaggedPosts" },
    { u"Facebook", u"Tagging", u"Tagging", u"Who sees tag suggestions when photos that look like you are uploaded",
        "EWhoCanSeeTagSuggestions" },
    { u"Facebook", u"Tagging", u"Tagging", u"Review tags people add to your own posts before the tags appear",
        "FReviewOthersTagsBeforeAppear" },
    // Facebook: Apps
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Bio", "FBio" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Birthday", "FBirthday" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Family and relationships", "FFamily" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Interested in", "FInterestedIn" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Religious and political views",
        "FReligious" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My website", "FWebsite" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"If I'm online", "FOnline" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My status updates", "FStatus" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My photos", "FPhotos" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My videos", "FVideos" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My links", "FLinks" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My notes", "FNotes" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Hometown", "FHometown" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Current city", "FCity" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Education and work", "FWork" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"Activities, interests, things I like",
        "FInterests" },
    { u"Facebook", u"Apps", u"Information accessible through your friends", u"My app activity", "FActivity" },
    { u"Facebook", u"Apps", u"Instant personalization", u"Enable instant personalization on partner websites",
        "FInstantPersonalization" },
    { u"Facebook", u"Apps", u"Old versions of Facebook for mobile",
        u"Visibility of posts you make using old Facebook mobile apps", "EOldVersionsForMobile" },
    // Facebook: App List
    { u"Facebook", u"App List", u"Defaults for new apps", u"Who can see the apps' posts and activity",
        "EDefWhoCanSeeApps" },
    { u"Facebook", u"App List", u"Defaults for new apps", u"Allow nonrequired interactions", "FDefRemoveNonrequired" },
    { u"Facebook", u"App List", u"Apps you use", u"Remove all nonrequired interactions", "FRemoveAllNonrequired" },
    // Facebook: Personal Info
    { u"Facebook", u"Personal Info", u"About you", u"About you", "EAbout" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Birth date", "EBirthDate" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Birth year", "EBirthYear" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Family", "EFamily" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Favorite quotations", "EQuotations" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Languages", "ELanguage" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Religious views", "EReligion" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Political views", "EPolitical" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Relationship status", "ERelationship" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Interested in", "EInterestedIn" },
    { u"Facebook", u"Personal Info", u"Basic information", u"Show my sex", "FShowMySex" },
    { u"Facebook", u"Personal Info", u"Work and education", u"Employers", "EEmployer" },
    { u"Facebook", u"Personal Info", u"Work and education", u"College or university", "EUniversity" },
    { u"Facebook", u"Personal Info", u"Work and education", u"High school", "ESchool" },
    { u"Facebook", u"Personal Info", u"Work and education", u"Professional skills", "ESkills" },
    { u"Facebook", u"Personal Info", u"Places lived", u"Current city", "ECity" },
    { u"Facebook", u"Personal Info", u"Places lived", u"Hometown", "EHometown" },
    { u"Facebook", u"Personal Info", u"Places lived", u"Moved", "EMoved" },
    { u"Facebook", u"Personal Info", u"Contact information", u"Emails", "EEmails" },
    { u"Facebook", u"Personal Info", u"Contact information", u"Phones", "EPhones" },
    { u"Facebook", u"Personal Info", u"Contact information", u"Instant messengers", "EIM" },
    { u"Facebook", u"Personal Info", u"Contact information", u"Address", "EAddress" },
    { u"Facebook", u"Personal Info", u"Contact information", u"Website", "EWebsite" },
    // Facebook: Productivity
    { u"Facebook", u"Productivity", u"Ads", u"Show my information to", "EWhoCanSeeThirdPartyAds" },
    { u"Facebook", u"Productivity", u"Ads", u"Pair my social actions with ads for", "EPairSocialActionsWithAdsFor" },
    { u"Facebook", u"Productivity", u"Browsing", u"Allow autoplaying videos", "FAutoplayVideos" },
    { u"Facebook", u"Productivity", u"Browsing", u"Daily clear your searches history", "FClearSearches" },

    // LinkedIn: Privacy
    { u"LinkedIn", u"Privacy", u"Activity", u"Turn on activity broadcasts", "FActivityBroadcast" },
    { u"LinkedIn", u"Privacy", u"Activity", u"Who can see your activity feed", "EWhoCanSeeActivityFeed" },
    { u"LinkedIn", u"Privacy", u"Profile", u"What others see when you've viewed their profile", "EWhatOthersSee" },
    { u"LinkedIn", u"Privacy", u"Profile", u"Who can see your connections", "EWhoCanSeeConnections" },
    { u"LinkedIn", u"Privacy", u"Profile", u"Who can see your profile photo", "EWhoCanSeePhoto" },
    { u"LinkedIn", u"Privacy", u"Profile", u"Display \"Viewers of this profile also viewed\" box",
        "FDisplayViewersBox" },
    { u"LinkedIn", u"Privacy", u"Security", u"Browse LinkedIn on a secure connection (https)", "FSecureBrowsing" },
    // LinkedIn: Communications
    { u"LinkedIn", u"Communications", u"Partner InMail", u"Receive marketing InMail from partners",
        "FPartnerInMailMarketing" },
    { u"LinkedIn", u"Communications", u"Partner InMail", u"Receive hiring InMail from partners",
        "FPartnerInMailHiring" },
    { u"LinkedIn", u"Communications", u"Types of messages", u"Messages", "EMessageTypes" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Career opportunities", "FCareer" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Expertise requests", "FExpertise" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Consulting offers", "FConsulting" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Business deals", "FBusiness" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"New ventures", "FVentures" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Personal reference requests", "FPersonal" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Job inquiries", "FJob" },
    { u"LinkedIn", u"Communications", u"Opportunities", u"Requests to reconnect", "FRequests" },
    { u"LinkedIn", u"Communications", u"Invitations", u"Who can send you invitations", "EWhoCanSendInvitations" },

    // Twitter: Privacy
    { u"Twitter", u"Privacy", u"Tweet privacy", u"Protect my Tweets", "FProtectTweets" },
    { u"Twitter", u"Privacy", u"Tweet privacy", u"Add a location to my Tweets", "FAddLocation" },
    { u"Twitter", u"Privacy", u"Discoverability", u"Let others find me by my email address", "FLetOthersFindMe" },
    { u"Twitter", u"Privacy", u"Personalization", u"Tailor Twitter based on my recent website visits",
        "FTailorTwitter" },
    { u"Twitter", u"Privacy", u"Personalization", u"Tailor ads based on information shared by ad partners",
        "FTailorAdds" },

    // Google+: Privacy
    { u"Google+", u"Privacy", u"Who can interact with you and your posts", u"Who can send you notifications",
        "EWhoCanSendYouNotifications" },
    { u"Google+", u"Privacy", u"Who can interact with you and your posts", u"Who can comment on your public posts",
        "EWhoCanCommentYourPosts" },
    { u"Google+", u"Privacy", u"Who can Hangout with you", u"People from your circles", "EHangoutCircles" },
    { u"Google+", u"Privacy", u"Who can Hangout with you", u"Everyone else", "EHangoutEveryoneElse" },
    { u"Google+", u"Privacy", u"Who can Hangout with you", u"Get notified about Hangout requests",
        "FGetNotifiedHangoutRequest" },
    // Google+: Notifications (1)
    { u"Google+", u"Notifications (1)", u"Posts", u"Mentions me in a post (email)", "FEmailMentionsYouInPost" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Mentions me in a post (phone)", "FPhoneMentionsYouInPost" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Shares a post with me directly (email)",
        "FEmailSharesPostWithYou" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Shares a post with me directly (phone)",
        "FPhoneSharesPostWithYou" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Shares a post from my circles (email)",
        "FEmailSharesPostFromYourCircle" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Shares a post from my circles (phone)",
        "FPhoneSharesPostFromYourCircle" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Comments on a post I created (email)", "FEmailCommentsYourPost" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Comments on a post I created (phone)", "FPhoneCommentsYourPost" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Comments on a post after I comment on it (email)",
        "FEmailCommentsPostYouCommented" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Comments on a post after I comment on it (phone)",
        "FPhoneCommentsPostYouCommented" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Reshares my content (email)", "FEmailSharesYourContent" },
    { u"Google+", u"Notifications (1)", u"Posts", u"Reshares my content (phone)", "FPhoneSharesYourContent" },
    { u"Google+", u"Notifications (1)", u"Circles", u"Adds me to a circle (email)", "FEmailAddsYouToCircle" },
    { u"Google+", u"Notifications (1)", u"Circles", u"Adds me to a circle (phone)", "FPhoneAddsYouToCircle" },
    { u"Google+", u"Notifications (1)", u"Circles", u"Suggests people to add to my circles (email)",
        "FEmailSuggestsTotAddToYorCircles" },
    { u"Google+", u"Notifications (1)", u"Circles", u"Suggests people to add to my circles (phone)",
        "FPhoneSuggestsTotAddToYorCircles" },
    { u"Google+", u"Notifications (1)", u"Circles", u"A contact joins Google+ (email)", "FEmailMyContactJoinsGplus" },
    { u"Google+", u"Notifications (1)", u"Circles", u"A contact joins Google+ (phone)", "FPhoneMyContactJoinsGplus" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Tags me in a photo (email)", "FEmailTagsYouInPhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Tags me in a photo (phone)", "FPhoneTagsYouInPhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Tags one of my photos (email)", "FEmailTagsYourPhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Tags one of my photos (phone)", "FPhoneTagsYourPhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Suggests a profile photo for me (email)",
        "FEmailSuggestsProfilePhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Suggests a profile photo for me (phone)",
        "FPhoneSuggestsProfilePhoto" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Comments on a photo after I comment on it (email)",
        "FEmailCommentsPhotoYouTaged" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Comments on a photo after I comment on it (phone)",
        "FPhoneCommentsPhotoYouTaged" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Shares a photo with me (email)", "FEmailSharesPhotoWithYou" },
    { u"Google+", u"Notifications (1)", u"Photos", u"Shares a photo with me (phone)", "FPhoneSharesPhotoWithYou" },
    // Google+: Notifications (2)
    { u"Google+", u"Notifications (2)", u"Hangouts", u"Invites me to a video call (email)", "FEmailInvitesYouToVideo" },
    { u"Google+", u"Notifications (2)", u"Hangouts", u"Invites me to a video call (phone)", "FPhoneInvitesYouToVideo" },
    { u"Google+", u"Notifications (2)", u"Hangouts", u"Starts a Hangout with me (email)",
        "FEmailStartsHangoutWithYou" },
    { u"Google+", u"Notifications (2)", u"Hangouts", u"Starts a Hangout with me (phone)",
        "FPhoneStartsHangoutWithYou" },
    { u"Google+", u"Notifications (2)", u"Events", u"Invites me to an event (email)", "FEmailInvitesYouToEvent" },
    { u"Google+", u"Notifications (2)", u"Events", u"Invites me to an event (phone)", "FPhoneInvitesYouToEvent" },
    { u"Google+", u"Notifications (2)", u"Events", u"Reminds me about an event (email)", "FEmailRemindsAboutEvent" },
    { u"Google+", u"Notifications (2)", u"Events", u"Reminds me about an event (phone)", "FPhoneRemindsAboutEvent" },
    { u"Google+", u"Notifications (2)", u"Events", u"Takes action on an event I created (email)",
        "FEmailTakesActionOnYourEvent" },
    { u"Google+", u"Notifications (2)", u"Events", u"Takes action on an event I created (phone)",
        "FPhoneTakesActionOnYourEvent" },
    { u"Google+", u"Notifications (2)", u"Pages", u"Invites me to manage a page (email)",
        "FEmailInvitesYouToManagePages" },
    { u"Google+", u"Notifications (2)", u"Pages", u"Invites me to manage a page (phone)",
        "FPhoneInvitesYouToManagePages" },
    { u"Google+", u"Notifications (2)", u"Communities", u"Invites me to join a community (email)",
        "FEmailInvitesYouToCommunity" },
    { u"Google+", u"Notifications (2)", u"Communities", u"Invites me to join a community (phone)",
        "FPhoneInvitesYouToCommunity" },
    { u"Google+", u"Notifications (2)", u"Communities", u"Shares with a community I belong to (email)",
        "FEmailSharesWithYourCommunity" },
    { u"Google+", u"Notifications (2)", u"Communities", u"Shares with a community I belong to (phone)",
        "FPhoneSharesWithYourCommunity" },
    // Google+: General
    { u"Google+", u"General", u"Endorsements", u"Show my name and photo in shared endorsements on ads",
        "FShareEndorsements" },
    { u"Google+", u"General", u"Subscriptions", u"Subscribe me to notifications from people in my circles",
        "FSubscriptFriends" },
    { u"Google+", u"General", u"Subscriptions", u"Subscribe me to notifications from people outside my circles",
        "FSubscriptOutside" },
    { u"Google+", u"General", u"Accessibility", u"Change presentation for screen readers", "FChangePresentation" },
    { u"Google+", u"General", u"Posts", u"Automatically add hashtags to my posts", "FAddHashtags" },
    { u"Google+", u"General", u"Location", u"Enable location sharing", "FLocationSharing" },
    // Google+: Profile
    { u"Google+", u"Profile", u"Profile", u"Show my communities posts on my profile", "FShowCommuntiesPosts" },
    { u"Google+", u"Profile", u"Profile", u"Help others discover my profile in search results",
        "FShowInSearchResults" },
    { u"Google+", u"Profile", u"Profile", u"Allow people to send me a message from my profile",
        "FAllowSendMessageFromProfile" },
    { u"Google+", u"Profile", u"Profile", u"Who can send you a message from your profile",
        "EWhoCanSendMessageFromProfile" },
    { u"Google+", u"Profile", u"Profile tabs", u"Photos", "FShowProfileTabsPhotos" },
    { u"Google+", u"Profile", u"Profile tabs", u"YouTube / Videos", "FShowProfileTabsVideos" },
    { u"Google+", u"Profile", u"Profile tabs", u"+1", "FShowProfileTabsPlusOne" },
    { u"Google+", u"Profile", u"Profile tabs", u"Reviews", "FShowProfileTabsReviews" },
    // Google+: Photos
    { u"Google+", u"Photos", u"Photos and videos", u"Show geo location information in newly uploaded albums and photos",
        "FShowPhotosGeoLocation" },
    { u"Google+", u"Photos", u"Photos and videos", u"Allow viewers to download my photos and videos",
        "FAllowDownloadPhotos" },
    { u"Google+", u"Photos", u"Photos and videos", u"Find my face in photos and videos", "FFindMyFaceOnPhotos" },
    { u"Google+", u"Photos", u"Photos and videos", u"Automatically approve name tags of people in my circles",
        "FAutoApproveTags" },
    { u"Google+", u"Photos", u"Photos and videos", u"Show Drive photos and videos in my photo library",
        "FShowDrivePhotos" },
    { u"Google+", u"Photos", u"Photos and videos", u"Auto Awesome photos", "FAutoAwesomePhotos" },
};

// Turns one of the table's UTF-16 literals into a QString, so each entry field can be compared and
// stored as ordinary Qt text.
QString text(const char16_t* value)
{
    // With no size given, fromUtf16 reads up to the terminating zero that every u"" literal in the
    // table carries, so a label may hold quotes, commas or apostrophes without needing a length.
    return QString::fromUtf16(value);
}

} // namespace

// Gives callers the whole table without letting them change it. The span's length is deduced from
// the array, so an entry added to kEntries is picked up here with no count to keep in step. The
// span stays valid for the whole run because kEntries is a namespace-scope constexpr array with
// static storage.
std::span<const LabelEntry> LabelCatalogue()
{
    // The array converts to a span of const entries; nothing is copied.
    return kEntries;
}

// Rebuilds the collector's property list from scratch each time it is called, so it can run again
// after settings are reloaded. The collector ends up holding the very IProperty pointers that the
// site settings' Find returned; no property object is created or copied here. If two entries ever
// named the same property of one network, that pointer would be appended twice and its texts would
// be those of the later entry.
void BuildLabelCatalogue(Settings::CSettings& settings, CHtmlReport& report)
{
    // Reset comes before the loop so that a second build does not append every property a second
    // time behind the first list, which would print each line twice in a report.
    report.Reset();
    // Iterates kEntries directly, the same array LabelCatalogue exposes, so the build order is the
    // table order: all Facebook pages first, then LinkedIn, Twitter and Google+, each page's
    // controls in the order listed.
    for (const LabelEntry& entry : kEntries) {
        // The network text is made once per entry and used twice: as the lookup key just below and
        // as the value stored in m_network, so the stored name always matches the one that found
        // the site.
        const QString network = text(entry.network);
        // The lookup is by the exact table text. For example, an entry under u"Google+" asks for
        // site settings named "Google+"; when the settings know no network of that name, site is
        // null and the entry is skipped below.
        Settings::CBasicSiteSettings* site = settings.SiteSettingsOf(network);
        // The property name is a plain char literal, read as Latin-1 to form the key Find expects.
        // A missing site short-circuits to null, so Find is never called on a null pointer.
        Settings::IProperty* property = site ? site->Find(QString::fromLatin1(entry.property)) : nullptr;
        // A skipped entry leaves no trace: its property, if it exists under another name, keeps
        // whatever texts it had, and the report simply has no line for it.
        if (!property)
            continue;
        // The four texts are overwritten on every build, so they always reflect the current table
        // rather than any earlier call.
        property->m_network = network;
        // The page caption lets a report group lines under the editor page that shows the control.
        property->m_page = text(entry.page);
        // The group title is the group box around the control; several entries share one, for
        // example every "Information accessible through your friends" line under Facebook Apps.
        property->m_group = text(entry.group);
        // The label may repeat across pages, as "Interested in" does under both Facebook Apps and
        // Personal Info; the network, page and group texts are what tell such lines apart.
        property->m_label = text(entry.label);
        // Appending in loop order fixes the report's line order. If every lookup succeeds, "Who
        // can see your future posts" is the first property in the list and "Auto Awesome photos"
        // the last.
        report.AddProperty(property);
    }
}

} // namespace Reports
