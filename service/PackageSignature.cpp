/*
 * Checks a detached Ed25519 signature with Crypto++, either over bytes in memory or over a whole
 * file, which is mapped into memory and passed to the same in-memory check. Every refusal returns
 * false with a sentence through Common::Fail, so the caller gets one reason whichever step failed.
 */
#include "service/PackageSignature.h"

#include "common/ErrorText.h"

#include <QFile>

#include <crypto++/xed25519.h>

namespace Service {

bool VerifySignature(QByteArrayView message, const QByteArray& signature, const QByteArray& publicKey, QString* error)
{
    // The sizes are checked first because the verifier is built from a bare pointer and reads
    // exactly kPublicKeyBytes from it, so a shorter key must never reach it.
    if (publicKey.size() != kPublicKeyBytes)
        return Common::Fail(error,
            QStringLiteral("the public key has %1 bytes instead of %2").arg(publicKey.size()).arg(kPublicKeyBytes));
    if (signature.size() != kSignatureBytes)
        return Common::Fail(error,
            QStringLiteral("the signature has %1 bytes instead of %2").arg(signature.size()).arg(kSignatureBytes));
    bool valid = false;
    // Crypto++ reports some failures by throwing. They become a refusal with the exception's text
    // instead of leaving this function.
    try {
        const CryptoPP::ed25519::Verifier verifier(reinterpret_cast<const CryptoPP::byte*>(publicKey.constData()));
        valid = verifier.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(message.data()), size_t(message.size()),
            reinterpret_cast<const CryptoPP::byte*>(signature.constData()), size_t(signature.size()));
    } catch (const CryptoPP::Exception& e) {
        return Common::Fail(
            error, QStringLiteral("the signature could not be checked: %1").arg(QString::fromStdString(e.what())));
    }
    return valid ? true : Common::Fail(error, QStringLiteral("the signature does not match the maker's key"));
}

bool VerifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Common::Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    // An empty file is checked as the empty message instead of being mapped, since there are no
    // bytes to map.
    if (size == 0)
        return VerifySignature({}, signature, publicKey, error);
    // Mapped, not copied: a package can be large, and Ed25519 reads the message twice.
    const uchar* data = file.map(0, size);
    if (!data)
        return Common::Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const bool valid
        = VerifySignature(QByteArrayView(reinterpret_cast<const char*>(data), size), signature, publicKey, error);
    // The mapping is released only after the check has finished reading it. The file itself closes
    // when it goes out of scope.
    file.unmap(const_cast<uchar*>(data));
    return valid;
}

} // namespace Service
