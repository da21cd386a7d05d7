/*
 * Checks the account store under the product key in five areas: the fixed table of network names,
 * the current network and current user values, and listing account ids per network and across all
 * networks. It also covers loading every complete profile and deleting accounts. Fixture tests
 * reset the registry around each case. They build accounts either as bare keys through createIds
 * or as full records through CUser::Save. The tests pin three limits: at most 100 ids per list, at
 * most 255 characters per name, and results coming back in table order.
 */
#include "agent/accounts/UserStore.h"
#include "agent/accounts/Networks.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override { RegistryResetForTesting(); }
    void TearDown() override { RegistryResetForTesting(); }

    // Users key of one network, the parent of every account key of that network.
    static QString usersKey(const QString& org)
    {
        return QStringLiteral("Software\\Vantorel\\Lumiveil\\") + org + QStringLiteral("\\Users");
    }

    // Account keys without a record, as a Load of an unknown id leaves them.
    static void createIds(const QString& org, int count, const QString& prefix = QStringLiteral("id"))
    {
        // The tests below expect the ids back in the order they are created here, prefix plus
        // index.
        CRegKey users;
        ASSERT_EQ(users.Create(HKEY_CURRENT_USER, usersKey(org)), ERROR_SUCCESS);
        for (int i = 0; i < count; ++i) {
            CRegKey key;
            ASSERT_EQ(key.Create(users, prefix + QString::number(i)), ERROR_SUCCESS);
        }
    }
    // Fills every field Save requires, so the loaders treat this account as complete.
    static void saveUser(const QString& org, const QString& id)
    {
        CUser user;
        user.m_orgName = org;
        user.m_id = id;
        user.m_userName = QStringLiteral("name ") + id;
        user.m_email = id + QStringLiteral("@example.org");
        user.m_password = QStringLiteral("pw");
        ASSERT_TRUE(user.Save());
    }

    LumiveilTest::TestEnvironment m_env;
};

TEST(Networks, TableOrder)
{
    // Table order fixes indexes 0 to 3; IndexOf is case-sensitive, so "twitter" gives -1, and a
    // Name past the end is empty.
    ASSERT_EQ(Networks::kNames.size(), 4u);
    EXPECT_EQ(Networks::Name(0), QStringLiteral("Facebook"));
    EXPECT_EQ(Networks::Name(1), QStringLiteral("LinkedIn"));
    EXPECT_EQ(Networks::Name(2), QStringLiteral("Twitter"));
    EXPECT_EQ(Networks::Name(3), QStringLiteral("Google+"));
    EXPECT_EQ(Networks::IndexOf(QStringLiteral("Google+")), 3);
    EXPECT_EQ(Networks::IndexOf(QStringLiteral("twitter")), -1);
    EXPECT_TRUE(Networks::Name(4).isEmpty());
}

