/*
 * Reads and writes the DWORD flags the small windows keep. Account flags go through UserKeys; user
 * flags go through local helpers that open the product key under HKEY_CURRENT_USER with the
 * profile view flag. Every failed read yields 0, and each write reports success as a bool.
 */
#include "agent/editor/dialogs/AccountFlags.h"

#include "agent/accounts/User.h"
#include "common/ProfileKeys.h"

using namespace Platform;

namespace Editor {

namespace {

DWORD ReadFlag(const QString& keyPath, const QString& name)
{
    CRegKey key;
    // A key that cannot be opened reads as 0, the same as an unset flag.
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
    // Create opens the key when it exists and makes it otherwise, so the first write of a flag
    // succeeds on a fresh profile.
    if (key.Create(HKEY_CURRENT_USER, keyPath, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag)
        != ERROR_SUCCESS)
        return false;
    return key.SetDWORDValue(name, value) == ERROR_SUCCESS;
}

} // namespace

DWORD ReadAccountFlag(const QString& network, const QString& id, const QString& name)
{
    DWORD value = 0;
    // value is returned only when the read succeeded; any failure gives 0.
    return UserKeys::ReadAccountDword(network, id, name, &value) ? value : 0;
}

bool WriteAccountFlag(const QString& network, const QString& id, const QString& name, DWORD value)
{
    return UserKeys::WriteAccountDword(network, id, name, value);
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
