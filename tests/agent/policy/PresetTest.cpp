/*
 * Checks the built-in policy presets against the settings model, from the raw preset files up to
 * CSettings. The first test walks each preset's General elements, requiring each name once, each
 * name to be a property of its network, and each text to parse and format back to itself. A
 * per-network level table then gives the text every element must hold at every level, in the slot
 * order PolicyLevels reports, and checks both the file bytes and the loaded properties. The last
 * two tests pin down that LoadPreset touches only the wanted values and that IsPreset matches only
 * the loaded preset until a defined value changes.
 */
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

// One built-in preset: the id goes to AgentResources::PolicyPresetPath and LoadPreset, and the
// network name goes to CreateSiteSettings and m_orgName.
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

// A plain loop over the table rather than a parameterised suite, so an ASSERT failure in one
// preset stops the checks of every later preset.
TEST(Presets, EveryPresetHoldsEachElementOfItsNetworkOnceWithARecognisedValue)
{
    for (const Preset& preset : kPresets) {
        SCOPED_TRACE(preset.id);
        QByteArray bytes;
        ASSERT_TRUE(AgentResources::Load(AgentResources::PolicyPresetPath(preset.id), &bytes));
        // The exact declaration, byte for byte, with nothing before it.
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>"));
        pugi::xml_document document;
        ASSERT_TRUE(ParsePolicyDocument(QString::fromUtf8(bytes), &document));
        const pugi::xml_node policy = document.child("Policy");
        // Counts only the children of Policy, not their names; a lone element with another name
        // leaves the General loop empty, and the missing-property check below then fails instead.
        EXPECT_EQ(std::distance(policy.children().begin(), policy.children().end()), 1) << "only General";

        const auto settings = CreateSiteSettings(QString::fromLatin1(preset.network));
        QSet<QString> seen;
        for (pugi::xml_node element : policy.child("General").children()) {
            const QString name = QString::fromUtf8(element.name());
            // The duplicate check runs before the FAddPages skip, so even that element may appear
            // only once.
            EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " twice";
            seen.insert(name);
            // The skip holds only for Google+; on any other network FAddPages must still be a
            // property, or the ASSERT below fails.
            if (name == QLatin1String("FAddPages") && QLatin1String(preset.network) == QLatin1String("Google+"))
                continue; // carried by the Google+ presets, read by no property
            IProperty* property = settings->Find(name);
            ASSERT_NE(property, nullptr) << name.toStdString() << " is no property";
            // LoadPolicy reads the element's text into the property's wanted value; a recognised
            // text must also leave the property defined.
            ASSERT_TRUE(property->LoadPolicy(document, QStringLiteral("General"), name));
            EXPECT_TRUE(property->IsDefined()) << name.toStdString();
            // The value formats back to the same text, so the parser recognised it.
            EXPECT_EQ(property->PolicyText().toLower(), QString::fromUtf8(element.child_value()).toLower())
                << name.toStdString();
        }
        // The reverse direction: every property of the network must be named somewhere in the
        // file.
        for (const auto& [name, property] : settings->Properties())
            EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " missing";
        const bool google = QLatin1String(preset.network) == QLatin1String("Google+");
        // With the 69 properties the level table gives Google+, a Google+ preset must hold exactly
        // 70 elements, the extra one being FAddPages.
        EXPECT_EQ(seen.size(), static_cast<qsizetype>(settings->Properties().size()) + (google ? 1 : 0));
    }
}

