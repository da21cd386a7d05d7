/*
 * Tests the two crypt keys built from an ICryptIdentity. CGlobalCryptKey uses the fixed phrase and
 * the user name, and CSidGlobalCryptKey also adds the SID. The cases compare EncryptedValue output
 * against externally computed vectors and check that nothing is encoded before EnsureKey. They
 * also check how the pass phrases are joined, that a SID is kept once it is known, that concurrent
 * first calls derive the key once, and that SystemCryptIdentity reads the machine setting and the
 * calling login. A key must have EnsureKey called before Crypt or either encoder can succeed.
 */
#include "common/CryptKey.h"
#include "common/CryptTestIdentity.h"
#include "common/EncryptedValue.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using LumiveilTest::FixedCryptIdentity;

namespace {

// Converts to a byte vector so that EXPECT_EQ compares against the test vectors and prints the
// bytes on a mismatch.
std::vector<std::uint8_t> bytes(const QByteArray& array)
{
    return { array.begin(), array.end() };
}

// Test vectors, computed outside this code base:
//   md5 = hashlib.md5(pass_phrase.encode("utf-16-le")).digest()
//   key = md5[:5] + b"\0" * 11           (what CryptDeriveKey(CALG_RC4) gives at 40 bits)
//   rc4(key, ("FID:Admin\n").encode("utf-16-le") + b"\0\0")
// with a ten-line RC4 in Python, and cross-checked with
//   openssl enc -rc4 -provider legacy -provider default -nosalt -K <key hex>
// MD5 of "Rk4!wT9#ALICE" (UTF-16LE) is 2f398179980c00de2f5d4e196b9501b9,
// MD5 of "Rk4!wT9#ALICES-1-22-1-1000" (UTF-16LE) is 53599d2481a5005515dbe692a00a46f1.
const std::vector<std::uint8_t> kUserKeyVector = {
    0x95,
    0x26,
    0x99,
    0xe3,
    0x6a,
    0xc4,
    0x2e,
    0xbe,
    0x8f,
    0xac,
    0x10,
    0x7a,
    0xce,
    0x0a,
    0xdc,
    0x29,
    0x9a,
    0xa3,
    0xdc,
    0x52,
    0x00,
    0x2d,
};
// Holds the same plaintext as the user-key vector, encrypted under the SID-based pass phrase.
const std::vector<std::uint8_t> kSidKeyVector = {
    0x4c,
    0x23,
    0xb4,
    0x5e,
    0xa9,
    0x4c,
    0xa2,
    0xf8,
    0x38,
    0xc0,
    0xec,
    0xea,
    0x4d,
    0x7e,
    0xc7,
    0x02,
    0x1c,
    0x3e,
    0x25,
    0xb4,
    0xf7,
    0xad,
};

TEST(CryptKey, UserKeyMatchesIndependentVector)
{
    FixedCryptIdentity alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"));
    CGlobalCryptKey key(&alice);
    // EnsureKey must come first; without it the encoders fail, as NoKeyBeforeDerivation shows.
    key.EnsureKey();
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::EncodeProtected(key, QStringLiteral("FID:Admin\n"), &stored));
    // EncodeProtected output is compared raw, so no compression wrapper is expected. The
    // 10-character record gives 20 UTF-16 bytes plus a 2-byte terminator, matching the 22-byte
    // vector.
    EXPECT_EQ(bytes(stored), kUserKeyVector);
}

TEST(CryptKey, SidKeyMatchesIndependentVectorWithoutTerminator)
{
    FixedCryptIdentity alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"));
    CSidGlobalCryptKey key(&alice);
    key.EnsureKey();
    QByteArray stored;
    ASSERT_TRUE(EncryptedValue::Encode(key, QStringLiteral("FID:Admin\n"), &stored));
    // Ensures both header bytes exist before they are indexed.
    ASSERT_GE(stored.size(), 2);
    // zlib header at the best compression level.
    EXPECT_EQ(static_cast<std::uint8_t>(stored[0]), 0x78);
    EXPECT_EQ(static_cast<std::uint8_t>(stored[1]), 0xda);
    QByteArray inflated;
    ASSERT_TRUE(EncryptedValue::Inflate(stored, &inflated));
    // Encode's stream inflates to the ciphertext without the terminator. Because each plaintext
    // byte maps to one ciphertext byte, dropping the vector's last 2 bytes gives the expected 20.
    const std::vector<std::uint8_t> expected(kSidKeyVector.begin(), kSidKeyVector.end() - 2);
    EXPECT_EQ(bytes(inflated), expected);
}

TEST(CryptKey, NoKeyBeforeDerivation)
{
    FixedCryptIdentity alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"));
    CGlobalCryptKey key(&alice);
    // Before derivation, Crypt fails and both encoders fail and leave the output array unchanged.
    EXPECT_FALSE(key.HasKey());
    std::uint8_t data[4] = { 1, 2, 3, 4 };
    EXPECT_FALSE(key.Crypt(data, sizeof data));
    QByteArray stored("unchanged");
    EXPECT_FALSE(EncryptedValue::EncodeProtected(key, QStringLiteral("x"), &stored));
    EXPECT_FALSE(EncryptedValue::Encode(key, QStringLiteral("x"), &stored));
    EXPECT_EQ(stored, QByteArray("unchanged"));
}

