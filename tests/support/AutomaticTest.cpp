/*
 * Writes the automatic-test switch and both time-outs as DWORD values under one HKLM key, creating
 * the key if needed.
 */
#include "support/AutomaticTest.h"

#include "platform/registry/Registry.h"

namespace LumiveilTest {

void SetAutomaticTest(bool enabled, std::uint32_t pageTimeoutMs, std::uint32_t stepTimeoutMs)
{
    Platform::CRegKey key;
    // Uses the 64-bit registry view whatever the test process's own bitness.
    key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest"),
        Platform::KEY_READ | Platform::KEY_WRITE | Platform::KEY_WOW64_64KEY);
    // The flag is stored as 1 or 0.
    key.SetDWORDValue(QStringLiteral("Enabled"), enabled ? 1 : 0);
    key.SetDWORDValue(QStringLiteral("PageTimeoutMs"), pageTimeoutMs);
    key.SetDWORDValue(QStringLiteral("StepTimeoutMs"), stepTimeoutMs);
}

} // namespace LumiveilTest
