/*
 * Checks how one account profile is stored. Save writes the user name as the account key's default
 * value and a Signature record of KEY:value lines through CEncryptedRegKey, and Load or
 * LoadExisting decrypt and parse it back into CUser fields. writeSignature plants records
 * directly, using either the default key or one built from a chosen user name, SID and pass
 * phrase. The tests pin which fields a record needs and that the network comes from the caller.
 * They also pin that a record written for another identity does not load, and that a backslash in
 * an id or a newline in a field is refused.
 */
#include "agent/accounts/User.h"
#include "common/EncryptedRegKey.h"

#include "common/CryptRegistryFixture.h"

using namespace Platform;

namespace {

class UserTest : public LumiveilTest::CryptRegistryTest {
protected:
    // Raw path of one account key, where Save, Load and the UserKeys helpers all work.
    static QString userKey(const char* org, const char* id)
    {
        return QStringLiteral("Software\\Vantorel\\Lumiveil\\") + QString::fromUtf8(org) + QStringLiteral("\\Users\\")
            + QString::fromUtf8(id);
    }
    // A null key selects a default-constructed CEncryptedRegKey, otherwise one built from the
    // given key, so each test chooses which identity the record is written for.
    static void writeSignature(CSidGlobalCryptKey* key, const char* org, const char* id, const QString& record)
    {
        std::unique_ptr<CEncryptedRegKey> reg
            = key ? std::make_unique<CEncryptedRegKey>(*key) : std::make_unique<CEncryptedRegKey>();
        ASSERT_TRUE(reg->Open(HKEY_CURRENT_USER, userKey(org, id), true, KEY_WOW64_64KEY));
        ASSERT_TRUE(reg->SetValue(QStringLiteral("Signature"), record));
    }
    // A profile with every field Save requires.
    static CUser ann()
    {
        CUser user;
        user.m_id = QStringLiteral("1001");
        user.m_userName = QStringLiteral("Ann Example");
        user.m_email = QStringLiteral("ann@example.org");
        // The colon inside the password checks that a value keeps everything after the first colon
        // of its line.
        user.m_password = QStringLiteral("pa:ss");
        user.m_orgName = QStringLiteral("LinkedIn");
        return user;
    }
};

TEST_F(UserTest, SaveThenLoadWithAndWithoutPassword)
{
    CUser saved = ann();
    ASSERT_TRUE(saved.Save());

    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001"), KEY_READ), ERROR_SUCCESS);
    QString display;
    // The default value holds the user name as plain text, while the Signature value is stored as
    // REG_BINARY.
    ASSERT_EQ(raw.QueryStringValue(QString(), &display), ERROR_SUCCESS);
    EXPECT_EQ(display, QStringLiteral("Ann Example"));
    DWORD type = 0;
    QByteArray signature;
    ASSERT_EQ(raw.QueryValue(QStringLiteral("Signature"), &type, &signature), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);

    CUser withPassword;
    ASSERT_TRUE(withPassword.Load(QStringLiteral("LinkedIn"), QStringLiteral("1001"), true));
    EXPECT_EQ(withPassword.m_id, QStringLiteral("1001"));
    EXPECT_EQ(withPassword.m_userName, QStringLiteral("Ann Example"));
    EXPECT_EQ(withPassword.m_email, QStringLiteral("ann@example.org"));
    EXPECT_TRUE(withPassword.m_password == QStringLiteral("pa:ss"));
    EXPECT_EQ(withPassword.m_orgName, QStringLiteral("LinkedIn"));

    CUser withoutPassword;
    // A stale password must be cleared by a Load that does not ask for one.
    withoutPassword.m_password = QStringLiteral("stale");
    ASSERT_TRUE(withoutPassword.Load(QStringLiteral("LinkedIn"), QStringLiteral("1001"), false));
    EXPECT_TRUE(withoutPassword.m_password.isEmpty());
    EXPECT_EQ(withoutPassword.m_email, QStringLiteral("ann@example.org"));
}

TEST_F(UserTest, LoadNeedsIdUserNameEmailAndAskedForPassword)
{
    // FID, a non-empty USR and EML are always required, and PWD only when the password is asked
    // for. Lines may come in any order, and unknown keys are ignored. "USR:u:v" still yields a
    // user name.
    struct Case {
        const char* record;
        bool loadsWithPassword;
        bool loadsWithoutPassword;
    } const cases[] = {
        { "FID:1\nUSR:u\nEML:e\nPWD:p\n", true, true }, { "FID:1\nUSR:u\nEML:e\n", false, true },
        { "FID:1\nUSR:\nEML:e\nPWD:p\n", false, false }, { "USR:u\nEML:e\nPWD:p\n", false, false },
        { "FID:1\nUSR:u\nPWD:p\n", false, false },
        { "PWD:p\nEML:e\nX:y\nUSR:u:v\nFID:1\n", true, true }, // any order, unknown keys, colons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Each case overwrites the same account's record before loading it twice.
        writeSignature(nullptr, "Twitter", "1", QString::fromUtf8(c.record));
        CUser user;
        EXPECT_EQ(user.Load(QStringLiteral("Twitter"), QStringLiteral("1"), true), c.loadsWithPassword);
        EXPECT_EQ(user.Load(QStringLiteral("Twitter"), QStringLiteral("1"), false), c.loadsWithoutPassword);
    }
}

TEST_F(UserTest, StoredOrgDoesNotChooseTheNetwork)
{
    // The record names Twitter in ORG, yet m_orgName comes from the network passed to Load.
    writeSignature(nullptr, "Facebook", "7", QStringLiteral("FID:7\nUSR:u\nEML:e\nPWD:p\nORG:Twitter\n"));
    CUser user;
    ASSERT_TRUE(user.Load(QStringLiteral("Facebook"), QStringLiteral("7"), true));
    EXPECT_EQ(user.m_orgName, QStringLiteral("Facebook"));
}

TEST_F(UserTest, RecordWrittenUnderAnotherUserNameOrSidDoesNotLoad)
{
    // Keys that differ from the process-wide one only in the user name or only in the SID.
    const ICryptIdentity& system = SystemCryptIdentity();
    QString name;
    ASSERT_TRUE(system.UserName(&name));
    // Renamed changes only the user name and otherSid only the SID; same copies the process-wide
    // identity unchanged.
    LumiveilTest::FixedCryptIdentity renamed(name + QStringLiteral("x"), system.UserSid(), system.FixedPassPhrase());
    LumiveilTest::FixedCryptIdentity otherSid(name, QStringLiteral("S-1-22-1-4242"), system.FixedPassPhrase());
    LumiveilTest::FixedCryptIdentity same(name, system.UserSid(), system.FixedPassPhrase());
    CSidGlobalCryptKey renamedKey(&renamed);
    CSidGlobalCryptKey otherSidKey(&otherSid);
    CSidGlobalCryptKey sameKey(&same);

    const QString record = QStringLiteral("FID:9\nUSR:u\nEML:e\nPWD:p\nORG:Facebook\n");
    // The control Load shows that a key built from an unchanged identity decrypts like the default
    // one, so the later failures come only from the changed name or SID.
    writeSignature(&sameKey, "Facebook", "9", record);
    CUser control;
    ASSERT_TRUE(control.Load(QStringLiteral("Facebook"), QStringLiteral("9"), true))
        << "the seam matches the system key";

    // Each changed identity overwrites the record. Load must then fail and leave m_id and m_email
    // empty, not partly filled.
    for (CSidGlobalCryptKey* other : { &renamedKey, &otherSidKey }) {
        writeSignature(other, "Facebook", "9", record);
        CUser user;
        EXPECT_FALSE(user.Load(QStringLiteral("Facebook"), QStringLiteral("9"), false));
        EXPECT_TRUE(user.m_id.isEmpty());
        EXPECT_TRUE(user.m_email.isEmpty());
    }
}

TEST_F(UserTest, LoadingAMissingIdCreatesAnEmptyKey)
{
    CUser user;
    // Load on an unknown id returns false yet creates the account key, which the raw Open then
    // finds; an empty network or id simply returns false.
    EXPECT_FALSE(user.Load(QStringLiteral("Google+"), QStringLiteral("404"), false));
    CRegKey raw;
    EXPECT_EQ(raw.Open(HKEY_CURRENT_USER, userKey("Google+", "404"), KEY_READ), ERROR_SUCCESS);
    EXPECT_FALSE(user.Load(QString(), QStringLiteral("404"), false));
    EXPECT_FALSE(user.Load(QStringLiteral("Google+"), QString(), false));
}

TEST_F(UserTest, LoadingAnExistingIdOnlyReads)
{
    CUser missing;
    // LoadExisting fails without creating the key, and on a saved profile fills the same fields as
    // Load, with the network taken from the argument.
    EXPECT_FALSE(missing.LoadExisting(QStringLiteral("Google+"), QStringLiteral("404"), false));
    CRegKey raw;
    EXPECT_EQ(raw.Open(HKEY_CURRENT_USER, userKey("Google+", "404"), KEY_READ), ERROR_FILE_NOT_FOUND);

    CUser saved = ann();
    ASSERT_TRUE(saved.Save());
    CUser loaded;
    ASSERT_TRUE(loaded.LoadExisting(QStringLiteral("LinkedIn"), QStringLiteral("1001"), true));
    EXPECT_EQ(loaded.m_email, saved.m_email);
    EXPECT_TRUE(loaded.m_password == saved.m_password);
    EXPECT_EQ(loaded.m_orgName, QStringLiteral("LinkedIn"));
}

TEST_F(UserTest, SaveRules)
{
    CUser noName = ann();
    noName.m_userName.clear();
    // An empty user name still saves and writes an empty default value, preset to "x" so the query
    // must overwrite it, but that record then fails Load because USR is empty.
    ASSERT_TRUE(noName.Save());
    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001"), KEY_READ), ERROR_SUCCESS);
    QString display = QStringLiteral("x");
    ASSERT_EQ(raw.QueryStringValue(QString(), &display), ERROR_SUCCESS);
    EXPECT_TRUE(display.isEmpty());
    CUser loaded;
    EXPECT_FALSE(loaded.Load(QStringLiteral("LinkedIn"), QStringLiteral("1001"), false));

    // Save refuses a profile whose id, email or password is empty.
    CUser incomplete[3] = { ann(), ann(), ann() };
    incomplete[0].m_id.clear();
    incomplete[1].m_email.clear();
    incomplete[2].m_password.clear();
    for (CUser& user : incomplete)
        EXPECT_FALSE(user.Save());
}

TEST_F(UserTest, KeyNamesFromOutsideCannotReachIntoOtherKeys)
{
    ASSERT_TRUE(ann().Save());
    CUser intruder = ann();
    // A backslash in the id would reach a nested path under account 1001, and a newline in the
    // email would add a PWD line to the record. Save refuses both, and no nested key appears.
    intruder.m_id = QStringLiteral("1001\\RestorePoints");
    EXPECT_FALSE(intruder.Save());
    intruder.m_id = QStringLiteral("2");
    intruder.m_email = QStringLiteral("e\nPWD:forged");
    EXPECT_FALSE(intruder.Save());
    CRegKey raw;
    EXPECT_NE(raw.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001\\RestorePoints"), KEY_READ), ERROR_SUCCESS);
    CUser user;
    EXPECT_FALSE(user.Load(QStringLiteral("LinkedIn"), QStringLiteral("1001\\x"), false));
}

TEST_F(UserTest, AccountDwordsLiveInTheAccountsKey)
{
    const QString linkedIn = QStringLiteral("LinkedIn");
    const QString id = QStringLiteral("1001");
    const QString name = QStringLiteral("SkipApplyAlert");
    DWORD value = 7;
    // Account DWORDs sit directly on the account key. A read before the key exists fails, a
    // written 5 is found raw and read back, and a string value does not read as a DWORD.
    EXPECT_FALSE(UserKeys::ReadAccountDword(linkedIn, id, name, &value)); // no key yet
    ASSERT_TRUE(UserKeys::WriteAccountDword(linkedIn, id, name, 5));
    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001"), KEY_READ), ERROR_SUCCESS);
    DWORD stored = 0;
    ASSERT_EQ(raw.QueryDWORDValue(name, &stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, 5u);
    ASSERT_TRUE(UserKeys::ReadAccountDword(linkedIn, id, name, &value));
    EXPECT_EQ(value, 5u);

    // A value of another type does not read as a DWORD.
    CRegKey writable;
    ASSERT_EQ(writable.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001")), ERROR_SUCCESS);
    ASSERT_EQ(writable.SetStringValue(QStringLiteral("Text"), QStringLiteral("1")), ERROR_SUCCESS);
    EXPECT_FALSE(UserKeys::ReadAccountDword(linkedIn, id, QStringLiteral("Text"), &value));

    // Names that are not single key names reach no key.
    EXPECT_FALSE(UserKeys::WriteAccountDword(linkedIn, QStringLiteral("1001\\Sub"), name, 1));
    EXPECT_FALSE(UserKeys::WriteAccountDword(QString(), id, name, 1));
    EXPECT_NE(raw.Open(HKEY_CURRENT_USER, userKey("LinkedIn", "1001\\Sub"), KEY_READ), ERROR_SUCCESS);
    EXPECT_FALSE(UserKeys::ReadAccountDword(linkedIn, QStringLiteral("1001\\Sub"), name, &value));
}

} // namespace
