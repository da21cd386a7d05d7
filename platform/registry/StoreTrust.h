#pragma once

// Which folders and files of the registry store this process may believe.
//
// The machine hives decide what every user of the computer runs and where the product
// connects, so, as on Windows, only their administrator may write them. A system root is
// trusted when it is a real folder (not a symbolic link) owned by root or by the calling
// user that nobody else may write, below folders that nobody else can rename or replace.
// The root's owner is then the hives' administrator:
//   - owned by root: a shared root. Root writes the machine hives; everyone else opens them
//     read-only and never creates them. Each user keeps a hive in the sticky `users` folder.
//   - owned by the caller: a per-user root (a developer's or demo machine without an
//     installed root, tests). The caller administers its own machine hives there.
// Files of the store are never reached through a symbolic link, and a file or folder with
// the wrong owner or a group/other write bit is refused with a sentence in the log, never
// used and never replaced.
//
// SQLite opens the files by path itself, after these checks. That is sound because every
// folder on the way is writable only by root or the hive's own owner: nobody else can swap
// a checked file for a link or another file in between.

#include "platform/registry/Registry.h"

#include <QString>

#include <sys/types.h>

namespace Platform::Detail {

struct TrustedRoot {
    QString folder; // canonical path: no symbolic link on the way
    uid_t owner = 0; // owner of the root, and so of its machine hive files
    bool callerAdministers = false; // the caller owns the root: it may create and write machine hives
    bool shared() const { return owner == 0; }
};

// Checks root (creating it, mode 0700, when it does not exist yet) and fills *trusted.
// ERROR_ACCESS_DENIED when root, or a folder above it, is not trustworthy.
LSTATUS TrustSystemRoot(const QString& root, TrustedRoot* trusted);

// Checks the `users` folder of a trusted root: in a shared root owned by root and sticky
// when others may write it; in a per-user root owned by the root's owner and private.
// ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS CheckUsersFolder(const QString& path, const TrustedRoot& root);

// Checks an existing file of the store without following a link: a regular file of `owner`
// that neither group nor others may write. ERROR_FILE_NOT_FOUND when absent,
// ERROR_ACCESS_DENIED when refused (with a sentence in the log) or out of reach.
LSTATUS CheckStoreFile(const QString& path, uid_t owner);
// The same check on a file already opened (with O_NOFOLLOW) as fd.
LSTATUS CheckOpenedStoreFile(int fd, const QString& path, uid_t owner);

// Says once, in the log, why a file or folder of the store is refused.
void ReportRefusedStorePath(const QString& path, const QString& reason);

} // namespace Platform::Detail
