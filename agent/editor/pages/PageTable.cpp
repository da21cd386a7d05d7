/*
 * Declares, as static tables, every settings page the editor shows for each network. A PageSpec
 * names the network, caption, page class name, two numbers, a layout and its PageControl rows:
 * control id, property name, control kind, and for lists a combo kind. NetworkPageSpecs filters
 * kPages by network and keeps table order. FindCatalogueEntry matches a page's property to its
 * label by property, network and caption. NotificationRowName gives the shared row name of an
 * Email/Phone pair. Returned pointers point into static arrays and stay valid for the whole
 * program.
 */
#include "agent/editor/pages/PageTable.h"

#include "agent/policy/Settings.h"
#include "agent/reports/LabelCatalogue.h"

#include <cstring>

namespace Settings {

namespace {

// Short aliases keep each table row on one line.
constexpr ControlKind Box = ControlKind::CheckBox;
constexpr ControlKind List = ControlKind::List;
constexpr ComboKind Permission = ComboKind::Permission;
constexpr ComboKind GooglePermission = ComboKind::GooglePermission;
constexpr ComboKind NetworkPermission = ComboKind::NetworkPermission;
constexpr ComboKind Hangout = ComboKind::GoogleHangout;

// Facebook

constexpr PageControl kFacebookPrivacy[] = {
    { 1013, "EWhoCanSeeYourFuturePosts", List, Permission },
    { 1160, "EWhoCanFollowMe", List, Permission },
    { 1161, "EWhoCanSeeFriendList", List, Permission },
    { 1162, "EWhoCanSeeStuffYouFollow", List, Permission },
    { 1163, "EWhoCanSeeYourFollowers", List, Permission },
    { 1006, "FLimitAudience", Box },
    { 1202, "EWhoCanLookYouUpByEmail", List, Permission },
    { 1016, "EWhoCanLookYouUpByPhone", List, Permission },
    { 1030, "FPublicSearch", Box },
    { 1158, "EWhoCanSendYouMessages", List, Permission },
    { 1159, "EWhoCanSendYouFriendRequests", List, Permission },
    // Facebook serves every page over https now; the setting is kept but not offered.
    { 1033, "FSecureBrowsing", Box, Permission, true },
};

// Rows marked Box give no combo kind, so aggregate initialisation leaves that member and any later
// ones value-initialised.
constexpr PageControl kFacebookTagging[] = {
    { 1145, "EWhoCanPostOnTimeline", List, Permission },
    { 1146, "FReviewPostsFriendsTag", Box },
    { 1148, "EWhoCanSeeTaggedPosts", List, Permission },
    { 1149, "EWhoCanSeeOthersPosts", List, Permission },
    { 1151, "EAddAudienceTaggedPosts", List, Permission },
    { 1152, "EWhoCanSeeTagSuggestions", List, Permission },
    { 1154, "FReviewOthersTagsBeforeAppear", Box },
};

constexpr PageControl kFacebookApps[] = {
    { 1012, "FBio", Box },
    { 1013, "FBirthday", Box },
    { 1014, "FFamily", Box },
    { 1015, "FInterestedIn", Box },
    { 1016, "FReligious", Box },
    { 1017, "FWebsite", Box },
    { 1018, "FOnline", Box },
    { 1019, "FStatus", Box },
    { 1020, "FPhotos", Box },
    { 1021, "FVideos", Box },
    { 1022, "FLinks", Box },
    { 1023, "FNotes", Box },
    { 1024, "FHometown", Box },
    { 1025, "FCity", Box },
    { 1026, "FWork", Box },
    { 1027, "FInterests", Box },
    { 1028, "FActivity", Box },
    { 1029, "FInstantPersonalization", Box },
    { 1150, "EOldVersionsForMobile", List, Permission },
};

// Only the defaults and the remove-all box are rows here. The app rows themselves come from the
// settings' app entries through CAppsListModel.
constexpr PageControl kFacebookAppList[] = {
    { 1065, "EDefWhoCanSeeApps", List, Permission },
    { 1066, "FDefRemoveNonrequired", Box },
    { 1031, "FRemoveAllNonrequired", Box },
};

constexpr PageControl kFacebookPersonalInfo[] = {
    { 1040, "EAbout", List, Permission },
    { 1041, "EBirthDate", List, Permission },
    { 1042, "EBirthYear", List, Permission },
    { 1055, "EFamily", List, Permission },
    { 1155, "EQuotations", List, Permission },
    { 1039, "ELanguage", List, Permission },
    { 1037, "EReligion", List, Permission },
    { 1156, "EPolitical", List, Permission },
    { 1054, "ERelationship", List, Permission },
    { 1038, "EInterestedIn", List, Permission },
    { 1059, "EEmployer", List, Permission },
    { 1060, "EUniversity", List, Permission },
    { 1061, "ESchool", List, Permission },
    { 1062, "ESkills", List, Permission },
    { 1034, "ECity", List, Permission },
    { 1035, "EHometown", List, Permission },
    { 1044, "EMoved", List, Permission },
    { 1043, "EEmails", List, Permission },
    { 1049, "EPhones", List, Permission },
    { 1051, "EIM", List, Permission },
    { 1052, "EAddress", List, Permission },
    { 1053, "EWebsite", List, Permission },
    { 1036, "FShowMySex", Box },
};

constexpr PageControl kFacebookProductivity[] = {
    { 1182, "EWhoCanSeeThirdPartyAds", List, Permission },
    { 1183, "EPairSocialActionsWithAdsFor", List, Permission },
    { 1272, "FAutoplayVideos", Box },
    { 1273, "FClearSearches", Box },
};

// LinkedIn

constexpr PageControl kLinkedInPrivacy[] = {
    { 1170, "FActivityBroadcast", Box },
    { 1171, "EWhoCanSeeActivityFeed", List, NetworkPermission },
    { 1172, "EWhatOthersSee", List, ComboKind::NetworkVisibility },
    { 1173, "EWhoCanSeeConnections", List, NetworkPermission },
    { 1174, "EWhoCanSeePhoto", List, NetworkPermission },
    { 1175, "FDisplayViewersBox", Box },
    { 1033, "FSecureBrowsing", Box },
};

constexpr PageControl kLinkedInCommunications[] = {
    { 1181, "FPartnerInMailMarketing", Box },
    { 1171, "FPartnerInMailHiring", Box },
    { 1173, "EMessageTypes", List, ComboKind::MessageTypes },
    { 1193, "FCareer", Box },
    { 1194, "FExpertise", Box },
    { 1195, "FConsulting", Box },
    { 1196, "FBusiness", Box },
    { 1197, "FVentures", Box },
    { 1198, "FPersonal", Box },
    { 1199, "FJob", Box },
    { 1200, "FRequests", Box },
    { 1172, "EWhoCanSendInvitations", List, ComboKind::InvitationsPermission },
};

// Twitter

constexpr PageControl kTwitterPrivacy[] = {
    { 1180, "FProtectTweets", Box },
    { 1176, "FAddLocation", Box },
    { 1177, "FLetOthersFindMe", Box },
    { 1178, "FTailorTwitter", Box },
    { 1179, "FTailorAdds", Box },
};

// Google+

constexpr PageControl kGooglePrivacy[] = {
    { 1205, "EWhoCanSendYouNotifications", List, GooglePermission },
    { 1206, "EWhoCanCommentYourPosts", List, GooglePermission },
    { 1262, "EHangoutCircles", List, Hangout },
    { 1212, "EHangoutEveryoneElse", List, Hangout },
    { 1213, "FGetNotifiedHangoutRequest", Box },
};

// One notification row: its "Email" box, then its "Phone" box.
constexpr PageControl kGoogleNotifications1[] = {
    { 1207, "FEmailMentionsYouInPost", Box },
    { 1216, "FPhoneMentionsYouInPost", Box },
    { 1208, "FEmailSharesPostWithYou", Box },
    { 1217, "FPhoneSharesPostWithYou", Box },
    { 1209, "FEmailSharesPostFromYourCircle", Box },
    { 1220, "FPhoneSharesPostFromYourCircle", Box },
    { 1210, "FEmailCommentsYourPost", Box },
    { 1227, "FPhoneCommentsYourPost", Box },
    { 1211, "FEmailCommentsPostYouCommented", Box },
    { 1228, "FPhoneCommentsPostYouCommented", Box },
    { 1212, "FEmailSharesYourContent", Box },
    { 1229, "FPhoneSharesYourContent", Box },
    { 1213, "FEmailAddsYouToCircle", Box },
    { 1230, "FPhoneAddsYouToCircle", Box },
    { 1214, "FEmailSuggestsTotAddToYorCircles", Box },
    { 1231, "FPhoneSuggestsTotAddToYorCircles", Box },
    { 1215, "FEmailMyContactJoinsGplus", Box },
    { 1232, "FPhoneMyContactJoinsGplus", Box },
    { 1222, "FEmailTagsYouInPhoto", Box },
    { 1233, "FPhoneTagsYouInPhoto", Box },
    { 1223, "FEmailTagsYourPhoto", Box },
    { 1234, "FPhoneTagsYourPhoto", Box },
    { 1224, "FEmailSuggestsProfilePhoto", Box },
    { 1235, "FPhoneSuggestsProfilePhoto", Box },
    { 1226, "FEmailCommentsPhotoYouTaged", Box },
    { 1237, "FPhoneCommentsPhotoYouTaged", Box },
    { 1225, "FEmailSharesPhotoWithYou", Box },
    { 1236, "FPhoneSharesPhotoWithYou", Box },
};

// Like the first notifications page, each Email row is directly followed by its Phone row, and the
// two share the name NotificationRowName derives.
constexpr PageControl kGoogleNotifications2[] = {
    { 1230, "FEmailInvitesYouToVideo", Box },
    { 1237, "FPhoneInvitesYouToVideo", Box },
    { 1231, "FEmailStartsHangoutWithYou", Box },
    { 1238, "FPhoneStartsHangoutWithYou", Box },
    { 1232, "FEmailInvitesYouToEvent", Box },
    { 1239, "FPhoneInvitesYouToEvent", Box },
    { 1233, "FEmailRemindsAboutEvent", Box },
    { 1240, "FPhoneRemindsAboutEvent", Box },
    { 1234, "FEmailTakesActionOnYourEvent", Box },
    { 1241, "FPhoneTakesActionOnYourEvent", Box },
    { 1209, "FEmailInvitesYouToManagePages", Box },
    { 1210, "FPhoneInvitesYouToManagePages", Box },
    { 1235, "FEmailInvitesYouToCommunity", Box },
    { 1242, "FPhoneInvitesYouToCommunity", Box },
    { 1236, "FEmailSharesWithYourCommunity", Box },
    { 1243, "FPhoneSharesWithYourCommunity", Box },
};

constexpr PageControl kGoogleGeneral[] = {
    { 1238, "FShareEndorsements", Box },
    { 1241, "FSubscriptFriends", Box },
    { 1240, "FSubscriptOutside", Box },
    { 1245, "FChangePresentation", Box },
    { 1247, "FAddHashtags", Box },
    { 1249, "FLocationSharing", Box },
};

constexpr PageControl kGoogleProfile[] = {
    { 1255, "FShowCommuntiesPosts", Box },
    { 1254, "FShowInSearchResults", Box },
    { 1256, "FAllowSendMessageFromProfile", Box },
    { 1257, "EWhoCanSendMessageFromProfile", List, GooglePermission },
    { 1020, "FShowProfileTabsPhotos", Box },
    { 1021, "FShowProfileTabsVideos", Box },
    { 1252, "FShowProfileTabsPlusOne", Box },
    { 1253, "FShowProfileTabsReviews", Box },
};

constexpr PageControl kGooglePhotos[] = {
    { 1259, "FShowPhotosGeoLocation", Box },
    { 1260, "FAllowDownloadPhotos", Box },
    { 1261, "FFindMyFaceOnPhotos", Box },
    { 1264, "FAutoApproveTags", Box },
    { 1263, "FShowDrivePhotos", Box },
    { 1267, "FAutoAwesomePhotos", Box },
};

constexpr PageLayout Groups = PageLayout::Groups;

// Order within a network is the order NetworkPageSpecs returns and CreateNetworkPages builds.
// Network and caption are UTF-16 literals read through Text.
const PageSpec kPages[] = {
    { u"Facebook", u"Privacy", "CPrivacyPropertyPage", 178, 179, Groups, kFacebookPrivacy },
    { u"Facebook", u"Tagging", "CTaggingPropertyPage", 180, 181, Groups, kFacebookTagging },
    { u"Facebook", u"Apps", "CAppsPropertyPage", 108, 182, Groups, kFacebookApps },
    { u"Facebook", u"App List", "CAppListPropertyPage", 136, 184, PageLayout::AppList, kFacebookAppList },
    { u"Facebook", u"Personal Info", "CPersonalInfoPropertyPage", 109, 183, Groups, kFacebookPersonalInfo },
    { u"Facebook", u"Productivity", "CAdsPropertyPage", 223, 224, Groups, kFacebookProductivity },
    { u"LinkedIn", u"Privacy", "CLinkedInPrivacyPropertyPage", 185, 186, Groups, kLinkedInPrivacy },
    { u"LinkedIn", u"Communications", "CLinkedInCommunicationPropertyPage", 219, 225, Groups, kLinkedInCommunications },
    { u"Twitter", u"Privacy", "CTwitterPrivacyPropertyPage", 217, 218, Groups, kTwitterPrivacy },
    { u"Google+", u"Privacy", "CGooglePrivacyPropertyPage", 228, 229, Groups, kGooglePrivacy },
    { u"Google+", u"Notifications (1)", "CGoogleNotificationsPropertyPage", 241, 243, PageLayout::NotificationRows,
        kGoogleNotifications1 },
    { u"Google+", u"Notifications (2)", "CGoogleNotificationsPropertyPage2", 242, 244, PageLayout::NotificationRows,
        kGoogleNotifications2 },
    { u"Google+", u"General", "CGoogleGeneralPropertyPage", 236, 235, Groups, kGoogleGeneral },
    { u"Google+", u"Profile", "CGoogleProfilePropertyPage", 238, 237, Groups, kGoogleProfile },
    { u"Google+", u"Photos", "CGooglePhotosPropertyPage", 239, 240, Groups, kGooglePhotos },
};

// fromUtf16 with no length reads up to the terminating null, which each u"" literal here has.
QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Matching is exact and case-sensitive. An unknown network gives an empty vector, so no table
// pages are created for it.
std::vector<const PageSpec*> NetworkPageSpecs(const QString& network)
{
    std::vector<const PageSpec*> pages;
    for (const PageSpec& page : kPages) {
        if (Text(page.network) == network)
            pages.push_back(&page);
    }
    return pages;
}

const Reports::LabelEntry* FindCatalogueEntry(const PageSpec& page, const char* property)
{
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        // A linear scan in which the first match wins. The catalogue's page text must equal the
        // caption exactly, e.g. "Notifications (1)", and property must be non-null for strcmp. The
        // result is null when nothing matches.
        if (std::strcmp(entry.property, property) == 0 && Text(entry.network) == Text(page.network)
            && Text(entry.page) == Text(page.caption))
            return &entry;
    }
    return nullptr;
}

QString PageNetwork(const PageSpec& page)
{
    return Text(page.network);
}

QString PageCaption(const PageSpec& page)
{
    return Text(page.caption);
}

QString NotificationRowName(const char* property)
{
    const QString name = QString::fromLatin1(property);
    for (const QLatin1String prefix : { QLatin1String("FEmail"), QLatin1String("FPhone") }) {
        // "FPhoneTagsYourPhoto" gives "TagsYourPhoto", the same as its Email pair. A bare "FEmail"
        // or a name with neither prefix, such as "FShowMySex", gives an empty string.
        if (name.startsWith(prefix) && name.size() > prefix.size())
            return name.mid(prefix.size());
    }
    return {};
}

} // namespace Settings
