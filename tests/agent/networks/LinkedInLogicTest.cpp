// LinkedIn without a browser: the action table as the agent registers it (queue order, --only
// names, each action's name, clone and the properties it names, in the order its page
// synchronises them) and the login's reading of the account menu's link.

#include "QtPrinters.h"

#include "agent/app/AgentActions.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/WebAction.h"
#include "agent/networks/linkedin/LinkedInLogin.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::Network;

// Turns a brace list of Latin-1 C strings into a QStringList in the same order, so expected lists
// can be written inline.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The platform registry is reset both before and after each test, so no test sees or leaves
// another's registered state; env lives as long as the fixture.
class LinkedInLogic : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment env;
};

// The queues, the --only names and the login come from LinkedIn's one table; the settings order
// is the same in both modes.
TEST_F(LinkedInLogic, TheTableGivesTheQueuesAndTheOnlyNames)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);

    // Qualified class names in the expected queue order; the same list serves both modes below.
    const QStringList order = Names({ "LinkedIn::CLinkedInActivityBroadcast",
        "LinkedIn::CLinkedInWhoCanSeeActivityFeed", "LinkedIn::CLinkedInWhoCanSeeConnections",
        "LinkedIn::CLinkedInWhatOthersSee", "LinkedIn::CLinkedInWhoCanSeePhoto",
        "LinkedIn::CLinkedInLinkedInViewersBox", "LinkedIn::CLinkedInSecurity", "LinkedIn::CLinkedInPartnersInMail",
        "LinkedIn::CLinkedInMessages", "LinkedIn::CLinkedInWhoCanSendInvitations" });
    // true is the review mode and false the update mode; both must come from the table and give
    // the same settings and login queues.
    for (const bool review : { true, false }) {
        const Engine::CQueueOrder settingsQueue = registry.SettingsQueue(Network::LinkedIn, review);
        EXPECT_TRUE(settingsQueue.fromTable);
        EXPECT_EQ(settingsQueue.names, order);
        const Engine::CQueueOrder loginQueue = registry.LoginQueue(Network::LinkedIn, review);
        EXPECT_TRUE(loginQueue.fromTable);
        EXPECT_EQ(loginQueue.names, Names({ "LinkedIn::CLinkedInLogin" }));
    }
    // Log names drop the namespace and the class prefix:
    // "LinkedIn::CLinkedInSecurity".section("::C", 1) splits into "LinkedIn" and
    // "LinkedInSecurity" and keeps the second.
    QStringList logNames;
    for (const QString& name : order)
        logNames << name.section(QStringLiteral("::C"), 1);
    EXPECT_EQ(App::SettingsActionLogNames(QStringLiteral("LinkedIn")), logNames);
    EXPECT_EQ(App::LoginActionLogNames(QStringLiteral("LinkedIn")), Names({ "LinkedInLogin" }));

    // The login is created from the registry only when it is given a user; with no arguments
    // Create returns nothing.
    CUser user;
    user.m_orgName = QStringLiteral("LinkedIn");
    EXPECT_FALSE(registry.Create(QStringLiteral("LinkedIn::CLinkedInLogin"), {})) << "the login needs its user";
    const std::unique_ptr<CWebAction> login = registry.Create(QStringLiteral("LinkedIn::CLinkedInLogin"), { &user });
    ASSERT_TRUE(login);
    EXPECT_EQ(login->GetName(), QStringLiteral("CLinkedInLogin"));
    // The login is not optional.
    EXPECT_EQ(login->m_optional, 0);
    const std::unique_ptr<CWebAction> clone(login->Clone());
    EXPECT_EQ(clone->GetName(), QStringLiteral("CLinkedInLogin"));
}

// Each action is named as its class, clones into the same class and names the properties its
// page synchronises, in order.
TEST_F(LinkedInLogic, EachActionNamesItsClassAndItsProperties)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);

    const std::pair<const char*, QStringList> cases[] = {
        { "LinkedIn::CLinkedInActivityBroadcast", Names({ "FActivityBroadcast" }) },
        { "LinkedIn::CLinkedInWhoCanSeeActivityFeed", Names({ "EWhoCanSeeActivityFeed" }) },
        { "LinkedIn::CLinkedInWhoCanSeeConnections", Names({ "EWhoCanSeeConnections" }) },
        { "LinkedIn::CLinkedInWhatOthersSee", Names({ "EWhatOthersSee" }) },
        { "LinkedIn::CLinkedInWhoCanSeePhoto", Names({ "EWhoCanSeePhoto" }) },
        { "LinkedIn::CLinkedInLinkedInViewersBox", Names({ "FDisplayViewersBox" }) },
        { "LinkedIn::CLinkedInSecurity", Names({ "FSecureBrowsing" }) },
        { "LinkedIn::CLinkedInPartnersInMail", Names({ "FPartnerInMailMarketing", "FPartnerInMailHiring" }) },
        { "LinkedIn::CLinkedInMessages",
            Names({ "EMessageTypes", "FCareer", "FExpertise", "FConsulting", "FBusiness", "FVentures", "FPersonal",
                "FJob", "FRequests" }) },
        { "LinkedIn::CLinkedInWhoCanSendInvitations", Names({ "EWhoCanSendInvitations" }) },
    };
    for (const auto& [className, properties] : cases) {
        SCOPED_TRACE(className);
        // Settings actions, unlike the login, are created with no arguments.
        const std::unique_ptr<CWebAction> action = registry.Create(QString::fromLatin1(className), {});
        ASSERT_TRUE(action);
        // GetName keeps the class prefix: "LinkedIn::CLinkedInMessages".section("::", 1) gives
        // "CLinkedInMessages", not the log name.
        const QString ownName = QString::fromLatin1(className).section(QStringLiteral("::"), 1);
        EXPECT_EQ(action->GetName(), ownName);
        const std::unique_ptr<CWebAction> clone(action->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetName(), ownName);
        // Compares pointers: the clone must refer to the very property objects of the original,
        // not copies.
        EXPECT_EQ(clone->m_properties, action->m_properties) << "the clone works on the same settings";
        QStringList named;
        // Reverse lookup: each property pointer is searched among the LinkedIn settings' named
        // properties; one not found keeps the placeholder, so a foreign property shows up in the
        // mismatch.
        for (const Settings::IProperty* property : action->m_properties) {
            QString name = QStringLiteral("(not a LinkedIn property)");
            for (const auto& [key, value] : settings.m_linkedIn.Properties()) {
                if (value == property)
                    name = key;
            }
            named << name;
        }
        EXPECT_EQ(named, properties);
    }
}

// The account id is the run of digits right after "?id=" of the menu link's address.
TEST_F(LinkedInLogic, TheAccountIdOfTheMenuLink)
{
    // Digits are read only right after "?id=" and stop at the first non-digit: "12ab34" gives
    // "12"; an id after "&" gives nothing, as do a missing or empty id and an empty link.
    const std::pair<const char*, const char*> cases[] = {
        { "http://linkedin.localhost:8080/profile/view?id=20012345&trk=nav", "20012345" },
        { "/profile/view?id=987", "987" },
        { "/profile/view?id=12ab34", "12" },
        { "/profile/view?id=", "" },
        { "/profile/view?key=20012345", "" },
        { "/profile/view?trk=x&id=20012345", "" },
        { "", "" },
    };
    // The link is streamed into the failure message so a failing case can be told apart.
    for (const auto& [href, id] : cases)
        EXPECT_EQ(LinkedIn::AccountIdFromHref(QString::fromLatin1(href)), QString::fromLatin1(id)) << href;
}

} // namespace
