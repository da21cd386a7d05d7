#pragma once

// Keys of the encrypted and protected registry values.
//
// A key is derived once per process from a pass phrase: the MD5 hash of the pass phrase's
// UTF-16LE bytes (no terminator), of which RC4 keying uses the first 5 bytes followed by
// 11 zero bytes. That is exactly what the Microsoft Base Cryptographic Provider produces for
// CryptDeriveKey(CALG_RC4) with its default 40-bit length, so values stay byte-compatible
// with those written through CryptoAPI. Every encrypt or decrypt call runs the RC4 key stream
// from its start, so equal texts give equal bytes and calls never share cipher state.

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Where a key's pass phrase comes from. The default reads the running system; tests pass
// their own identity to write values "as another user" without switching users.
class ICryptIdentity {
public:
    virtual ~ICryptIdentity() = default;
    // The fixed part of every pass phrase.
    virtual QString FixedPassPhrase() const = 0;
    // Login name of the calling user; false when it cannot be obtained.
    virtual bool UserName(QString* name) const = 0;
    // Textual SID of the calling user; empty when it cannot be obtained.
    virtual QString UserSid() const = 0;
};

// Built-in default of the fixed pass phrase. Machines that need another one set the
// REG_SZ "CryptPassPhrase" under HKEY_LOCAL_MACHINE\Software\Vantorel\Lumiveil.
inline constexpr char16_t kDefaultCryptPassPhrase[] = u"Rk4!wT9#";
inline constexpr char16_t kCryptPassPhraseValue[] = u"CryptPassPhrase";

// The identity of the running process: the machine's pass-phrase setting (or its default),
// the login name of the effective uid and its SID "S-1-22-1-<uid>".
class CSystemCryptIdentity : public ICryptIdentity {
public:
    QString FixedPassPhrase() const override;
    bool UserName(QString* name) const override;
    QString UserSid() const override;
};
const ICryptIdentity& SystemCryptIdentity();

// Upper-cases the letters a-z only, as the C run time's default locale does.
QString UpperCaseAsciiLetters(const QString& text);

// Owner of one derived RC4 key.
class CCryptKey {
public:
    CCryptKey() = default;
    virtual ~CCryptKey();
    CCryptKey(const CCryptKey&) = delete;
    CCryptKey& operator=(const CCryptKey&) = delete;

    bool HasKey() const { return m_derived.load(std::memory_order_acquire); }

    // Encrypts or decrypts data in place (RC4 is its own inverse), starting the key stream
    // afresh. False when no key has been derived.
    bool Crypt(std::uint8_t* data, std::size_t size) const;

protected:
    // Derives the key from a pass phrase; called once, under the owner's lock.
    void DeriveFrom(const QString& passPhrase);

private:
    static constexpr std::size_t kKeyBytes = 16;
    std::array<std::uint8_t, kKeyBytes> m_key {};
    std::atomic<bool> m_derived { false };
};

// Key from the fixed pass phrase and the upper-cased user name (protected values).
class CGlobalCryptKey : public CCryptKey {
public:
    // identity: null for the running system.
    explicit CGlobalCryptKey(const ICryptIdentity* identity = nullptr);
    ~CGlobalCryptKey() override;

    // Derives the key once; concurrent first callers wait for one derivation.
    void EnsureKey();

    // The pass phrase is secret: never log it.
    virtual QString GetPassPhrase();

protected:
    const ICryptIdentity& Identity() const { return *m_identity; }

private:
    const ICryptIdentity* m_identity;
    std::mutex m_mutex;
};

// Key that also binds the user's SID (encrypted values).
class CSidGlobalCryptKey : public CGlobalCryptKey {
public:
    explicit CSidGlobalCryptKey(const ICryptIdentity* identity = nullptr);
    QString GetPassPhrase() override;

private:
    std::mutex m_sidMutex;
    QString m_sid; // cached; empty until it could be obtained
};

// The two process-wide keys: the SID-bound key of every CEncryptedRegKey and the user key
// of every CProtectedRegKey. Both live until the process ends.
CSidGlobalCryptKey& SidGlobalCryptKey();
CGlobalCryptKey& UserGlobalCryptKey();
