/*
 * Derives the key for stored values from a pass phrase: a machine-wide phrase from the registry or
 * a built-in default, then the upper-cased user name, then, for the SID-bound key, the user's SID.
 * The phrase is hashed with MD5 as UTF-16LE and the digest's first five bytes key RC4, which Crypt
 * applies in place. Encrypting and decrypting are the same call. Keys are derived on the first
 * EnsureKey and shared through function-local statics.
 */
#include "common/CryptKey.h"

#include "platform/registry/Registry.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/arc4.h>
#include <cryptopp/md5.h>
#include <cryptopp/misc.h>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr char16_t kMachineProductKey[] = u"Software\\Vantorel\\Lumiveil";
// GetUserNameW was given a 256-character buffer: longer names count as unknown.
constexpr qsizetype kMaxUserNameChars = 255;
// The setting is a short phrase; anything longer is not one.
constexpr Platform::DWORD kMaxPassPhraseChars = 1024;

// MD5 yields 16 bytes, of which a 40-bit RC4 key keeps 5; the provider pads the rest with
// zero salt.
constexpr std::size_t kRc4KeyBits = 40;

} // namespace

// Only a to z change, so "josé" becomes "JOSé" and other letters keep their case.
QString UpperCaseAsciiLetters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return result;
}

QString CSystemCryptIdentity::FixedPassPhrase() const
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QString::fromUtf16(kMachineProductKey),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        == Platform::ERROR_SUCCESS) {
        QString value;
        // An empty value counts as absent, and the built-in default phrase is used instead.
        if (key.QueryStringValue(QString::fromUtf16(kCryptPassPhraseValue), &value, kMaxPassPhraseChars)
                == Platform::ERROR_SUCCESS
            && !value.isEmpty())
            return value;
    }
    return QString::fromUtf16(kDefaultCryptPassPhrase);
}

bool CSystemCryptIdentity::UserName(QString* name) const
{
    // getpwuid_r: worker threads may ask at the same time as the main thread.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, and a fixed buffer size is used then.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return false;
    const QString result = QString::fromLocal8Bit(found->pw_name);
    // A name that is empty or over the limit returns false, so the phrase gets no user part.
    if (result.isEmpty() || result.size() > kMaxUserNameChars)
        return false;
    *name = result;
    return true;
}

QString CSystemCryptIdentity::UserSid() const
{
    return Platform::CurrentUserSid();
}

const ICryptIdentity& SystemCryptIdentity()
{
    static const CSystemCryptIdentity identity;
    return identity;
}

CCryptKey::~CCryptKey()
{
    CryptoPP::SecureWipeBuffer(m_key.data(), m_key.size());
}

bool CCryptKey::Crypt(std::uint8_t* data, std::size_t size) const
{
    if (!HasKey())
        return false;
    // An empty buffer succeeds without building a cipher.
    if (size == 0)
        return true;
    try {
        // A new cipher on each call starts the keystream from its beginning. Each buffer is
        // therefore processed on its own, and calling Crypt again with the same key restores the
        // original bytes.
        CryptoPP::Weak::ARC4 cipher(m_key.data(), m_key.size());
        cipher.ProcessString(data, size);
    } catch (const CryptoPP::Exception&) {
        return false;
    }
    return true;
}

void CCryptKey::DeriveFrom(const QString& passPhrase)
{
    // QString holds UTF-16 in host order; this platform is little-endian like Windows.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pass phrases are hashed as UTF-16LE");
    std::array<std::uint8_t, CryptoPP::Weak::MD5::DIGESTSIZE> digest {};
    try {
        CryptoPP::Weak::MD5 md5;
        md5.CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(passPhrase.utf16()),
            static_cast<std::size_t>(passPhrase.size()) * sizeof(char16_t));
    } catch (const CryptoPP::Exception&) {
        return; // no key: every later encrypt or decrypt fails
    }
    // Only kRc4KeyBits / 8 = 5 digest bytes are kept. The rest of m_key is zeroed, and Crypt hands
    // all of m_key to the cipher.
    m_key.fill(0);
    std::copy_n(digest.begin(), kRc4KeyBits / 8, m_key.begin());
    CryptoPP::SecureWipeBuffer(digest.data(), digest.size());
    // The flag is stored last with release ordering, after the key bytes are written, so a reader
    // that loads it with acquire ordering sees the complete key.
    m_derived.store(true, std::memory_order_release);
}

CGlobalCryptKey::CGlobalCryptKey(const ICryptIdentity* identity)
    : m_identity(identity ? identity : &SystemCryptIdentity())
{
}

CGlobalCryptKey::~CGlobalCryptKey() = default;

void CGlobalCryptKey::EnsureKey()
{
    // The check without the lock is the fast path. The second check under the mutex stops two
    // threads that both saw no key from deriving it twice.
    if (HasKey())
        return;
    std::lock_guard lock(m_mutex);
    if (HasKey())
        return;
    DeriveFrom(GetPassPhrase());
}

QString CGlobalCryptKey::GetPassPhrase()
{
    QString passPhrase = m_identity->FixedPassPhrase();
    QString user;
    // With fixed phrase "P" and user "ann" the phrase is "PANN". When the name is unknown, the
    // phrase is the fixed part alone.
    if (m_identity->UserName(&user))
        passPhrase += UpperCaseAsciiLetters(user);
    return passPhrase;
}

CSidGlobalCryptKey::CSidGlobalCryptKey(const ICryptIdentity* identity)
    : CGlobalCryptKey(identity)
{
}

QString CSidGlobalCryptKey::GetPassPhrase()
{
    QString sid;
    {
        std::lock_guard lock(m_sidMutex);
        if (m_sid.isEmpty())
            m_sid = Identity().UserSid(); // a failure stays empty and is tried again next time
        sid = m_sid;
    }
    // The SID goes after the user part, so the phrase is fixed phrase + USER + SID, and an empty
    // SID leaves it as the base key's phrase.
    return CGlobalCryptKey::GetPassPhrase() + sid;
}

CSidGlobalCryptKey& SidGlobalCryptKey()
{
    // Function-local statics are built once on first use, and that construction is thread-safe in
    // C++11 and later.
    static CSidGlobalCryptKey key;
    return key;
}

CGlobalCryptKey& UserGlobalCryptKey()
{
    static CGlobalCryptKey key;
    return key;
}
