/*
 * Gives the engine a 32-bit millisecond tick from CLOCK_MONOTONIC, or from a function set for
 * tests. CTickTimer keeps a start tick and a duration and compares them in unsigned arithmetic.
 */
#include "agent/engine/TickTimer.h"

#include <time.h>

namespace Engine {

namespace {
std::function<std::uint32_t()>& TickSource()
{
    static std::function<std::uint32_t()> source;
    return source;
}
} // namespace

std::uint32_t GetTickCount()
{
    // A non-empty source installed by SetTickSourceForTesting takes the place of the clock.
    if (const auto& source = TickSource())
        return source();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
    // Only the low 32 bits are kept, so the count wraps after 2^32 ms.
    return static_cast<std::uint32_t>(ms);
}

void SetTickSourceForTesting(std::function<std::uint32_t()> source)
{
    TickSource() = std::move(source);
}

} // namespace Engine

void CTickTimer::Start(std::uint32_t duration)
{
    stopped = 0;
    durationMs = duration;
    startTick = Engine::GetTickCount();
}

bool CTickTimer::Expired() const
{
    // Unsigned subtraction gives the elapsed time also when the count wrapped after Start.
    return IsStarted() && stopped == 0 && std::uint32_t(Engine::GetTickCount() - startTick) >= durationMs;
}

void CTickTimer::Reset()
{
    durationMs = 0;
    startTick = 0;
    stopped = 0;
}
