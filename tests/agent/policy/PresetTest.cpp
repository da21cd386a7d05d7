#include "agent/policy/PolicyDocument.h"
#include "agent/policy/PresetLevels.h"
#include "agent/policy/Settings.h"
#include "agent/resources/AgentResources.h"

#include <gtest/gtest.h>

#include <QSet>

#include <array>
#include <vector>

using namespace Settings;

namespace {

struct Preset {
    int id;
    const char* network;
};

const Preset kPresets[] = {
    { 158, "Facebook" },
    { 159, "Facebook" },
    { 160, "Facebook" },
    { 161, "Facebook" },
    { 214, "LinkedIn" },
    { 215, "LinkedIn" },
    { 218, "Twitter" },
    { 219, "Twitter" },
    { 220, "Google+" },
    { 221, "Google+" },
    { 222, "Google+" },
    { 223, "Google+" },
};

} // namespace

TEST(Presets, EveryPresetHoldsEachElementOfItsNetworkOnceWithARecognisedValue)
{
    for (const Preset& preset : kPresets) {
        SCOPED_TRACE(preset.id);
        QByteArray bytes;
        ASSERT_TRUE(AgentResources::Load(AgentResources::PolicyPresetPath(preset.id), &bytes));
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>"));
        pugi::xml_document document;
        ASSERT_TRUE(ParsePolicyDocument(QString::fromUtf8(bytes), &document));
        const pugi::xml_node policy = document.child("Policy");
        EXPECT_EQ(std::distance(policy.children().begin(), policy.children().end()), 1) << "only General";

        const auto settings = CreateSiteSettings(QString::fromLatin1(preset.network));
        QSet<QString> seen;
        for (pugi::xml_node element : policy.child("General").children()) {
            const QString name = QString::fromUtf8(element.name());
            EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " twice";
            seen.insert(name);
            if (name == QLatin1String("FAddPages") && QLatin1String(preset.network) == QLatin1String("Google+"))
                continue; // carried by the Google+ presets, read by no property
            IProperty* property = settings->Find(name);
            ASSERT_NE(property, nullptr) << name.toStdString() << " is no property";
            ASSERT_TRUE(property->LoadPolicy(document, QStringLiteral("General"), name));
            EXPECT_TRUE(property->IsDefined()) << name.toStdString();
            // The value formats back to the same text, so the parser recognised it.
            EXPECT_EQ(property->PolicyText().toLower(), QString::fromUtf8(element.child_value()).toLower())
                << name.toStdString();
        }
        for (const auto& [name, property] : settings->Properties())
            EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " missing";
        const bool google = QLatin1String(preset.network) == QLatin1String("Google+");
        EXPECT_EQ(seen.size(), static_cast<qsizetype>(settings->Properties().size()) + (google ? 1 : 0));
    }
}

namespace {

// The Google+ levels as rows of one pattern each: the element's text at the levels 220, 221,
// 222 and 223, and every element with that pattern.
struct LevelPattern {
    std::array<const char*, 4> texts;
    std::vector<const char*> elements;
};

const LevelPattern kGooglePatterns[] = {
    { { "Only You", "Your Circles", "Extended Circles", "Anyone" },
        { "EWhoCanSendYouNotifications", "EWhoCanCommentYourPosts", "EWhoCanSendMessageFromProfile" } },
    { { "Send Request", "Send Request", "Send Request", "Hangout With You" },
        { "EHangoutCircles", "EHangoutEveryoneElse" } },
    { { "Yes", "Yes", "Yes", "Yes" }, { "FGetNotifiedHangoutRequest" } },
    { { "No", "No", "Yes", "Yes" },
        { "FEmailMentionsYouInPost", "FEmailSharesPostWithYou", "FEmailSharesPostFromYourCircle",
            "FEmailCommentsYourPost", "FEmailCommentsPostYouCommented", "FEmailSharesYourContent",
            "FEmailAddsYouToCircle", "FEmailSuggestsTotAddToYorCircles", "FEmailMyContactJoinsGplus",
            "FEmailTagsYouInPhoto", "FEmailTagsYourPhoto", "FEmailStartsHangoutWithYou", "FEmailTakesActionOnYourEvent",
            "FPhoneMentionsYouInPost", "FPhoneSharesPostWithYou", "FPhoneSharesPostFromYourCircle",
            "FPhoneCommentsYourPost", "FPhoneCommentsPostYouCommented", "FPhoneSharesYourContent",
            "FPhoneAddsYouToCircle", "FPhoneSuggestsTotAddToYorCircles", "FPhoneMyContactJoinsGplus",
            "FPhoneTagsYouInPhoto", "FPhoneTagsYourPhoto", "FPhoneStartsHangoutWithYou", "FPhoneTakesActionOnYourEvent",
            "FShareEndorsements", "FSubscriptFriends", "FSubscriptOutside", "FAddPages", "FChangePresentation",
            "FAddHashtags", "FLocationSharing", "FShowCommuntiesPosts", "FShowInSearchResults",
            "FShowProfileTabsPhotos", "FShowProfileTabsPlusOne", "FShowPhotosGeoLocation", "FAllowDownloadPhotos",
            "FFindMyFaceOnPhotos", "FAutoApproveTags" } },
    { { "No", "No", "No", "Yes" },
        { "FEmailSuggestsProfilePhoto", "FEmailSharesPhotoWithYou", "FEmailCommentsPhotoYouTaged",
            "FEmailInvitesYouToVideo", "FEmailInvitesYouToEvent", "FEmailRemindsAboutEvent",
            "FEmailInvitesYouToManagePages", "FEmailInvitesYouToCommunity", "FEmailSharesWithYourCommunity",
            "FPhoneSuggestsProfilePhoto", "FPhoneSharesPhotoWithYou", "FPhoneCommentsPhotoYouTaged",
            "FPhoneInvitesYouToVideo", "FPhoneInvitesYouToEvent", "FPhoneRemindsAboutEvent",
            "FPhoneInvitesYouToManagePages", "FPhoneInvitesYouToCommunity", "FPhoneSharesWithYourCommunity",
            "FShowProfileTabsVideos", "FShowProfileTabsReviews", "FShowDrivePhotos", "FAutoAwesomePhotos" } },
    { { "No", "Yes", "Yes", "Yes" }, { "FAllowSendMessageFromProfile" } },
};

} // namespace

