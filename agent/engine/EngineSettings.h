#pragma once

// What the engine reads from configuration: its time-outs, the maintainers' DebugMode switch
// and the browser host's class identity.

#include "browserhost/IBrowserHost.h"

#include <cstdint>

namespace Engine {

inline constexpr std::uint32_t kTickIntervalMs = 50;
inline constexpr std::uint32_t kPageTimeoutMs = 30000;
inline constexpr std::uint32_t kStepTimeoutMs = 30000;

// Limits of the stray host clean-up.
inline constexpr int kStrayWaitMs = 2000;
inline constexpr int kStrayKillWaitMs = 5000;
inline constexpr int kStrayAfterKillWaitMs = 3000;

using BrowserHost::CLSID_BrowserHost;

// The time-outs of pages and steps. They are the defaults above, except in the automatic-test
// mode (HKLM Software\Vantorel\Lumiveil\AutomaticTest, value "Enabled" non-zero), where the
// DWORDs "PageTimeoutMs" and "StepTimeoutMs" of that key, when present and non-zero, replace
// them so that tests need not wait half a minute for a time-out. Read again by every Start.
struct Timeouts {
    std::uint32_t pageMs = kPageTimeoutMs;
    std::uint32_t stepMs = kStepTimeoutMs;
};
Timeouts ReadTimeouts();

// The current user's "DebugMode" DWORD under the product key; false when absent.
bool IsDebugMode();

} // namespace Engine