TEST(CryptKey, PassPhrasesJoinFixedPartUserNameAndSid)
{
    // Worked example: the fixed part "Fixed" plus the name upper-cased gives "FixedAL.ICE-ä". Only
    // ASCII letters change, so "ä" stays lower case, and the SID key appends the SID after that.
    FixedCryptIdentity alice(QStringLiteral("al.ice-ä"), QStringLiteral("S-1-22-1-1000"), QStringLiteral("Fixed"));
    CGlobalCryptKey userKey(&alice);
    CSidGlobalCryptKey sidKey(&alice);
    // Compared without printing: pass phrases are secrets.
    EXPECT_TRUE(userKey.GetPassPhrase() == QStringLiteral("FixedAL.ICE-ä"));
    EXPECT_TRUE(sidKey.GetPassPhrase() == QStringLiteral("FixedAL.ICE-äS-1-22-1-1000"));

    FixedCryptIdentity nameless(QString(), QStringLiteral("S-1-22-1-7"), QStringLiteral("Fixed"));
    // UserName returns false for an empty name, so the user key is just the fixed part and the SID
    // key appends the SID directly to it.
    EXPECT_TRUE(CGlobalCryptKey(&nameless).GetPassPhrase() == QStringLiteral("Fixed"));
    EXPECT_TRUE(CSidGlobalCryptKey(&nameless).GetPassPhrase() == QStringLiteral("FixedS-1-22-1-7"));
}

TEST(CryptKey, SidIsAskedForAgainUntilItIsKnownThenKept)
{
    FixedCryptIdentity identity(QStringLiteral("u"), QString(), QStringLiteral("F"));
    CSidGlobalCryptKey key(&identity);
    // With an empty SID, the phrase is the fixed part plus the upper-cased name only.
    EXPECT_TRUE(key.GetPassPhrase() == QStringLiteral("FU"));
    identity.setSid(QStringLiteral("S-1-22-1-5"));
    EXPECT_TRUE(key.GetPassPhrase() == QStringLiteral("FUS-1-22-1-5"));
    identity.setSid(QStringLiteral("S-1-22-1-6"));
    // The first non-empty SID is kept; a later change of the identity's SID does not alter the
    // phrase.
    EXPECT_TRUE(key.GetPassPhrase() == QStringLiteral("FUS-1-22-1-5"));
}

TEST(CryptKey, UpperCasesOnlyAsciiLetters)
{
    // Only a–z are upper-cased; digits, punctuation and non-ASCII letters such as é, ß and ÿ pass
    // through unchanged.
    EXPECT_EQ(UpperCaseAsciiLetters(QStringLiteral("abz-AZ_09 éßÿ")), QStringLiteral("ABZ-AZ_09 éßÿ"));
}

TEST(CryptKey, ConcurrentFirstUsersDeriveOnce)
{
    FixedCryptIdentity alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"));
    CGlobalCryptKey key(&alice);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&key] { key.EnsureKey(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(key.HasKey());
    EXPECT_EQ(alice.userNameCalls(), 1);
    key.EnsureKey();
    EXPECT_EQ(alice.userNameCalls(), 1);
}

class SystemIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }
    LumiveilTest::TestEnvironment m_env;
};

TEST_F(SystemIdentityTest, FixedPassPhraseComesFromMachineSettingWithBuiltInDefault)
{
    // The same reference is read again after the registry changes, so FixedPassPhrase reads the
    // setting on each call rather than caching it.
    const ICryptIdentity& system = SystemCryptIdentity();
    EXPECT_TRUE(system.FixedPassPhrase() == QStringLiteral("Rk4!wT9#"));

    Platform::CRegKey machine;
    ASSERT_EQ(machine.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(machine.SetStringValue(QStringLiteral("CryptPassPhrase"), QStringLiteral("site phrase")),
        Platform::ERROR_SUCCESS);
    EXPECT_TRUE(system.FixedPassPhrase() == QStringLiteral("site phrase"));

    // An empty setting does not turn the phrase off.
    ASSERT_EQ(machine.SetStringValue(QStringLiteral("CryptPassPhrase"), QString()), Platform::ERROR_SUCCESS);
    EXPECT_TRUE(system.FixedPassPhrase() == QStringLiteral("Rk4!wT9#"));
}

TEST_F(SystemIdentityTest, UserIsTheCallingLoginNameAndItsSid)
{
    const ICryptIdentity& system = SystemCryptIdentity();
    QString name;
    ASSERT_TRUE(system.UserName(&name));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(system.UserSid(), Platform::CurrentUserSid());
    // Local SIDs in this environment are expected to carry this prefix.
    EXPECT_TRUE(system.UserSid().startsWith(QStringLiteral("S-1-22-1-")));

    // The test expects a key built without an identity to use the system one, joining the default
    // fixed phrase, the upper-cased login name and the current SID.
    CSidGlobalCryptKey key;
    EXPECT_TRUE(
        key.GetPassPhrase() == QStringLiteral("Rk4!wT9#") + UpperCaseAsciiLetters(name) + Platform::CurrentUserSid());
}

} // namespace