TEST(Presets, EveryGooglePlusPropertyHasItsValueAtEveryLevel)
{
    // Each of the network's properties has exactly one row; "FAddPages" is carried by the
    // presets and read by no property.
    CGoogleSettings google;
    QSet<QString> rowed;
    for (const LevelPattern& pattern : kGooglePatterns) {
        for (const char* element : pattern.elements) {
            EXPECT_FALSE(rowed.contains(QLatin1String(element))) << element << " in two rows";
            rowed.insert(QLatin1String(element));
        }
    }
    EXPECT_EQ(rowed.size(), 70);
    for (const auto& [name, property] : google.Properties())
        EXPECT_TRUE(rowed.contains(name)) << name.toStdString() << " has no row";
    EXPECT_EQ(google.Properties().size(), 69u);

    const auto levels = PolicyLevels(QStringLiteral("Google+"));
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const int presetId = levels[level].presetId;
        SCOPED_TRACE(presetId);
        ASSERT_EQ(presetId, 220 + int(level));
        CSettings settings;
        settings.m_orgName = QStringLiteral("Google+");
        ASSERT_TRUE(settings.LoadPreset(presetId));
        QByteArray bytes;
        ASSERT_TRUE(AgentResources::Load(AgentResources::PolicyPresetPath(presetId), &bytes));
        for (const LevelPattern& pattern : kGooglePatterns) {
            const QString text = QString::fromLatin1(pattern.texts[level]);
            for (const char* element : pattern.elements) {
                const QString name = QString::fromLatin1(element);
                if (const IProperty* property = settings.m_google.Find(name)) {
                    EXPECT_EQ(property->PolicyText(), text) << element;
                } else {
                    EXPECT_TRUE(bytes.contains(QStringLiteral("<%1>%2</%1>").arg(name, text).toLatin1())) << element;
                }
            }
        }
        // The level is itself and none of the others.
        for (const auto& other : levels)
            EXPECT_EQ(settings.IsPreset(other.presetId), other.presetId == presetId) << other.presetId;
    }
}

TEST(Presets, LoadPresetAppliesPolicyValuesOnly)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    settings.m_facebook.m_EAbout.m_stored = FacebookOnlyMe;
    ASSERT_TRUE(settings.LoadPreset(158));
    EXPECT_EQ(settings.m_facebook.m_EAbout.m_policy, FacebookFriendsOfFriends);
    EXPECT_EQ(settings.m_facebook.m_EAbout.m_stored, FacebookOnlyMe);
    EXPECT_EQ(settings.m_facebook.m_EWhoCanSeeTagSuggestions.m_policy, FacebookOnlyMe);
    EXPECT_EQ(settings.m_facebook.m_FLimitAudience.m_policy, 1);
    EXPECT_FALSE(settings.LoadPreset(999));

    settings.m_orgName = QStringLiteral("LinkedIn");
    ASSERT_TRUE(settings.LoadPreset(215));
    EXPECT_EQ(settings.m_linkedIn.m_EWhoCanSendInvitations.m_policy, InvitationsKnowEmailOrImported);
    EXPECT_EQ(settings.m_linkedIn.m_EWhatOthersSee.m_policy, VisibilityIndustryTitle);
    settings.m_orgName = QStringLiteral("Google+");
    ASSERT_TRUE(settings.LoadPreset(223));
    EXPECT_EQ(settings.m_google.m_EHangoutCircles.m_policy, HangoutWithYou);
    EXPECT_EQ(settings.m_google.m_FAutoAwesomePhotos.m_policy, 1);
}

TEST(Presets, IsPresetAfterAPresetAndAfterAChange)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    ASSERT_TRUE(settings.LoadPreset(158));
    EXPECT_TRUE(settings.IsPreset(158));
    EXPECT_FALSE(settings.IsPreset(159));

    settings.m_facebook.m_EAbout.SetValue(FacebookUndefined); // undefined does not break the match
    EXPECT_TRUE(settings.IsPreset(158));
    settings.m_facebook.m_EAbout.SetValue(FacebookPublic);
    EXPECT_FALSE(settings.IsPreset(158));

    settings.m_orgName = QStringLiteral("Twitter");
    ASSERT_TRUE(settings.LoadPreset(218));
    EXPECT_TRUE(settings.IsPreset(218));
    EXPECT_FALSE(settings.IsPreset(219));
    EXPECT_FALSE(settings.IsPreset(158)); // another network's preset has none of these names
    EXPECT_FALSE(settings.IsPreset(12345));
}
