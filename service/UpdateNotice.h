#pragma once

// What the agent leaves for the service in a user's hive: the update notice (the newest
// version and where its package is) and whether the agent is busy. The service reads them from
// HKEY_USERS\<the user's SID>, below Software\AppDataLow (where the agent writes them) or,
// when that key cannot be opened for reading and writing, below the product key itself.

#include <QString>

namespace Service {

struct UpdateNotice {
    QString version;
    QString url;
};

// Reads the notice of the user sid and deletes it, whether or not it names a wanted update:
// the agent writes it again after its next check-in. The version counts only when it is newer
// than baseline; the address is read only then. Returns the notice when both were read, an
// empty one otherwise (no key, no values, an old or invalid version).
UpdateNotice TakeUpdateNotice(const QString& sid, const QString& baseline);

// Whether the agent of user sid is busy: "Active" is present and non-zero. A missing key (no
// user, no hive) counts as idle.
bool IsAgentActive(const QString& sid);

// The key below HKEY_USERS that holds the notice of sid (the product key below the user's
// Software\AppDataLow), and the one used when that cannot be opened.
QString NoticeKeyPath(const QString& sid);
QString FallbackNoticeKeyPath(const QString& sid);

} // namespace Service
