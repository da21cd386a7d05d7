#pragma once

// How this installation accepts and installs updates. Each is a value under HKLM
// Software\Vantorel\Lumiveil\Update with a built-in default, so that a deployment (or a test)
// can use its own signing key or package manager without rebuilding the service:
//
//   "PublicKey"       64 hex digits: the maker's Ed25519 key that every package must be signed by
//   "PackageName"     the package an update must be ("lumiveil")
//   "InstallCommand"  the program and its arguments, separated by blanks, that install a
//                     package; the package's file is added as the last argument
//                     ("/usr/bin/dpkg --force-confold -i")
//   "DownloadFolder"  where packages are downloaded to; default $CACHE_DIRECTORY (set by
//                     systemd), else $XDG_CACHE_HOME/lumiveil-updates, else ~/.cache/...
//
// A malformed key gives the default with a warning that names the value.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Service {

struct UpdateSettings {
    QByteArray publicKey; // 32 bytes
    QString packageName;
    QStringList installCommand; // program first
    QString downloadFolder;
};

UpdateSettings DefaultUpdateSettings();
UpdateSettings LoadUpdateSettings();

} // namespace Service
