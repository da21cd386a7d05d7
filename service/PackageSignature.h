#pragma once

// Detached Ed25519 signatures of update packages. The service installs a downloaded package
// only when its signature verifies against the maker's public key: the download itself may
// come from anywhere the notice points to.

#include <QByteArray>
#include <QString>

namespace Service {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// Whether signature (64 bytes) is the signature of the whole file at path by the holder of
// publicKey (32 bytes). False with a sentence in *error when the file cannot be read, a key or
// signature has the wrong size, or the signature does not verify.
bool VerifyFileSignature(
    const QString& path, const QByteArray& signature, const QByteArray& publicKey, QString* error = nullptr);

// The same over bytes already in memory.
bool VerifySignature(
    QByteArrayView message, const QByteArray& signature, const QByteArray& publicKey, QString* error = nullptr);

} // namespace Service
