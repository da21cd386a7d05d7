#pragma once

// Where the hives live on disk and how their files are made: the system root, the per-user
// folders, file modes and the per-hive database key. No SQL here. Which of them may be
// trusted is StoreTrust's job.

#include "platform/registry/Registry.h"
#include "platform/registry/StoreTrust.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace Platform::Detail {

// Resolves the system root from the environment (not cached): $LUMIVEIL_SYSTEM_ROOT when set,
// else the installed root /var/lib/vantorel when it exists in any form (whether it may be
// trusted is judged when a hive opens: an untrusted installed root is refused, never
// replaced by another), else the per-user root $XDG_DATA_HOME/vantorel/system.
QString ResolveSystemRoot();
// The same choice from explicit values; an empty `configured` means unset.
QString ChooseSystemRoot(const QString& configured, const QString& installed, const QString& dataHome);

// "S-1-22-1-<uid>" -> uid; nullopt for anything else.
std::optional<uid_t> UidFromSid(const QString& sid);

struct HiveLocation {
    QString dbPath;
    QString keyPath;
    bool machine = false;
    // The user every file of the hive must belong to: the hive's user for a user hive, the
    // root's owner for a machine hive (set with `root`).
    uid_t owner = 0;
    TrustedRoot root; // filled in once the root has been checked
};

HiveLocation MachineHiveLocation(const QString& root, const QString& name);
HiveLocation UserHiveLocation(const QString& root, uid_t uid);
QString UsersFolder(const QString& root);

// Makes sure the folders and the (possibly empty) database file of a hive exist with the
// right owners and modes, creating them when allowed: machine hives only by the root's
// owner, a user hive only by its own user. *writable tells whether this process may write
// it. Returns ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (absent and not creatable here) or
// ERROR_ACCESS_DENIED (present but not ours to read, or refused for its owner, mode or a link).
LSTATUS PrepareHiveFiles(const HiveLocation& location, bool* writable);

// The raw database key and salt (32 + 16 bytes) of a hive, read from its key file, which
// must belong to the hive's owner; the file is made on first use (mode 0600 for user hives,
// 0644 for machine hives, which every user may read) when the database is still empty, and
// is durable before the call returns. Returns an empty array on failure.
QByteArray LoadOrCreateHiveKey(const HiveLocation& location, bool writable, LSTATUS* status);

// SIDs of the user hives that exist below root, ordered by uid.
QStringList ExistingUserSids(const QString& root);

} // namespace Platform::Detail
