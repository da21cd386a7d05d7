/*
 * Holds the one process-wide control context, created on first use. Its functions answer the
 * controls' questions from that context and from the registry: whether the automatic-test switch
 * is on, whether writers may only fix violations, and whether any friend is marked close.
 */
#include "agent/engine/ControlContext.h"

#include "agent/engine/EngineInterfaces.h"

#include "agent/policy/FacebookSettings.h"

#include "platform/registry/Registry.h"

namespace Engine {

CControlContext& ControlContext()
{
    static CControlContext context;
    return context;
}

bool IsAutomaticTestMode()
{
    Platform::CRegKey key;
    // The 64-bit registry view is read; a missing key, a missing value or a zero all mean off.
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest"),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return false;
    Platform::DWORD enabled = 0;
    return key.QueryDWORDValue(QStringLiteral("Enabled"), &enabled) == Platform::ERROR_SUCCESS && enabled != 0;
}

bool OnlyFixViolations()
{
    const IRunController* controller = ControlContext().controller;
    return controller && controller->IsUnattendedJob() && !IsAutomaticTestMode();
}

bool AnyCloseFriendMarked()
{
    const Settings::CFacebookSettings* facebook = ControlContext().facebook;
    if (!facebook)
        return false;
    for (const Settings::CFriendEntry& entry : facebook->m_friends) {
        if (entry.m_closeFriend.m_policy != 0)
            return true;
    }
    return false;
}

} // namespace Engine
