#include "agent/policy/PolicyDocument.h"
#include "agent/policy/Settings.h"
#include "agent/resources/AgentResources.h"

#include <gtest/gtest.h>

#include <QSet>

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
