/*
 * Tests CEncryptedRegKey on the fixture's private registry, opening the test key in
 * HKEY_CURRENT_USER with the 64-bit view flag. The cases cover key derivation on construction and
 * Open with and without create. They also cover round trips stored as REG_BINARY, a
 * 65535-character limit that keeps the old value, and identical bytes for identical text. Finally,
 * they check rejection of values of the wrong type, the wrong size or a non-zlib stream, and that
 * keys for another name or SID decode to different text of the same length.
 */
#include "common/EncryptedRegKey.h"
#include "common/EncryptedValue.h"

#include "CryptRegistryFixture.h"

using namespace Platform;

namespace {

class EncryptedRegKeyTest : public LumiveilTest::CryptRegistryTest {
protected:
    static QString longText(qsizetype n)
    {
        // Fills the string with repeating a..z, so 28 characters give "a" to "z" followed by "ab";
        // the content is fixed, so read-back can be compared.
        QString text(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            text[i] = QChar(static_cast<char16_t>(u'a' + i % 26));
        return text;
    }
};

TEST_F(EncryptedRegKeyTest, ConstructionDerivesTheKey)
{
    EXPECT_FALSE(m_aliceKey.HasKey());
    CEncryptedRegKey key(m_aliceKey);
    // The test expects constructing the registry key to derive the key of the passed crypt key
    // object.
    EXPECT_TRUE(m_aliceKey.HasKey());
}

TEST_F(EncryptedRegKeyTest, OpenWithoutCreateNeedsAnExistingKey)
{
    CEncryptedRegKey key(m_aliceKey);
    // Without create, Open fails while the key is missing; once created, a plain Open succeeds.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, testKey(), false, KEY_WOW64_64KEY));
    EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), true, KEY_WOW64_64KEY));
    EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), false, KEY_WOW64_64KEY));
}

TEST_F(EncryptedRegKeyTest, RoundTripsAsBinaryValues)
{
    CEncryptedRegKey key(m_aliceKey);
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), true, KEY_WOW64_64KEY));
    // Covers empty text, short text and 65535 characters, the longest length accepted in the next
    // test.
    for (qsizetype n : { qsizetype(0), qsizetype(10), qsizetype(65535) }) {
        SCOPED_TRACE(n);
        const QString text = longText(n);
        ASSERT_TRUE(key.SetValue(QStringLiteral("Value"), text));
        // Preset so that even the empty round trip shows that QueryValue overwrote the output.
        QString read = QStringLiteral("previous");
        ASSERT_TRUE(key.QueryValue(QStringLiteral("Value"), &read));
        EXPECT_TRUE(read == text);

        CRegKey raw;
        ASSERT_EQ(raw.Open(HKEY_CURRENT_USER, testKey(), KEY_READ), ERROR_SUCCESS);
        DWORD type = 0;
        QByteArray data;
        ASSERT_EQ(raw.QueryValue(QStringLiteral("Value"), &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
    }
}

TEST_F(EncryptedRegKeyTest, RefusesTooLongTextAndKeepsTheOldValue)
{
    CEncryptedRegKey key(m_aliceKey);
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), true, KEY_WOW64_64KEY));
    ASSERT_TRUE(key.SetValue(QStringLiteral("Value"), QStringLiteral("old")));
    // 65536 characters are refused both for an existing value, which keeps "old", and for a new
    // name, which is never created.
    EXPECT_FALSE(key.SetValue(QStringLiteral("Value"), longText(65536)));
    EXPECT_FALSE(key.SetValue(QStringLiteral("Other"), longText(65536)));
    QString read;
    ASSERT_TRUE(key.QueryValue(QStringLiteral("Value"), &read));
    EXPECT_EQ(read, QStringLiteral("old"));
    EXPECT_FALSE(key.QueryValue(QStringLiteral("Other"), &read));
}

TEST_F(EncryptedRegKeyTest, SameTextTwiceStoresIdenticalBytes)
{
    CEncryptedRegKey key(m_aliceKey);
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), true, KEY_WOW64_64KEY));
    ASSERT_TRUE(key.SetValue(QStringLiteral("A"), QStringLiteral("same text")));
    ASSERT_TRUE(key.SetValue(QStringLiteral("B"), QStringLiteral("same text")));
    const QByteArray a = rawValue(QStringLiteral("A"));
    EXPECT_FALSE(a.isEmpty());
    // Equal text gives equal stored bytes, so no per-value random input goes into the encoding.
    EXPECT_EQ(a, rawValue(QStringLiteral("B")));
}

TEST_F(EncryptedRegKeyTest, ValuesOfOtherTypesOrSizesFailWithoutTouchingTheText)
{
    CRegKey raw;
    ASSERT_EQ(raw.Create(HKEY_CURRENT_USER, testKey()), ERROR_SUCCESS);
    ASSERT_EQ(raw.SetStringValue(QStringLiteral("Sz"), QStringLiteral("plain text")), ERROR_SUCCESS);
    // One byte over kMaxStoredBytes, so the size check alone must reject it.
    ASSERT_EQ(raw.SetBinaryValue(QStringLiteral("Huge"), QByteArray(EncryptedValue::kMaxStoredBytes + 1, 'x')),
        ERROR_SUCCESS);
    ASSERT_EQ(raw.SetBinaryValue(QStringLiteral("Junk"), QByteArray("no zlib stream")), ERROR_SUCCESS);

    CEncryptedRegKey key(m_aliceKey);
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), false, KEY_WOW64_64KEY));
    // "Missing" is never written; every failing read must leave the text unchanged.
    for (const char* name : { "Sz", "Huge", "Junk", "Missing" }) {
        SCOPED_TRACE(name);
        QString text = QStringLiteral("untouched");
        EXPECT_FALSE(key.QueryValue(QString::fromLatin1(name), &text));
        EXPECT_EQ(text, QStringLiteral("untouched"));
    }
}

TEST_F(EncryptedRegKeyTest, AnotherUserNameOrSidReadsMeaninglessText)
{
    const QString record = QStringLiteral("FID:Admin\nUSR:\nEML:a@b.c\nPWD:pw\n");
    {
        CEncryptedRegKey key(m_aliceKey);
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), true, KEY_WOW64_64KEY));
        ASSERT_TRUE(key.SetValue(QStringLiteral("Admin"), record));
    }
    // The renamed identity keeps the SID, and the other identity keeps the name; either difference
    // changes the pass phrase.
    for (CSidGlobalCryptKey* other : { &m_renamedKey, &m_otherSidKey }) {
        CEncryptedRegKey key(*other);
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey(), false, KEY_WOW64_64KEY));
        QString text;
        // The stream inflates; the text is garbage of the same length.
        ASSERT_TRUE(key.QueryValue(QStringLiteral("Admin"), &text));
        // A different key decodes to text of the same length but different content, with no trace
        // of the record's fields.
        EXPECT_EQ(text.size(), record.size());
        EXPECT_FALSE(text == record);
        EXPECT_FALSE(text.contains(QStringLiteral("FID:")));
    }
}

} // namespace
