// Twitter without a browser: the action table as the agent registers it (queue order, --only
// names, the login's need of its user, each action's name, clone and properties).

#include "agent/app/AgentActions.h"

#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/WebAction.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::Network;

class TwitterLogic : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment env;
};

// The queues, the --only names and the login come from Twitter's one table; the privacy action
// names the five settings in the order of the page's boxes, and clones into its own class.
TEST_F(TwitterLogic, TheTableGivesTheQueuesTheOnlyNamesAndTheActions)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);

    for (const bool review : { true, false }) {
        const Engine::CQueueOrder settingsQueue = registry.SettingsQueue(Network::Twitter, review);
        EXPECT_TRUE(settingsQueue.fromTable);
        EXPECT_EQ(settingsQueue.names, QStringList { QStringLiteral("Twitter::CTwitterPrivacy") });
        const Engine::CQueueOrder loginQueue = registry.LoginQueue(Network::Twitter, review);
        EXPECT_TRUE(loginQueue.fromTable);
        EXPECT_EQ(loginQueue.names, QStringList { QStringLiteral("Twitter::CTwitterLogin") });
    }
    EXPECT_EQ(App::SettingsActionLogNames(QStringLiteral("Twitter")), QStringList { QStringLiteral("TwitterPrivacy") });
    EXPECT_EQ(App::LoginActionLogNames(QStringLiteral("Twitter")), QStringList { QStringLiteral("TwitterLogin") });

    // The login needs its user; the settings phase gives none. Its clone carries the account.
    CUser user;
    user.m_orgName = QStringLiteral("Twitter");
    user.m_id = QStringLiteral("783214");
    user.m_email = QStringLiteral("tessa@example.com");
    EXPECT_FALSE(registry.Create(QStringLiteral("Twitter::CTwitterLogin"), {}));
    const std::unique_ptr<CWebAction> login = registry.Create(QStringLiteral("Twitter::CTwitterLogin"), { &user });
    ASSERT_TRUE(login);
    EXPECT_EQ(login->GetName(), QStringLiteral("CTwitterLogin"));
    EXPECT_EQ(login->m_optional, 0);
    const std::unique_ptr<CWebAction> loginClone(login->Clone());
    const auto* clonedUser = dynamic_cast<const CUser*>(loginClone.get());
    ASSERT_NE(clonedUser, nullptr);
    EXPECT_EQ(clonedUser->m_id, user.m_id);
    EXPECT_EQ(clonedUser->m_email, user.m_email);

    const std::unique_ptr<CWebAction> privacy = registry.Create(QStringLiteral("Twitter::CTwitterPrivacy"), {});
    ASSERT_TRUE(privacy);
    EXPECT_EQ(privacy->GetName(), QStringLiteral("CTwitterPrivacy"));
    const std::unique_ptr<CWebAction> clone(privacy->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetName(), QStringLiteral("CTwitterPrivacy"));
    const std::vector<Settings::IProperty*> expected { &settings.m_twitter.m_FProtectTweets,
        &settings.m_twitter.m_FAddLocation, &settings.m_twitter.m_FLetOthersFindMe,
        &settings.m_twitter.m_FTailorTwitter, &settings.m_twitter.m_FTailorAdds };
    EXPECT_EQ(privacy->m_properties, expected);
}

} // namespace
