#pragma once

// The engine's time-outs: a start tick and a duration on the system's 32-bit millisecond tick
// count, compared in unsigned arithmetic so that a timer keeps working across the wrap of the
// count (every 49.7 days).

#include <cstdint>
#include <functional>

namespace Engine {

// Milliseconds since boot, truncated to 32 bits, as GetTickCount gives them.
std::uint32_t GetTickCount();

// Test seam: a source of ticks that replaces the system's (empty function: the system's again).
void SetTickSourceForTesting(std::function<std::uint32_t()> source);

} // namespace Engine

class CTickTimer {
public:
    // Arms the timer for durationMs from now.
    void Start(std::uint32_t durationMs);
    // True once durationMs have passed since Start, unless the timer is stopped or was never
    // started. A reset timer has not expired: resetting is how a time-out is restarted, and
    // whoever checks it next arms it afresh.
    bool Expired() const;
    // Disarms the timer; a reset timer reads as not started (start tick 0).
    void Reset();
    bool IsStarted() const { return startTick != 0; }

    std::uint32_t durationMs = 0;
    std::uint32_t startTick = 0;
    int stopped = 0;
};
