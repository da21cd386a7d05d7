/*
 * Checks how CSettings keeps an account's policy. SavePolicy stores the built document for
 * m_orgName and m_id, reloads it into the m_stored values, and calls the policy-changed handler
 * only when the text differs. Restore points keep saved policies by time. SetUser records an
 * account and may make it current.
 */
#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Settings;

namespace {

class PolicyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<LumiveilTest::TestEnvironment>();
        // The registry is reset at both ends of each test so that whatever one test stores does
        // not carry over; checks such as the empty id list depend on a fresh start.
        Platform::RegistryResetForTesting();
        m_settings.m_orgName = QStringLiteral("Facebook");
        m_settings.m_id = QStringLiteral("100001");
        m_settings.SetPolicyChangedHandler([this] { ++m_changes; });
        // Each call advances m_now by 61 seconds and returns it, so two readings in a row never
        // fall in the same second, even when formatted to seconds.
        m_settings.SetClock([this] { return m_now = m_now.addSecs(61); });
    }
    void TearDown() override
    {
        Platform::RegistryResetForTesting();
        m_env.reset();
    }

    std::unique_ptr<LumiveilTest::TestEnvironment> m_env;
    CSettings m_settings;
    int m_changes = 0;
    QDateTime m_now = QDateTime(QDate(2014, 3, 1), QTime(9, 0, 0));
};

} // namespace

TEST_F(PolicyStore, SaveStoresReloadsAndReportsOnlyChangedTexts)
{
    EXPECT_FALSE(m_settings.HasStoredPolicy());
    EXPECT_FALSE(m_settings.LoadStoredPolicy());
    m_settings.m_facebook.m_EAbout.SetValue(FacebookFriends);
    m_settings.SavePolicy();
    EXPECT_TRUE(m_settings.HasStoredPolicy());
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.m_stored, FacebookFriends); // reloaded
    EXPECT_EQ(m_changes, 1);
    // The stored text is exactly what BuildPolicyDocument yields for the current values; saving
    // unchanged values again produces the same text and so raises no change.
    EXPECT_EQ(CSettings::ReadStoredPolicy(m_settings.m_id, m_settings.m_orgName), m_settings.BuildPolicyDocument());

    m_settings.SavePolicy();
    EXPECT_EQ(m_changes, 1); // same text: nothing to send
    m_settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe);
    m_settings.SavePolicy();
    EXPECT_EQ(m_changes, 2);

    EXPECT_TRUE(CSettings::ReadStoredPolicy(QString(), m_settings.m_orgName).isEmpty());
    // Both an empty id and an id made of parent-folder steps read back as empty text.
    EXPECT_TRUE(CSettings::ReadStoredPolicy(QStringLiteral("..\\..\\Other"), m_settings.m_orgName).isEmpty());

    CSettings other;
    other.m_orgName = m_settings.m_orgName;
    other.m_id = m_settings.m_id;
    other.m_facebook.m_FLimitAudience.m_policy = 1;
    ASSERT_TRUE(other.LoadStoredPolicy());
    EXPECT_EQ(other.m_facebook.m_EAbout.m_stored, FacebookOnlyMe);
    EXPECT_EQ(other.m_facebook.m_EAbout.m_policy, FacebookUndefined); // policy values stay
    EXPECT_EQ(other.m_facebook.m_FLimitAudience.m_policy, 0); // write-only: all three values
    EXPECT_TRUE(other.AllMatchStored()); // undefined policy values match
    // Public differs from the loaded stored value Only Me, so the match fails until RevertAll
    // brings the values back in line with what is stored.
    other.m_facebook.m_EAbout.SetValue(FacebookPublic);
    EXPECT_FALSE(other.AllMatchStored());
    other.RevertAll();
    EXPECT_TRUE(other.AllMatchStored());
}

