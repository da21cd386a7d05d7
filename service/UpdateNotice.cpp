/*
 * Reads and removes the agent's update notice, and reads its busy flag, from a user's hive under
 * HKEY_USERS. The key is opened at its main path or, failing that, at the fallback path. Both
 * readers go through OpenNoticeKey, so they always see the same key.
 */
#include "service/UpdateNotice.h"

#include "common/ProfileKeys.h"
#include "service/UpdateVersion.h"

#include "platform/registry/Registry.h"

namespace Service {

namespace {

using Platform::CRegKey;

constexpr Platform::DWORD kMaxVersionChars = 128;
constexpr Platform::DWORD kMaxUrlChars = 2084;

// Opens the notice's key of sid for reading and writing; false when neither location opens.
bool OpenNoticeKey(const QString& sid, CRegKey* key)
{
    // An empty sid opens nothing.
    if (sid.isEmpty())
        return false;
    const Platform::REGSAM access = Platform::KEY_READ | Platform::KEY_WRITE | ProfileKeys::kViewFlag;
    // The fallback is tried only when the main key cannot be opened with both read and write
    // access.
    return key->Open(Platform::HKEY_USERS, NoticeKeyPath(sid), access) == Platform::ERROR_SUCCESS
        || key->Open(Platform::HKEY_USERS, FallbackNoticeKeyPath(sid), access) == Platform::ERROR_SUCCESS;
}

} // namespace

QString NoticeKeyPath(const QString& sid)
{
    return sid + QStringLiteral("\\Software\\AppDataLow\\") + ProfileKeys::ProductKey();
}

QString FallbackNoticeKeyPath(const QString& sid)
{
    return sid + QLatin1Char('\\') + ProfileKeys::ProductKey();
}

UpdateNotice TakeUpdateNotice(const QString& sid, const QString& baseline)
{
    UpdateNotice notice;
    CRegKey key;
    if (!OpenNoticeKey(sid, &key))
        return notice;
    QString version;
    QString url;
    // The conditions run in order: the address is read only once the version is known to be newer
    // than baseline. The notice is filled only when all three conditions hold.
    if (key.QueryStringValue(QStringLiteral("UpdateVersion"), &version, kMaxVersionChars) == Platform::ERROR_SUCCESS
        && IsNewerVersion(version, baseline)
        && key.QueryStringValue(QStringLiteral("UpdateURL"), &url, kMaxUrlChars) == Platform::ERROR_SUCCESS) {
        notice.version = version;
        notice.url = url;
    }
    // Both values are deleted whatever was read, so an old notice is not seen again on the next
    // call. The results of the deletions are not checked.
    key.DeleteValue(QStringLiteral("UpdateVersion"));
    key.DeleteValue(QStringLiteral("UpdateURL"));
    return notice;
}

bool IsAgentActive(const QString& sid)
{
    CRegKey key;
    if (!OpenNoticeKey(sid, &key))
        return false;
    Platform::DWORD active = 0;
    // A missing value, or one that is 0, counts as idle.
    return key.QueryDWORDValue(QStringLiteral("Active"), &active) == Platform::ERROR_SUCCESS && active != 0;
}

} // namespace Service
