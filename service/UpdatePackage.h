#pragma once

// Deciding whether a downloaded package may be installed, and starting its installation.
// A package is accepted only when all of these hold, in this order (the later checks read
// the package, which is done only once its signature has made it the maker's):
//   1. its detached signature verifies against the maker's public key;
//   2. it is the product's package (its "Package" field);
//   3. its "Version" field is the version the update notice announced;
//   4. that version is newer than the installed one.
// A refused package is deleted with its signature.

#include "service/UpdateSettings.h"

#include <QString>

namespace Service {

struct PackageCheck {
    QString packagePath;
    QString signaturePath; // 64 raw bytes
    QString announcedVersion;
    QString installedVersion;
};

// True when the package may be installed; false with the reason, the files deleted.
bool AcceptUpdatePackage(const PackageCheck& check, const UpdateSettings& settings, QString* error = nullptr);

// A control field of a Debian package (dpkg-deb --field); empty when it cannot be read.
QString PackageField(const QString& packagePath, const QString& field);

// Starts the install command with the package's file as its last argument, detached (in its
// own session, so that the service's own restart by the package does not end it). False
// with a sentence when it could not be started.
bool StartInstaller(
    const QStringList& command, const QString& packagePath, qint64* pid = nullptr, QString* error = nullptr);

} // namespace Service
