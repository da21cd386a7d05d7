/*
 * Tests the object that hands out a writable per-user registry root, against a registry that the
 * fixture resets before and after each test so that nothing written here outlives it. One test
 * writes through the root and finds the value under the current user's AppDataLow path; the other
 * makes the user's hive unusable and expects the fallback.
 */
#include "common/WriteableHKCU.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class WriteableHKCUTest : public ::testing::Test {
protected:
    void SetUp() override { RegistryResetForTesting(); }
    void TearDown() override { RegistryResetForTesting(); }
    LumiveilTest::TestEnvironment m_env;
};

} // namespace

TEST_F(WriteableHKCUTest, GivesTheAppDataLowKeyOfTheCurrentUser)
{
    {
        // The inner scope closes both keys before the value is read back.
        CWriteableHKCU root;
        ASSERT_NE(root.Get(), HKEY_CURRENT_USER);
        CRegKey product;
        ASSERT_EQ(product.Create(root.Get(), QStringLiteral("Software\\Vantorel\\Lumiveil")), ERROR_SUCCESS);
        ASSERT_EQ(product.SetDWORDValue(QStringLiteral("Active"), 1), ERROR_SUCCESS);
    }
    CRegKey check;
    ASSERT_EQ(
        check.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\AppDataLow\\Software\\Vantorel\\Lumiveil"), KEY_READ),
        ERROR_SUCCESS);
    DWORD active = 0;
    // It is read as "active" but was written as "Active", so value names are expected to match
    // regardless of case.
    EXPECT_EQ(check.QueryDWORDValue(QStringLiteral("active"), &active), ERROR_SUCCESS);
    EXPECT_EQ(active, 1u);
}

TEST_F(WriteableHKCUTest, FallsBackToTheUserRootWhenTheKeyCannotBeHad)
{
    // A user hive that cannot be opened (its folder belongs to nobody we trust): no key, so
    // Get() hands out HKEY_CURRENT_USER, whose own calls then report the failure.
    const QString folder = m_env.systemRoot() + QStringLiteral("/users/") + CurrentUserSid();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Mode 0777 makes the folder writable by everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    CWriteableHKCU root;
    EXPECT_EQ(root.Get(), HKEY_CURRENT_USER);
    CRegKey key;
    EXPECT_EQ(key.Open(root.Get(), QStringLiteral("Software"), KEY_READ), ERROR_ACCESS_DENIED);
}
