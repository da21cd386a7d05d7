/*
 * Tests Service::VerifyFileSignature with Ed25519 signatures made by Crypto++. A fixture key pair
 * signs an in-memory package, and Write stores the bytes as package.deb in a temporary directory
 * before each call. A refusal must return false and fill the error text.
 */
#include "service/PackageSignature.h"

#include <QFile>
#include <QTemporaryDir>

#include <crypto++/osrng.h>
#include <crypto++/xed25519.h>

#include <gtest/gtest.h>

namespace {

struct KeyPair {
    QByteArray publicKey;
    CryptoPP::ed25519::Signer signer;
};

// The signer generates the key pair; the public key bytes are copied out of the private key
// object.
KeyPair MakeKeyPair()
{
    CryptoPP::AutoSeededRandomPool random;
    KeyPair pair { {}, CryptoPP::ed25519::Signer(random) };
    const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(pair.signer.GetPrivateKey());
    pair.publicKey = QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), Service::kPublicKeyBytes);
    return pair;
}

// SignMessage is const on the signer, so the pair can be taken by const reference; the signature
// buffer is sized to kSignatureBytes.
QByteArray Sign(const KeyPair& pair, const QByteArray& message)
{
    CryptoPP::AutoSeededRandomPool random;
    QByteArray signature(Service::kSignatureBytes, '\0');
    pair.signer.SignMessage(random, reinterpret_cast<const CryptoPP::byte*>(message.constData()),
        size_t(message.size()), reinterpret_cast<CryptoPP::byte*>(signature.data()));
    return signature;
}

class PackageSignatureTest : public testing::Test {
protected:
    // Every call truncates and rewrites the same path, so each case verifies only its own bytes.
    QString Write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("package.deb"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    KeyPair m_maker = MakeKeyPair();
    // Starts with the "!<arch>\n" ar magic that .deb files carry, followed by 200000 filler bytes.
    QByteArray m_package = QByteArray("!<arch>\n") + QByteArray(200000, 'p');
};

TEST_F(PackageSignatureTest, TheMakersSignatureOverTheWholeFileVerifies)
{
    QString error;
    EXPECT_TRUE(Service::VerifyFileSignature(Write(m_package), Sign(m_maker, m_package), m_maker.publicKey, &error))
        << error.toStdString();
}

TEST_F(PackageSignatureTest, EveryOtherPackageOrSignatureIsRefused)
{
    const QByteArray signature = Sign(m_maker, m_package);
    QByteArray changed = m_package;
    // One byte in the middle of the file and the low bit of signature byte 10 are changed, so each
    // differs from the signed data by a single position.
    changed[100000] = 'q';
    QByteArray badSignature = signature;
    badSignature[10] = char(badSignature[10] ^ 1);
    const KeyPair other = MakeKeyPair();
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray signature;
        QByteArray key;
    } cases[] = {
        { "one byte changed", changed, signature, m_maker.publicKey },
        { "truncated", m_package.left(m_package.size() / 2), signature, m_maker.publicKey },
        { "empty file", QByteArray(), signature, m_maker.publicKey },
        { "signed by another key", m_package, Sign(other, m_package), m_maker.publicKey },
        { "a changed signature", m_package, badSignature, m_maker.publicKey },
        { "no signature", m_package, QByteArray(), m_maker.publicKey },
        { "a short signature", m_package, signature.left(63), m_maker.publicKey },
        { "a short key", m_package, signature, m_maker.publicKey.left(31) },
    };
    // Cases 7 and 8 are one byte short of an Ed25519 signature (64) and public key (32).
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(Service::VerifyFileSignature(Write(c.file), c.signature, c.key, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST_F(PackageSignatureTest, AMissingFileIsAnError)
{
    QString error;
    EXPECT_FALSE(Service::VerifyFileSignature(
        m_dir.filePath(QStringLiteral("none.deb")), Sign(m_maker, m_package), m_maker.publicKey, &error));
    // The error text must name the missing file.
    EXPECT_TRUE(error.contains(QStringLiteral("none.deb"))) << error.toStdString();
}

} // namespace