TEST_F(PolicyStore, SaveWithoutAnAccountDoesNothing)
{
    m_settings.m_id.clear();
    // With m_id empty, the save neither calls the handler nor records any user id.
    m_settings.SavePolicy();
    EXPECT_EQ(m_changes, 0);
    QStringList ids;
    EnumAllUserIds(&ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(PolicyStore, FourSavesLeaveTheFirstAndTheLatestRestorePoint)
{
    const QString org = m_settings.m_orgName;
    const QString id = m_settings.m_id;
    m_settings.CreateRestorePoint(org, id); // no stored policy yet: nothing
    EXPECT_TRUE(CSettings::ListRestorePoints(org, id).isEmpty());

    QStringList created;
    for (int value : { FacebookPublic, FacebookFriends, FacebookCloseFriends, FacebookOnlyMe }) {
        m_settings.m_facebook.m_EAbout.SetValue(value);
        m_settings.SavePolicy();
        m_settings.CreateRestorePoint(org, id);
        // m_now holds the last time the clock handed out, which the test expects as the name of
        // the point just made.
        created.append(m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    const QStringList points = CSettings::ListRestorePoints(org, id);
    // Of the four points, only the first and the latest remain listed; an empty org name lists
    // none.
    EXPECT_EQ(points, (QStringList { created.first(), created.last() }));
    EXPECT_TRUE(CSettings::ListRestorePoints(QString(), id).isEmpty());

    // The first point holds the first saved policy.
    m_settings.m_facebook.m_EAbout.SetValue(FacebookFriendsOfFriends);
    // Loading a point replaces the FriendsOfFriends just set with the policy saved at that time; a
    // name that no point has fails.
    ASSERT_TRUE(m_settings.LoadRestorePoint(points.first()));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.m_policy, FacebookPublic);
    ASSERT_TRUE(m_settings.LoadRestorePoint(points.last()));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.m_policy, FacebookOnlyMe);
    EXPECT_FALSE(m_settings.LoadRestorePoint(QStringLiteral("1999-01-01 00:00:00")));
}

TEST_F(PolicyStore, SetUserStoresTheAccountAndMakesItCurrentUnlessUnattended)
{
    CUser user;
    user.m_orgName = QStringLiteral("Twitter");
    user.m_id = QStringLiteral("42");
    user.m_userName = QStringLiteral("Ann");
    user.m_email = QStringLiteral("ann@example.org");
    user.m_password = QStringLiteral("pw-for-test");
    m_settings.SetUser(user);
    EXPECT_EQ(m_settings.m_orgName, QStringLiteral("Twitter"));
    EXPECT_EQ(m_settings.m_id, QStringLiteral("42"));
    EXPECT_EQ(m_settings.m_userName, QStringLiteral("Ann"));
    EXPECT_EQ(m_settings.m_email, QStringLiteral("ann@example.org"));
    EXPECT_EQ(GetCurrentOrgName(), QStringLiteral("Twitter"));
    EXPECT_EQ(GetCurrentUser(QStringLiteral("Twitter")), QStringLiteral("42"));
    CUser loaded;
    EXPECT_TRUE(loaded.Load(QStringLiteral("Twitter"), QStringLiteral("42"), false));

    CUser unattended = user;
    unattended.m_orgName = QStringLiteral("LinkedIn");
    unattended.m_id = QStringLiteral("7");
    // With the unattended query answering true, SetUser still stores the account and switches this
    // object to it, but the current org stays Twitter and no current LinkedIn user is set.
    m_settings.SetUnattendedJobQuery([] { return true; });
    m_settings.SetUser(unattended);
    EXPECT_EQ(m_settings.m_orgName, QStringLiteral("LinkedIn"));
    EXPECT_EQ(GetCurrentOrgName(), QStringLiteral("Twitter"));
    EXPECT_TRUE(GetCurrentUser(QStringLiteral("LinkedIn")).isEmpty());
    EXPECT_TRUE(loaded.Load(QStringLiteral("LinkedIn"), QStringLiteral("7"), false));
}
