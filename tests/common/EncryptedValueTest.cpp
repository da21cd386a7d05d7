/*
 * Exercises EncryptedValue's two stored forms for one derived user key: Encode/Decode, which turn
 * a QString into a zlib stream and back, and EncodeProtected/DecodeProtectedInPlace, which keep
 * the UTF-16 text plus terminator uncompressed. The fixture builds a fixed identity and a
 * CSidGlobalCryptKey on it, and calls EnsureKey before any test runs. The tests pin down the size
 * limits on both sides (kMaxTextChars for writing, kMaxStoredBytes for reading), that output is
 * deterministic, and that every rejected input leaves the caller's output untouched.
 */
#include "common/EncryptedValue.h"
#include "common/CryptKey.h"
#include "common/CryptTestIdentity.h"

#include <gtest/gtest.h>

#include <zlib.h>

using LumiveilTest::FixedCryptIdentity;

namespace {

class EncryptedValueTest : public ::testing::Test {
protected:
    // Every test gets a fresh identity and key; EnsureKey runs in the constructor so the key
    // exists before the first Encode or Decode.
    EncryptedValueTest()
        : m_alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"))
        , m_key(&m_alice)
    {
        m_key.EnsureKey();
    }

    // Text of n characters that is not all one letter and leaves ASCII.
    static QString textOf(qsizetype n)
    {
        QString text(n, Qt::Uninitialized);
        // Characters run from 0x20 to 0x201F in steps of 7919 modulo 0x2000, so the text does not
        // compress away. For example, i = 1 gives 0x20 + 7919 = 0x1F0F.
        for (qsizetype i = 0; i < n; ++i)
            text[i] = QChar(static_cast<char16_t>(0x20 + (i * 7919) % 0x2000));
        return text;
    }

    FixedCryptIdentity m_alice;
    CSidGlobalCryptKey m_key;
};

TEST_F(EncryptedValueTest, RoundTripsTextsUpToTheLimit)
{
    // Covers the empty text, one character, a mid-sized text and exactly kMaxTextChars, the
    // longest text Encode accepts.
    for (qsizetype n : { qsizetype(0), qsizetype(1), qsizetype(40000), EncryptedValue::kMaxTextChars }) {
        SCOPED_TRACE(n);
        const QString text = textOf(n);
        QByteArray stored;
        ASSERT_TRUE(EncryptedValue::Encode(m_key, text, &stored));
        // The non-empty starting value shows that Decode replaces the output, even with an empty
        // result.
        QString read = QStringLiteral("previous");
        ASSERT_TRUE(EncryptedValue::Decode(m_key, stored, &read));
        EXPECT_TRUE(read == text);
    }
}

TEST_F(EncryptedValueTest, EmptyTextIsTheStreamOfNoBytes)
{
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::Encode(m_key, QString(), &stored));
    // The 64 zero bytes are only room for the output; compress2 shrinks size to the real stream
    // length.
    QByteArray expected(64, '\0');
    uLongf size = expected.size();
    // A zlib stream of no input at level 9. Encoding the empty text must give exactly these bytes,
    // with nothing from the key added.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &size, nullptr, 0, 9), Z_OK);
    expected.truncate(size);
    EXPECT_EQ(stored, expected);
}

TEST_F(EncryptedValueTest, RefusesTextsOverTheLimit)
{
    QByteArray stored("unchanged");
    // One character over the limit is refused by both encoders before they write anything to the
    // output.
    EXPECT_FALSE(EncryptedValue::Encode(m_key, textOf(EncryptedValue::kMaxTextChars + 1), &stored));
    EXPECT_FALSE(EncryptedValue::EncodeProtected(m_key, textOf(EncryptedValue::kMaxTextChars + 1), &stored));
    EXPECT_EQ(stored, QByteArray("unchanged"));
}

TEST_F(EncryptedValueTest, SameTextGivesSameBytes)
{
    QByteArray first;
    QByteArray second;
    // The same text under the same key must give identical bytes, so no random part enters the
    // encoding.
    ASSERT_TRUE(EncryptedValue::Encode(m_key, QStringLiteral("FID:1\nUSR:x\n"), &first));
    ASSERT_TRUE(EncryptedValue::Encode(m_key, QStringLiteral("FID:1\nUSR:x\n"), &second));
    EXPECT_EQ(first, second);
}

TEST_F(EncryptedValueTest, RejectsBytesThatAreNotOneWholeStream)
{
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::Encode(m_key, textOf(3000), &stored));
    // Empty bytes, non-zlib bytes, half a stream, and a stream whose last four bytes (the zlib
    // checksum trailer) are overwritten.
    const QByteArray cases[] = {
        QByteArray(), QByteArray("not zlib at all"),
        stored.left(stored.size() / 2), // truncated
        stored.left(stored.size() - 4) + QByteArray(4, 'x'), // bad checksum
    };
    for (const QByteArray& bytes : cases) {
        QString text = QStringLiteral("previous");
        EXPECT_FALSE(EncryptedValue::Decode(m_key, bytes, &text));
        // A failed Decode leaves the output at its old value.
        EXPECT_EQ(text, QStringLiteral("previous"));
    }
}

