/*
 * Reads two maintainer flags from the registry, each a DWORD that counts as set only when present
 * and nonzero.
 */
#include "agent/reports/ReportModes.h"

#include "common/ProfileKeys.h"
#include "platform/registry/Registry.h"

using namespace Platform;

namespace Reports {

namespace {

bool readFlag(HKEY root, const QString& path, const QString& name)
{
    CRegKey key;
    // A key that cannot be opened reads as off, just like a missing or zero value.
    if (key.Open(root, path, KEY_READ | ProfileKeys::kViewFlag) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    return key.QueryDWORDValue(name, &value) == ERROR_SUCCESS && value != 0;
}

} // namespace

bool IsDebugMode()
{
    return readFlag(HKEY_CURRENT_USER, ProfileKeys::ProductKey(), QStringLiteral("DebugMode"));
}

bool IsAutomaticTestMode()
{
    return readFlag(
        HKEY_LOCAL_MACHINE, ProfileKeys::ProductKey() + QStringLiteral("\\AutomaticTest"), QStringLiteral("Enabled"));
}

} // namespace Reports
