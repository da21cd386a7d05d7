/*
 * Reads the engine's time-outs and the debug switch from the registry, keeping the defaults
 * whenever a key or value cannot be read.
 */
#include "agent/engine/EngineSettings.h"

#include "platform/registry/Registry.h"

namespace Engine {

namespace {
const QString kProductKey = QStringLiteral("Software\\Vantorel\\Lumiveil");
const QString kAutomaticTestKey = QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest");

// A value that cannot be read gives 0, the same as an absent one, so a time-out of 0 can never be
// configured.
std::uint32_t ReadDword(const Platform::CRegKey& key, const QString& name)
{
    Platform::DWORD value = 0;
    return key.QueryDWORDValue(name, &value) == Platform::ERROR_SUCCESS ? value : 0;
}
} // namespace

Timeouts ReadTimeouts()
{
    Timeouts timeouts;
    Platform::CRegKey key;
    // KEY_WOW64_64KEY makes a 32-bit build read the same 64-bit registry view as a 64-bit one.
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, kAutomaticTestKey, Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return timeouts;
    if (ReadDword(key, QStringLiteral("Enabled")) == 0)
        return timeouts;
    // A zero value keeps the default: PageTimeoutMs 0 with StepTimeoutMs 5000 gives 30000 and
    // 5000.
    if (const auto page = ReadDword(key, QStringLiteral("PageTimeoutMs")))
        timeouts.pageMs = page;
    if (const auto step = ReadDword(key, QStringLiteral("StepTimeoutMs")))
        timeouts.stepMs = step;
    return timeouts;
}

bool IsDebugMode()
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_CURRENT_USER, kProductKey, Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return false;
    return ReadDword(key, QStringLiteral("DebugMode")) != 0;
}

} // namespace Engine
