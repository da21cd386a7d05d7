#include "agent/editor/dialogs/AccountFlags.h"

#include "agent/accounts/User.h"
#include "common/ProfileKeys.h"

using namespace Platform;

namespace Editor {

namespace {

bool IsAccount(const QString& network, const QString& id)
{
    // Both become key names below the product key: text from a web page must not reach into
    // another key.
    return UserKeys::IsKeyName(network) && UserKeys::IsKeyName(id);
}

DWORD ReadFlag(const QString& keyPath, const QString& name)
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ | ProfileKeys::kViewFlag) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    if (key.QueryDWORDValue(name, &value) != ERROR_SUCCESS)
        return 0;
    return value;
}

bool WriteFlag(const QString& keyPath, const QString& name, DWORD value)
{
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, keyPath, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag)
        != ERROR_SUCCESS)
        return false;
    return key.SetDWORDValue(name, value) == ERROR_SUCCESS;
}

} // namespace

DWORD ReadAccountFlag(const QString& network, const QString& id, const QString& name)
{
    if (!IsAccount(network, id))
        return 0;
    return ReadFlag(UserKeys::UserKey(network, id), name);
}

bool WriteAccountFlag(const QString& network, const QString& id, const QString& name, DWORD value)
{
    if (!IsAccount(network, id))
        return false;
    return WriteFlag(UserKeys::UserKey(network, id), name, value);
}

DWORD ReadUserFlag(const QString& name)
{
    return ReadFlag(ProfileKeys::ProductKey(), name);
}

bool WriteUserFlag(const QString& name, DWORD value)
{
    return WriteFlag(ProfileKeys::ProductKey(), name, value);
}

} // namespace Editor
