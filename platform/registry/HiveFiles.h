#pragma once

// Where the hives live on disk and how their files are made: the system root, the per-user
// folders, file modes and the per-hive database key. No SQL here.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace Platform::Detail {

// Resolves the system root from the environment (not cached).
QString ResolveSystemRoot();

// "S-1-22-1-<uid>" -> uid; nullopt for anything else.
std::optional<uid_t> UidFromSid(const QString& sid);

struct HiveLocation {
    QString dbPath;
    QString keyPath;
    bool machine = false;
    uid_t owner = 0; // user hives: the user the files must belong to
};

HiveLocation MachineHiveLocation(const QString& root, const QString& name);
HiveLocation UserHiveLocation(const QString& root, uid_t uid);
QString UsersFolder(const QString& root);

// Makes sure the folders and the (possibly empty) database file of a hive exist with the
// right modes, creating them when allowed: machine hives by whoever can write the root,
// a user hive only by its own user. *writable tells whether this process may write it.
// Returns ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (absent and not creatable here) or
// ERROR_ACCESS_DENIED (present but not ours to read, or wrongly owned/moded).
LSTATUS PrepareHiveFiles(const HiveLocation& location, bool* writable);

// The raw database key and salt (32 + 16 bytes) of a hive, read from its key file; the file is made on first
// use (mode 0600 for user hives, 0644 for machine hives, which every user may read) when
// the database is still empty. Returns an empty array on failure.
QByteArray LoadOrCreateHiveKey(const HiveLocation& location, bool writable, LSTATUS* status);

// SIDs of the user hives that exist below root, ordered by uid.
QStringList ExistingUserSids(const QString& root);

} // namespace Platform::Detail