namespace {

// A network's levels as rows of one pattern each: the element's text at each of the network's
// levels (slot order of the levels that have a preset), and every element with that pattern.
struct LevelPattern {
    // One text per level, indexed in the order of the owning table's presetIds.
    std::vector<const char*> texts;
    std::vector<const char*> elements;
};

// One network's expected presets: the preset ids in slot order, the network's property count, and
// every element grouped by the texts it takes across the levels.
struct NetworkLevels {
    const char* network;
    std::vector<int> presetIds; // slot order
    std::size_t properties;
    std::vector<LevelPattern> patterns;
};

// Covers Google+, LinkedIn and Twitter; the Facebook presets are checked only by the first test.
// LinkedIn and Twitter list their ids high to low, so level 0 of LinkedIn is preset 215.
const NetworkLevels kNetworkLevels[] = {
    { "Google+", { 220, 221, 222, 223 }, 69,
        {
            { { "Only You", "Your Circles", "Extended Circles", "Anyone" },
                { "EWhoCanSendYouNotifications", "EWhoCanCommentYourPosts", "EWhoCanSendMessageFromProfile" } },
            { { "Send Request", "Send Request", "Send Request", "Hangout With You" },
                { "EHangoutCircles", "EHangoutEveryoneElse" } },
            { { "Yes", "Yes", "Yes", "Yes" }, { "FGetNotifiedHangoutRequest" } },
            { { "No", "No", "Yes", "Yes" },
                { "FEmailMentionsYouInPost", "FEmailSharesPostWithYou", "FEmailSharesPostFromYourCircle",
                    "FEmailCommentsYourPost", "FEmailCommentsPostYouCommented", "FEmailSharesYourContent",
                    "FEmailAddsYouToCircle", "FEmailSuggestsTotAddToYorCircles", "FEmailMyContactJoinsGplus",
                    "FEmailTagsYouInPhoto", "FEmailTagsYourPhoto", "FEmailStartsHangoutWithYou",
                    "FEmailTakesActionOnYourEvent", "FPhoneMentionsYouInPost", "FPhoneSharesPostWithYou",
                    "FPhoneSharesPostFromYourCircle", "FPhoneCommentsYourPost", "FPhoneCommentsPostYouCommented",
                    "FPhoneSharesYourContent", "FPhoneAddsYouToCircle", "FPhoneSuggestsTotAddToYorCircles",
                    "FPhoneMyContactJoinsGplus", "FPhoneTagsYouInPhoto", "FPhoneTagsYourPhoto",
                    "FPhoneStartsHangoutWithYou", "FPhoneTakesActionOnYourEvent", "FShareEndorsements",
                    "FSubscriptFriends", "FSubscriptOutside", "FAddPages", "FChangePresentation", "FAddHashtags",
                    "FLocationSharing", "FShowCommuntiesPosts", "FShowInSearchResults", "FShowProfileTabsPhotos",
                    "FShowProfileTabsPlusOne", "FShowPhotosGeoLocation", "FAllowDownloadPhotos", "FFindMyFaceOnPhotos",
                    "FAutoApproveTags" } },
            { { "No", "No", "No", "Yes" },
                { "FEmailSuggestsProfilePhoto", "FEmailSharesPhotoWithYou", "FEmailCommentsPhotoYouTaged",
                    "FEmailInvitesYouToVideo", "FEmailInvitesYouToEvent", "FEmailRemindsAboutEvent",
                    "FEmailInvitesYouToManagePages", "FEmailInvitesYouToCommunity", "FEmailSharesWithYourCommunity",
                    "FPhoneSuggestsProfilePhoto", "FPhoneSharesPhotoWithYou", "FPhoneCommentsPhotoYouTaged",
                    "FPhoneInvitesYouToVideo", "FPhoneInvitesYouToEvent", "FPhoneRemindsAboutEvent",
                    "FPhoneInvitesYouToManagePages", "FPhoneInvitesYouToCommunity", "FPhoneSharesWithYourCommunity",
                    "FShowProfileTabsVideos", "FShowProfileTabsReviews", "FShowDrivePhotos", "FAutoAwesomePhotos" } },
            { { "No", "Yes", "Yes", "Yes" }, { "FAllowSendMessageFromProfile" } },
        } },
    { "LinkedIn", { 215, 214 }, 19,
        {
            { { "Industry and Title", "Name and Headline" }, { "EWhatOthersSee" } },
            { { "Your Connections", "Your Network" }, { "EWhoCanSeeActivityFeed" } },
            { { "Your Connections", "Your Connections" }, { "EWhoCanSeeConnections" } },
            { { "Your Connections", "Everyone" }, { "EWhoCanSeePhoto" } },
            { { "Know Email Or Imported", "Everyone" }, { "EWhoCanSendInvitations" } },
            { { "No", "Yes" },
                { "FActivityBroadcast", "FCareer", "FExpertise", "FConsulting", "FBusiness", "FVentures", "FPersonal",
                    "FJob", "FRequests" } },
            { { "Yes", "Yes" }, { "FDisplayViewersBox", "FSecureBrowsing" } },
            { { "No", "No" }, { "FPartnerInMailHiring", "FPartnerInMailMarketing" } },
            { { "Introductions and InMail", "Introductions and InMail" }, { "EMessageTypes" } },
        } },
    { "Twitter", { 219, 218 }, 5,
        {
            { { "Yes", "No" }, { "FProtectTweets" } },
            { { "No", "No" }, { "FAddLocation", "FTailorAdds" } },
            { { "Yes", "Yes" }, { "FLetOthersFindMe", "FTailorTwitter" } },
        } },
};

} // namespace