// CurrentOrgName sits on the product key and CurrentUser on each network's Users key, so Twitter's
// user leaves Facebook's empty. Setting either to an empty string must delete the value, which the
// raw queries confirm with ERROR_FILE_NOT_FOUND.
TEST_F(UserStoreTest, CurrentOrgNameAndUserAreWrittenAndEmptyDeletes)
{
    EXPECT_TRUE(GetCurrentOrgName().isEmpty());
    EXPECT_TRUE(GetCurrentUser(QStringLiteral("Twitter")).isEmpty());
    ASSERT_TRUE(SetCurrentOrgName(QStringLiteral("Twitter")));
    ASSERT_TRUE(SetCurrentUser(QStringLiteral("Twitter"), QStringLiteral("55")));
    EXPECT_EQ(GetCurrentOrgName(), QStringLiteral("Twitter"));
    EXPECT_EQ(GetCurrentUser(QStringLiteral("Twitter")), QStringLiteral("55"));
    EXPECT_TRUE(GetCurrentUser(QStringLiteral("Facebook")).isEmpty());

    ASSERT_TRUE(SetCurrentUser(QStringLiteral("Twitter"), QString()));
    ASSERT_TRUE(SetCurrentOrgName(QString()));
    CRegKey product;
    ASSERT_EQ(product.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil"), KEY_READ), ERROR_SUCCESS);
    DWORD type = 0;
    QByteArray data;
    EXPECT_EQ(product.QueryValue(QStringLiteral("CurrentOrgName"), &type, &data), ERROR_FILE_NOT_FOUND);
    CRegKey users;
    ASSERT_EQ(users.Open(HKEY_CURRENT_USER, usersKey(QStringLiteral("Twitter")), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(users.QueryValue(QStringLiteral("CurrentUser"), &type, &data), ERROR_FILE_NOT_FOUND);
}

// CurrentOrgName reads only as a string of at most 255 characters; a DWORD or a 256-character
// string both read as empty.
TEST_F(UserStoreTest, CurrentValuesOfWrongTypeOrLengthReadAsNone)
{
    CRegKey product;
    ASSERT_EQ(product.Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")), ERROR_SUCCESS);
    ASSERT_EQ(product.SetDWORDValue(QStringLiteral("CurrentOrgName"), 1), ERROR_SUCCESS);
    EXPECT_TRUE(GetCurrentOrgName().isEmpty());
    ASSERT_EQ(product.SetStringValue(QStringLiteral("CurrentOrgName"), QString(256, QLatin1Char('n'))), ERROR_SUCCESS);
    EXPECT_TRUE(GetCurrentOrgName().isEmpty());
    ASSERT_EQ(product.SetStringValue(QStringLiteral("CurrentOrgName"), QString(255, QLatin1Char('n'))), ERROR_SUCCESS);
    EXPECT_EQ(GetCurrentOrgName().size(), 255);
}

TEST_F(UserStoreTest, EnumerationStopsAtAHundredPerList)
{
    // 101 keys exist but only id0 to id99 are returned.
    createIds(QStringLiteral("Facebook"), 101);
    QStringList ids;
    EnumUserIds(QStringLiteral("Facebook"), &ids);
    ASSERT_EQ(ids.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ids[i], QStringLiteral("id") + QString::number(i));

    // The cap is on the list passed in.
    QStringList preset { QStringLiteral("a"), QStringLiteral("b") };
    // With two entries already present only 98 ids are appended, the first at index 2, so the
    // limit counts what the caller's list held.
    EnumUserIds(QStringLiteral("Facebook"), &preset);
    EXPECT_EQ(preset.size(), 100);
    EXPECT_EQ(preset[2], QStringLiteral("id0"));
}

TEST_F(UserStoreTest, AllNetworksTogetherYieldAtMostAHundredInTableOrder)
{
    // Networks are walked in table order, not creation order: Facebook's 50 ids come first,
    // LinkedIn fills the remaining 50, and the limit stops there, so Google+ is never reached.
    createIds(QStringLiteral("Google+"), 10, QStringLiteral("g"));
    createIds(QStringLiteral("LinkedIn"), 60, QStringLiteral("l"));
    createIds(QStringLiteral("Facebook"), 50, QStringLiteral("f"));
    QStringList ids;
    EnumAllUserIds(&ids);
    ASSERT_EQ(ids.size(), 100);
    EXPECT_EQ(ids[0], QStringLiteral("f0"));
    EXPECT_EQ(ids[49], QStringLiteral("f49"));
    EXPECT_EQ(ids[50], QStringLiteral("l0"));
    EXPECT_EQ(ids[99], QStringLiteral("l49"));
}

TEST_F(UserStoreTest, NamesOfMoreThan255CharactersAreSkipped)
{
    CRegKey users;
    ASSERT_EQ(users.Create(HKEY_CURRENT_USER, usersKey(QStringLiteral("Twitter"))), ERROR_SUCCESS);
    // 255 characters is the longest accepted name; the 256-character key is dropped while the
    // names after it are still listed.
    const QString longest(255, QLatin1Char('a'));
    for (const QString& name :
        { QStringLiteral("first"), QString(256, QLatin1Char('b')), longest, QStringLiteral("last") }) {
        CRegKey key;
        ASSERT_EQ(key.Create(users, name), ERROR_SUCCESS);
    }
    QStringList ids;
    EnumUserIds(QStringLiteral("Twitter"), &ids);
    EXPECT_EQ(ids, (QStringList { QStringLiteral("first"), longest, QStringLiteral("last") }));
}

TEST_F(UserStoreTest, LoadUsersKeepsOnlyCompleteProfilesInOrder)
{
    saveUser(QStringLiteral("Twitter"), QStringLiteral("t1"));
    saveUser(QStringLiteral("Facebook"), QStringLiteral("f1"));
    CUser ghost;
    EXPECT_FALSE(ghost.Load(QStringLiteral("Facebook"), QStringLiteral("ghost"), false)); // leaves an empty key
    saveUser(QStringLiteral("Facebook"), QStringLiteral("f2"));

    QStringList ids;
    EnumUserIds(QStringLiteral("Facebook"), &ids);
    EXPECT_EQ(ids, (QStringList { QStringLiteral("f1"), QStringLiteral("ghost"), QStringLiteral("f2") }));

    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    // Ghost is listed by EnumUserIds but has no record, so only three complete profiles load;
    // Facebook's precede Twitter's t1 by table order although t1 was saved first.
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].m_id, QStringLiteral("f1"));
    EXPECT_EQ(users[1].m_id, QStringLiteral("f2"));
    EXPECT_EQ(users[2].m_id, QStringLiteral("t1"));
    EXPECT_EQ(users[2].m_orgName, QStringLiteral("Twitter"));
    // With false as the last argument the password is not read.
    EXPECT_TRUE(users[0].m_password.isEmpty());

    std::vector<CUser> withPassword;
    // Only with true is the stored password filled in.
    LoadUsers(QStringLiteral("Twitter"), &withPassword, true);
    ASSERT_EQ(withPassword.size(), 1u);
    EXPECT_TRUE(withPassword[0].m_password == QStringLiteral("pw"));
}

TEST_F(UserStoreTest, DeletingTheCurrentAccountClearsCurrentUser)
{
    saveUser(QStringLiteral("LinkedIn"), QStringLiteral("a"));
    saveUser(QStringLiteral("LinkedIn"), QStringLiteral("b"));
    {
        CRegKey restore;
        // A subkey holding a value under account a, so deleting a must remove a key that has
        // children.
        ASSERT_EQ(restore.Create(
                      HKEY_CURRENT_USER, usersKey(QStringLiteral("LinkedIn")) + QStringLiteral("\\a\\RestorePoints")),
            ERROR_SUCCESS);
        ASSERT_EQ(restore.SetDWORDValue(QStringLiteral("x"), 1), ERROR_SUCCESS);
    }
    ASSERT_TRUE(SetCurrentUser(QStringLiteral("LinkedIn"), QStringLiteral("a")));

    // Deleting another account keeps CurrentUser; deleting the current one clears it and leaves
    // the network with no ids.
    DeleteUser(QStringLiteral("LinkedIn"), QStringLiteral("b"));
    EXPECT_EQ(GetCurrentUser(QStringLiteral("LinkedIn")), QStringLiteral("a"));

    DeleteUser(QStringLiteral("LinkedIn"), QStringLiteral("a"));
    EXPECT_TRUE(GetCurrentUser(QStringLiteral("LinkedIn")).isEmpty());
    QStringList ids;
    EnumUserIds(QStringLiteral("LinkedIn"), &ids);
    EXPECT_TRUE(ids.isEmpty());

    // Empty arguments and unknown networks do nothing.
    DeleteUser(QString(), QStringLiteral("a"));
    DeleteUser(QStringLiteral("Nowhere"), QStringLiteral("a"));
}

TEST_F(UserStoreTest, DeleteRefusesNamesThatReachIntoOtherKeys)
{
    saveUser(QStringLiteral("Facebook"), QStringLiteral("a"));
    // A backslash in the network or the id would point the delete at another key, so both calls
    // must do nothing and account a must still load with its password.
    DeleteUser(QStringLiteral("Facebook\\Users"), QStringLiteral("a"));
    DeleteUser(QStringLiteral("Facebook"), QStringLiteral("a\\"));
    CUser user;
    EXPECT_TRUE(user.Load(QStringLiteral("Facebook"), QStringLiteral("a"), true));
}

} // namespace
