/*
 * Tests that CAdmin stores the admin profile as encrypted line-based text in the value Admin under
 * the product key in HKCU, readable only with the crypt key it was saved with. The
 * CryptRegistryTest fixture supplies keys for one user, the same user renamed, and another SID.
 * Two helpers plant or read that text through CEncryptedRegKey, bypassing CAdmin, so tests can
 * check the stored format and feed Load crafted text. One test needs root: it forks, switches the
 * child to another uid and checks that the saved bytes can be neither opened nor decrypted there.
 */
#include "common/Admin.h"
#include "common/EncryptedRegKey.h"
#include "common/EncryptedValue.h"

#include "CryptRegistryFixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

namespace {

const QString kProductKey = QStringLiteral("Software\\Vantorel\\Lumiveil");

class AdminProfileTest : public LumiveilTest::CryptRegistryTest {
protected:
    // ASSERT failures inside this void helper end only the helper, not the calling test.
    void writeAdminText(CSidGlobalCryptKey& key, const QString& text)
    {
        CEncryptedRegKey reg(key);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kProductKey, true, KEY_WOW64_64KEY));
        ASSERT_TRUE(reg.SetValue(QStringLiteral("Admin"), text));
    }
    // Returns an empty string both when the key cannot be opened and when the value cannot be read
    // or decrypted.
    QString readAdminText(CSidGlobalCryptKey& key)
    {
        CEncryptedRegKey reg(key);
        QString text;
        if (!reg.Open(HKEY_CURRENT_USER, kProductKey, false, KEY_WOW64_64KEY)
            || !reg.QueryValue(QStringLiteral("Admin"), &text))
            return QString();
        return text;
    }
};

// Save writes four lines, FID, USR, EML and PWD, and leaves the org name out; a password
// containing a colon must survive, and Load clears an org name left in the object before.
TEST_F(AdminProfileTest, SavesFourLinesWithoutOrgAndLoadsThem)
{
    CAdmin admin(m_aliceKey);
    admin.m_email = QStringLiteral("admin@example.org");
    admin.m_password = QStringLiteral("s3cret:x");
    admin.m_orgName = QStringLiteral("Facebook");
    ASSERT_TRUE(admin.Save());
    EXPECT_EQ(admin.m_id, QStringLiteral("Admin"));
    EXPECT_TRUE(readAdminText(m_aliceKey) == QStringLiteral("FID:Admin\nUSR:\nEML:admin@example.org\nPWD:s3cret:x\n"));

    CAdmin loaded(m_aliceKey);
    loaded.m_orgName = QStringLiteral("stale");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.m_email, QStringLiteral("admin@example.org"));
    EXPECT_TRUE(loaded.m_password == QStringLiteral("s3cret:x"));
    EXPECT_TRUE(loaded.m_orgName.isEmpty());
}

// An admin with every field empty still saves and loads.
TEST_F(AdminProfileTest, EmptyPasswordAndEmailStillLoad)
{
    CAdmin admin(m_aliceKey);
    ASSERT_TRUE(admin.Save());
    CAdmin loaded(m_aliceKey);
    EXPECT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.m_password.isEmpty());
}

// Load accepts the text only when it carries the line FID:Admin exactly; a different case, a
// trailing space, a missing FID line or empty text all fail, while the FID line alone is enough.
TEST_F(AdminProfileTest, OnlyTheExactIdCounts)
{
    struct Case {
        const char* text;
        bool loads;
    } const cases[] = {
        { "FID:Admin\n", true },
        { "FID:admin\nPWD:x\n", false },
        { "FID:Admin \n", false },
        { "USR:\nEML:\nPWD:x\n", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeAdminText(m_aliceKey, QString::fromUtf8(c.text));
        CAdmin admin(m_aliceKey);
        EXPECT_EQ(admin.Load(), c.loads);
    }
    // Nothing was ever written under the other SID's key, so Load fails there.
    CAdmin missing(m_otherSidKey);
    EXPECT_FALSE(missing.Load()) << "nothing readable for another SID";
}

// A profile saved under one key must not load under the renamed user's key or another SID's key,
// and a failed Load leaves the password empty.
TEST_F(AdminProfileTest, ProfileOfAnotherUserNameOrSidIsRejected)
{
    CAdmin admin(m_aliceKey);
    admin.m_password = QStringLiteral("pw");
    ASSERT_TRUE(admin.Save());
    for (CSidGlobalCryptKey* other : { &m_renamedKey, &m_otherSidKey }) {
        CAdmin foreign(*other);
        EXPECT_FALSE(foreign.Load());
        EXPECT_TRUE(foreign.m_password.isEmpty());
    }
}

// A line feed in the email would add a forged PWD line, so Save must refuse it, and Load
// afterwards also fails.
TEST_F(AdminProfileTest, RefusesLineFeedsThatWouldForgeKeys)
{
    CAdmin admin(m_aliceKey);
    admin.m_email = QStringLiteral("x\nPWD:");
    admin.m_password = QStringLiteral("pw");
    EXPECT_FALSE(admin.Save());
    CAdmin loaded(m_aliceKey);
    EXPECT_FALSE(loaded.Load());
}

// The hives are files of their user; a profile taken from one user cannot be read as a
// profile by another, neither through the registry nor by decrypting its bytes.
TEST_F(AdminProfileTest, AnotherLinuxUserCannotReadTheProfile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs root";
    CAdmin admin;
    admin.m_password = QStringLiteral("pw");
    ASSERT_TRUE(admin.Save());
    // Reads the stored encrypted bytes without decryption so the child can try to decode them.
    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, kProductKey, KEY_READ), ERROR_SUCCESS);
    QByteArray stored;
    ASSERT_EQ(raw.QueryBinaryValue(QStringLiteral("Admin"), &stored), ERROR_SUCCESS);
    raw.Close();
    // The owner's product key as reached through HKEY_USERS by SID.
    const QString ownerHive = CurrentUserSid() + QLatin1Char('\\') + kProductKey;
    RegistryResetForTesting(); // no hive connection may cross the fork

    // The child reports through exit status bits because gtest assertions made in a forked child
    // would not reach the parent's results.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int code = 0;
        // setgid comes before setuid, since once the uid is dropped the process may no longer
        // change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        // Reset again so registry access in the child happens as the new uid.
        RegistryResetForTesting();
        HKEY handle = nullptr;
        if (RegOpenKeyEx(HKEY_USERS, ownerHive, 0, KEY_READ, &handle) == ERROR_SUCCESS) {
            RegCloseKey(handle);
            code |= 1;
        }
        CSidGlobalCryptKey ownKey; // the identity of uid 65534
        ownKey.EnsureKey();
        QString text;
        CUserData parsed;
        if (EncryptedValue::Decode(ownKey, stored, &text))
            UserRecord::Parse(text, true, &parsed);
        // parsed keeps its default id unless both the decode and the parse succeed, so this bit is
        // set only if the child recovered an admin profile.
        if (parsed.m_id == CAdmin::Id())
            code |= 2;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A crash or signal in the child fails here, not as a wrong exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: hive opened, 2: profile decrypted, 10: could not switch user";
}

} // namespace
