// Every audience label the simulated site can show, in every interface language it offers,
// reads as its audience through the agent's own translation table and parser: a label the
// table does not know would make a review report a setting as unknown and an update skip it.

#include "agent/engine/PrivacySelector.h"

#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/Translation.h"

#include "sandbox/Audience.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(SiteLabels, EveryLabelOfEveryLanguageReadsAsItsAudience)
{
    ASSERT_TRUE(Settings::LoadTranslationTable());
    const std::map<QString, int> audienceOfKey = {
        { "public", Settings::FacebookPublic },
        { "everyone", Settings::FacebookPublic },
        { "friends_of_friends", Settings::FacebookFriendsOfFriends },
        { "friends", Settings::FacebookFriends },
        { "close_friends", Settings::FacebookCloseFriends },
        { "only_me", Settings::FacebookOnlyMe },
        { "no_one", Settings::FacebookOnlyMe },
        { "custom", Settings::FacebookCustom },
    };
    ASSERT_EQ(audienceOfKey.size(), std::size_t(Sandbox::audienceKeys().size()));
    for (const QString& language : Sandbox::interfaceLanguages()) {
        for (const QString& key : Sandbox::audienceKeys()) {
            const QString label = Sandbox::audienceLabel(language, key);
            SCOPED_TRACE((language + QStringLiteral(": ") + key + QStringLiteral(" \"") + label + QStringLiteral("\""))
                             .toStdString());
            ASSERT_TRUE(audienceOfKey.count(key));
            EXPECT_EQ(Mshtml::AudienceLabelValue(label), audienceOfKey.at(key));
        }
    }
}

} // namespace
