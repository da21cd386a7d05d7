/*
 * Lists, loads and deletes the accounts stored under each network's Users key, and keeps the
 * CurrentOrgName and CurrentUser choices as string values. Listing goes through EnumUserIds, which
 * caps the list at kMaxUsers. Loading builds on listing and keeps only the accounts that load
 * completely. The All variants walk the networks in table order and append to one shared list.
 */
#include "agent/accounts/UserStore.h"

#include "agent/accounts/Networks.h"
#include "common/ProfileKeys.h"

using namespace Platform;

namespace {

constexpr DWORD kMaxNameValueChars = 255; // read into 256-character buffers

const QString kCurrentOrgNameValue = QStringLiteral("CurrentOrgName");
const QString kCurrentUserValue = QStringLiteral("CurrentUser");

QString readString(const QString& path, const QString& name)
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ | ProfileKeys::kViewFlag) != ERROR_SUCCESS)
        return QString();
    QString value;
    // Any open or read failure gives an empty string, so callers cannot tell an unset value from
    // an unreadable one.
    if (key.QueryStringValue(name, &value, kMaxNameValueChars) != ERROR_SUCCESS)
        return QString();
    return value;
}

bool writeOrDeleteString(const QString& path, const QString& name, const QString& value)
{
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag)
        != ERROR_SUCCESS)
        return false;
    // An empty value removes the entry instead of storing an empty string, so an unset value and a
    // cleared one read back the same.
    if (value.isEmpty())
        return key.DeleteValue(name) == ERROR_SUCCESS;
    return key.SetStringValue(name, value) == ERROR_SUCCESS;
}

} // namespace

QString GetCurrentOrgName()
{
    return readString(ProfileKeys::ProductKey(), kCurrentOrgNameValue);
}

bool SetCurrentOrgName(const QString& orgName)
{
    return writeOrDeleteString(ProfileKeys::ProductKey(), kCurrentOrgNameValue, orgName);
}

QString GetCurrentUser(const QString& orgName)
{
    if (!UserKeys::IsKeyName(orgName))
        return QString();
    return readString(UserKeys::UsersKey(orgName), kCurrentUserValue);
}

bool SetCurrentUser(const QString& orgName, const QString& id)
{
    if (!UserKeys::IsKeyName(orgName))
        return false;
    return writeOrDeleteString(UserKeys::UsersKey(orgName), kCurrentUserValue, id);
}

void EnumUserIds(const QString& orgName, QStringList* ids)
{
    if (!UserKeys::IsKeyName(orgName))
        return;
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, UserKeys::UsersKey(orgName), KEY_READ | ProfileKeys::kViewFlag) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        // The cap is checked against the whole list, including what the caller passed in. In
        // EnumAllUserIds, networks walked later get only the room that is left: 100 Facebook ids
        // leave none for the others.
        if (ids->size() >= UserStore::kMaxUsers)
            return;
        QString name;
        const LSTATUS status = key.EnumKey(index, &name, UserStore::kMaxIdChars);
        if (status == ERROR_SUCCESS)
            ids->append(name);
        else if (status != ERROR_MORE_DATA)
            return; // the end, or a key that stopped answering (a lost handle answers so forever)
    }
}

void EnumAllUserIds(QStringList* ids)
{
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i)
        EnumUserIds(Networks::Name(i), ids);
}

void LoadUsers(const QString& orgName, std::vector<CUser>* users, bool withPassword)
{
    QStringList ids;
    EnumUserIds(orgName, &ids);
    for (const QString& id : ids) {
        CUser user;
        // Ids whose record fails to load completely are dropped silently, so the result can be
        // shorter than the id list.
        if (user.Load(orgName, id, withPassword))
            users->push_back(user);
    }
}

void LoadAllUsers(std::vector<CUser>* users, bool withPassword)
{
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i)
        LoadUsers(Networks::Name(i), users, withPassword);
}

void DeleteUser(const QString& orgName, const QString& id)
{
    if (!UserKeys::IsKeyName(orgName) || !UserKeys::IsKeyName(id))
        return;
    CRegKey users;
    if (users.Open(HKEY_CURRENT_USER, UserKeys::UsersKey(orgName), KEY_ALL_ACCESS | ProfileKeys::kViewFlag)
        != ERROR_SUCCESS)
        return;
    // CurrentUser lives on the Users key, not below the account, so it is cleared here before the
    // account's key goes. That way it never names a deleted account.
    if (GetCurrentUser(orgName) == id)
        users.DeleteValue(kCurrentUserValue);
    users.RecurseDeleteKey(id);
}