TEST(Presets, EveryPropertyHasItsValueAtEveryLevelOfItsNetwork)
{
    for (const NetworkLevels& table : kNetworkLevels) {
        const QString network = QString::fromLatin1(table.network);
        SCOPED_TRACE(table.network);
        // Each of the network's properties has exactly one row; "FAddPages" is carried by the
        // Google+ presets and read by no property.
        const auto site = CreateSiteSettings(network);
        // Each element name is inserted once across all patterns, so a name listed in two patterns
        // is reported.
        QSet<QString> rowed;
        for (const LevelPattern& pattern : table.patterns) {
            // A pattern shorter than presetIds would be read past its end in the level loop below.
            EXPECT_EQ(pattern.texts.size(), table.presetIds.size());
            for (const char* element : pattern.elements) {
                EXPECT_FALSE(rowed.contains(QLatin1String(element))) << element << " in two rows";
                rowed.insert(QLatin1String(element));
            }
        }
        for (const auto& [name, property] : site->Properties())
            EXPECT_TRUE(rowed.contains(name)) << name.toStdString() << " has no row";
        EXPECT_EQ(site->Properties().size(), table.properties);
        // Google+ rows hold FAddPages on top of its 69 properties, so 70 names are expected there.
        EXPECT_EQ(std::size_t(rowed.size()), table.properties + (network == QLatin1String("Google+") ? 1 : 0));

        // The network's levels are these presets, in this order.
        std::vector<int> presetIds;
        // Slots whose presetId is 0 have no preset and are left out, so the remaining ids line up
        // with the texts.
        for (const auto& level : PolicyLevels(network)) {
            if (level.presetId != 0)
                presetIds.push_back(level.presetId);
        }
        // An ASSERT, because the level loop indexes pattern.texts by position in presetIds.
        ASSERT_EQ(presetIds, table.presetIds);

        for (std::size_t level = 0; level < presetIds.size(); ++level) {
            const int presetId = presetIds[level];
            SCOPED_TRACE(presetId);
            CSettings settings;
            settings.m_orgName = network;
            // Each level gets a fresh CSettings, so no value from an earlier level can remain.
            ASSERT_TRUE(settings.LoadPreset(presetId));
            QByteArray bytes;
            ASSERT_TRUE(AgentResources::Load(AgentResources::PolicyPresetPath(presetId), &bytes));
            for (const LevelPattern& pattern : table.patterns) {
                const QString text = QString::fromLatin1(pattern.texts[level]);
                for (const char* element : pattern.elements) {
                    const QString name = QString::fromLatin1(element);
                    // The preset file holds the text; the property formats it back, in its own
                    // spelling ("Know Email or Imported").
                    EXPECT_TRUE(bytes.contains(QStringLiteral("<%1>%2</%1>").arg(name, text).toLatin1())) << element;
                    // Find returns null for FAddPages, so only the file check applies to that
                    // element.
                    if (const IProperty* property = settings.CurrentSiteSettings().Find(name))
                        EXPECT_EQ(property->PolicyText().compare(text, Qt::CaseInsensitive), 0)
                            << element << ": " << property->PolicyText().toStdString();
                }
            }
            // The level is itself and none of the others.
            for (const int other : presetIds)
                EXPECT_EQ(settings.IsPreset(other), other == presetId) << other;
        }
    }
}

// LoadPreset must set m_policy from the preset and leave m_stored as it was.
TEST(Presets, LoadPresetAppliesPolicyValuesOnly)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    // A stored value set before the load, so it can be checked afterwards to be untouched.
    settings.m_facebook.m_EAbout.m_stored = FacebookOnlyMe;
    ASSERT_TRUE(settings.LoadPreset(158));
    EXPECT_EQ(settings.m_facebook.m_EAbout.m_policy, FacebookFriendsOfFriends);
    EXPECT_EQ(settings.m_facebook.m_EAbout.m_stored, FacebookOnlyMe);
    EXPECT_EQ(settings.m_facebook.m_EWhoCanSeeTagSuggestions.m_policy, FacebookOnlyMe);
    EXPECT_EQ(settings.m_facebook.m_FLimitAudience.m_policy, 1);
    // An id with no preset resource makes LoadPreset return false.
    EXPECT_FALSE(settings.LoadPreset(999));

    // The same object is reused; after m_orgName changes, LoadPreset fills the LinkedIn properties
    // instead.
    settings.m_orgName = QStringLiteral("LinkedIn");
    ASSERT_TRUE(settings.LoadPreset(215));
    // Preset 215 is LinkedIn level 0, whose table text is "Know Email Or Imported".
    EXPECT_EQ(settings.m_linkedIn.m_EWhoCanSendInvitations.m_policy, InvitationsKnowEmailOrImported);
    EXPECT_EQ(settings.m_linkedIn.m_EWhatOthersSee.m_policy, VisibilityIndustryTitle);
    settings.m_orgName = QStringLiteral("Google+");
    // Preset 223 is the last Google+ level: "Hangout With You" for EHangoutCircles and "Yes" for
    // FAutoAwesomePhotos, whose pattern is No, No, No, Yes.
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
    // A defined value other than the Friends of Friends that preset 158 gives EAbout (see above)
    // ends the match.
    settings.m_facebook.m_EAbout.SetValue(FacebookPublic);
    EXPECT_FALSE(settings.IsPreset(158));

    settings.m_orgName = QStringLiteral("Twitter");
    ASSERT_TRUE(settings.LoadPreset(218));
    EXPECT_TRUE(settings.IsPreset(218));
    EXPECT_FALSE(settings.IsPreset(219));
    EXPECT_FALSE(settings.IsPreset(158)); // another network's preset has none of these names
    // An id with no preset resource never matches.
    EXPECT_FALSE(settings.IsPreset(12345));
}
