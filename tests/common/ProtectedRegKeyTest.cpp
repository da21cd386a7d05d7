/*
 * Tests CProtectedRegKey, which stores text as protected registry values through a handle given by
 * Attach and reads them back into a caller's char16_t buffer or a QString. The fixture supplies
 * user keys, a test key path and a raw reader of stored bytes. Constructing the protected key
 * derives its user key, and SetValue and QueryValue need an attached handle. On every failed read
 * the caller's buffer is zeroed, and m_encrypt set to false switches to plain strings.
 */
#include "common/ProtectedRegKey.h"

#include "CryptRegistryFixture.h"

#include <vector>

using namespace Platform;

namespace {

class ProtectedRegKeyTest : public LumiveilTest::CryptRegistryTest {
protected:
    // A protected key on the test key, using the given user key.
    static void open(CProtectedRegKey* key)
    {
        HKEY handle = nullptr;
        // Creates (or opens) the test key under HKEY_CURRENT_USER for reading and writing; the
        // protected key takes over this handle.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, testKey(), 0, KEY_READ | KEY_WRITE, &handle), ERROR_SUCCESS);
        key->Attach(handle);
    }
    static bool allZero(const std::vector<char16_t>& buffer)
    {
        for (char16_t c : buffer) {
            if (c != 0)
                return false;
        }
        return true;
    }
};

// The user key starts without key material, and the CProtectedRegKey constructor is what derives
// it.
TEST_F(ProtectedRegKeyTest, ConstructionDerivesTheKey)
{
    EXPECT_FALSE(m_aliceUserKey.HasKey());
    CProtectedRegKey key(m_aliceUserKey);
    EXPECT_TRUE(m_aliceUserKey.HasKey());
}

TEST_F(ProtectedRegKeyTest, RoundTripsAndStoresTwoBytesPerCharacterPlusTerminator)
{
    CProtectedRegKey key(m_aliceUserKey);
    open(&key);
    // 65535 characters is the longest text accepted; 65536 is refused below and leaves no value
    // behind.
    for (qsizetype n : { qsizetype(0), qsizetype(24), qsizetype(65535) }) {
        SCOPED_TRACE(n);
        QString text(n, QLatin1Char('p'));
        if (n > 3)
            text[3] = QChar(0x20AC);
        ASSERT_TRUE(key.SetValue(text, QStringLiteral("ProxyAuth")));
        EXPECT_EQ(rawValue(QStringLiteral("ProxyAuth")).size(), 2 * n + 2);
        // Filled with 'x' so the test can see that the read writes the terminator itself.
        std::vector<char16_t> buffer(n + 1, u'x');
        ASSERT_TRUE(key.QueryValue(buffer.data(), QStringLiteral("ProxyAuth"), static_cast<DWORD>(buffer.size())));
        EXPECT_EQ(buffer.back(), u'\0');
        EXPECT_TRUE(QString::fromUtf16(buffer.data(), n) == text);
        QString read;
        // The capacity counts characters including the terminator, so n + 1 is the exact minimum.
        ASSERT_TRUE(key.QueryValue(&read, QStringLiteral("ProxyAuth"), static_cast<DWORD>(n + 1)));
        EXPECT_TRUE(read == text);
    }
    EXPECT_FALSE(key.SetValue(QString(65536, QLatin1Char('p')), QStringLiteral("Long")));
    EXPECT_TRUE(rawValue(QStringLiteral("Long")).isEmpty());
}

TEST_F(ProtectedRegKeyTest, SameTextTwiceStoresIdenticalBytes)
{
    CProtectedRegKey key(m_aliceUserKey);
    open(&key);
    ASSERT_TRUE(key.SetValue(QStringLiteral("same"), QStringLiteral("A")));
    ASSERT_TRUE(key.SetValue(QStringLiteral("same"), QStringLiteral("B")));
    // Deterministic encryption: the same text gives the same stored bytes under any value name.
    EXPECT_EQ(rawValue(QStringLiteral("A")), rawValue(QStringLiteral("B")));
}

TEST_F(ProtectedRegKeyTest, FailedReadsLeaveTheBufferZeroed)
{
    CProtectedRegKey key(m_aliceUserKey);
    open(&key);
    ASSERT_TRUE(key.SetValue(QStringLiteral("0123456789"), QStringLiteral("Value")));
    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, testKey()), ERROR_SUCCESS);
    ASSERT_EQ(raw.SetStringValue(QStringLiteral("Sz"), QStringLiteral("plain")), ERROR_SUCCESS);

    struct Case {
        const char* name;
        DWORD capacity;
    } const cases[] = {
        { "Value", 10 }, // one character short of the terminator
        { "Value", 1 },
        { "Sz", 64 },
        { "Missing", 64 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char16_t> buffer(c.capacity, u'x');
        EXPECT_FALSE(key.QueryValue(buffer.data(), QString::fromLatin1(c.name), c.capacity));
        // Even a failed read leaves nothing partial behind: every unit is zero.
        EXPECT_TRUE(allZero(buffer));
    }
}

TEST_F(ProtectedRegKeyTest, ValueOfAnotherUserNameIsNotReturned)
{
    {
        // Scoped so this writer is gone before a key with the other user name reads the value.
        CProtectedRegKey key(m_aliceUserKey);
        open(&key);
        ASSERT_TRUE(key.SetValue(QStringLiteral("1\nproxy\n8080\nuser\npass\n"), QStringLiteral("ProxyAuth")));
    }
    CProtectedRegKey key(m_renamedUserKey);
    open(&key);
    std::vector<char16_t> buffer(64, u'x');
    EXPECT_FALSE(key.QueryValue(buffer.data(), QStringLiteral("ProxyAuth"), 64));
    EXPECT_TRUE(allZero(buffer));
}

TEST_F(ProtectedRegKeyTest, WithoutEncryptionReadsAndWritesPlainStrings)
{
    CProtectedRegKey key(m_aliceUserKey);
    // With encryption off, SetValue writes an ordinary string readable through CRegKey.
    key.m_encrypt = false;
    open(&key);
    ASSERT_TRUE(key.SetValue(QStringLiteral("visible"), QStringLiteral("Plain")));
    CRegKey raw;
    ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, testKey(), KEY_READ), ERROR_SUCCESS);
    QString stored;
    ASSERT_EQ(raw.QueryStringValue(QStringLiteral("Plain"), &stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, QStringLiteral("visible"));

    std::vector<char16_t> buffer(8, u'x');
    ASSERT_TRUE(key.QueryValue(buffer.data(), QStringLiteral("Plain"), 8));
    EXPECT_EQ(QString::fromUtf16(buffer.data()), QStringLiteral("visible"));
    // Seven characters need a capacity of 8 for the terminator, so 7 fails.
    EXPECT_FALSE(key.QueryValue(buffer.data(), QStringLiteral("Plain"), 7)); // no room for the terminator
}

TEST_F(ProtectedRegKeyTest, WithoutAHandleEverythingFails)
{
    // No Attach call, so there is no handle; writes and reads fail, and the buffer is still
    // zeroed.
    CProtectedRegKey key(m_aliceUserKey);
    EXPECT_FALSE(key.SetValue(QStringLiteral("x"), QStringLiteral("Value")));
    std::vector<char16_t> buffer(4, u'x');
    EXPECT_FALSE(key.QueryValue(buffer.data(), QStringLiteral("Value"), 4));
    EXPECT_TRUE(allZero(buffer));
}

} // namespace