TEST_F(EncryptedValueTest, TheLongestTextIsStoredWithinTheReadLimit)
{
    // Cipher text does not compress: the stream is longer than the text's bytes.
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::Encode(m_key, textOf(EncryptedValue::kMaxTextChars), &stored));
    // The UTF-16 text is 2 bytes per character, and the stored stream must be larger still, yet
    // within the read limit.
    EXPECT_GT(stored.size(), 2 * EncryptedValue::kMaxTextChars);
    EXPECT_LE(stored.size(), EncryptedValue::kMaxStoredBytes);
}

TEST_F(EncryptedValueTest, RejectsStoredValuesOverTheReadLimit)
{
    // A whole zlib stream (stored blocks) longer than any value the writer produces.
    QByteArray plain(EncryptedValue::kMaxStoredBytes, Qt::Uninitialized);
    // A fixed-seed linear congruential generator fills the buffer with bytes zlib cannot shrink.
    quint32 state = 12345;
    for (char& c : plain) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    QByteArray stream(compressBound(plain.size()), Qt::Uninitialized);
    uLongf size = stream.size();
    // Level 0 writes stored blocks, so the stream is the input plus block and header overhead,
    // just over kMaxStoredBytes.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.constData()), plain.size(), 0),
        Z_OK);
    stream.truncate(size);
    ASSERT_GT(stream.size(), EncryptedValue::kMaxStoredBytes);
    QString read;
    EXPECT_FALSE(EncryptedValue::Decode(m_key, stream, &read));
    // A hundred bytes less is a value that reads.
    uLongf smaller = stream.size();
    // Reuses the buffer. The smaller input needs less room than the first stream, so its size is
    // enough capacity.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &smaller,
                  reinterpret_cast<const Bytef*>(plain.constData()), plain.size() - 100, 0),
        Z_OK);
    stream.truncate(smaller);
    ASSERT_LE(stream.size(), EncryptedValue::kMaxStoredBytes);
    // Decode accepts any whole stream within kMaxStoredBytes, even though no writer produced these
    // bytes.
    EXPECT_TRUE(EncryptedValue::Decode(m_key, stream, &read));
}

TEST_F(EncryptedValueTest, OddInflatedByteIsDropped)
{
    // A stream of three plain bytes: one character and a stray byte.
    const QByteArray plain("\x01\x02\x03", 3);
    QByteArray stream(64, '\0');
    uLongf size = stream.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.constData()), plain.size(), 9),
        Z_OK);
    stream.truncate(size);
    QString text;
    ASSERT_TRUE(EncryptedValue::Decode(m_key, stream, &text));
    // Three inflated bytes make one two-byte UTF-16 unit, and the leftover odd byte is discarded
    // rather than failing the read.
    EXPECT_EQ(text.size(), 1);
}

TEST_F(EncryptedValueTest, ProtectedFormatIsTextAndTerminatorEncrypted)
{
    const QString text = QStringLiteral("1\nproxy\n8080\nuser\npass\n");
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::EncodeProtected(m_key, text, &stored));
    // The protected form is not compressed: 2 bytes per character plus 2 for the terminator.
    ASSERT_EQ(stored.size(), 2 * text.size() + 2);
    // Holds the text plus one terminator unit, the exact size of the stored bytes.
    std::vector<char16_t> buffer(text.size() + 1);
    std::memcpy(buffer.data(), stored.constData(), stored.size());
    // Decryption happens in the caller's buffer, and the terminator comes back as a zero unit.
    ASSERT_TRUE(EncryptedValue::DecodeProtectedInPlace(m_key, buffer.data(), stored.size()));
    EXPECT_EQ(buffer.back(), u'\0');
    EXPECT_TRUE(QString::fromUtf16(buffer.data()) == text);
}

TEST_F(EncryptedValueTest, ProtectedValueOfAnotherUserIsRejected)
{
    // The second identity shares the SID string but has another user name, so its derived key
    // differs.
    FixedCryptIdentity bob(QStringLiteral("bob"), QStringLiteral("S-1-22-1-1000"));
    CSidGlobalCryptKey bobKey(&bob);
    bobKey.EnsureKey();
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::EncodeProtected(bobKey, QStringLiteral("secret text"), &stored));
    std::vector<char16_t> buffer(stored.size() / 2);
    std::memcpy(buffer.data(), stored.constData(), stored.size());
    // Decoding another key's protected value fails instead of returning scrambled text.
    EXPECT_FALSE(EncryptedValue::DecodeProtectedInPlace(m_key, buffer.data(), stored.size()));
}

} // namespace
