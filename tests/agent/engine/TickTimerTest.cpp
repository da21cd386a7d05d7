/*
 * Checks CTickTimer against an injected tick source: a table drives Start and Expired through
 * plain and wrapping start ticks, and single tests cover Reset, a set stopped flag, the real tick
 * count and the engine's step time-out. Every test that injects a lambda over a local now clears
 * the source with an empty function before ending, because the lambda refers to that local.
 */
#include "agent/engine/TickTimer.h"

#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One row: the tick at Start, the duration, how far the clock moves before Expired is asked, and
// the expected answer.
struct ClockCase {
    const char* label;
    std::uint32_t start;
    std::uint32_t duration;
    std::uint32_t elapsed;
    bool expired;
};

class TickTimerTable : public ::testing::TestWithParam<ClockCase> { };

TEST_P(TickTimerTable, ExpiresAfterItsDurationAcrossTheWrap)
{
    const ClockCase c = GetParam();
    std::uint32_t now = c.start;
    Engine::SetTickSourceForTesting([&now] { return now; });
    CTickTimer timer;
    timer.Start(c.duration);
    EXPECT_EQ(timer.startTick, c.start);
    EXPECT_EQ(timer.durationMs, c.duration);
    EXPECT_EQ(timer.stopped, 0);
    now = c.start + c.elapsed; // wraps in unsigned arithmetic, as the tick count does
    EXPECT_EQ(timer.Expired(), c.expired) << c.label;
    Engine::SetTickSourceForTesting({});
}

// In the row that is due after the wrap, 0xFFFFF000 plus 30000 wraps to 25904. That is below the
// start tick, yet the row expects expiry.
INSTANTIATE_TEST_SUITE_P(Cases, TickTimerTable,
    ::testing::Values(ClockCase { "just started", 5000, 30000, 0, false },
        ClockCase { "one ms early", 5000, 30000, 29999, false }, ClockCase { "exactly due", 5000, 30000, 30000, true },
        ClockCase { "late", 5000, 30000, 45000, true },
        ClockCase { "started before the wrap, still running", 0xFFFFF000u, 30000, 10000, false },
        ClockCase { "started before the wrap, due after it", 0xFFFFF000u, 30000, 30000, true },
        ClockCase { "started at the last tick", 0xFFFFFFFFu, 1000, 999, false },
        ClockCase { "zero duration", 77, 0, 0, true }));

TEST(TickTimer, ResetClearsEverythingAndReadsAsNotStarted)
{
    std::uint32_t now = 1234;
    Engine::SetTickSourceForTesting([&now] { return now; });
    CTickTimer timer;
    EXPECT_FALSE(timer.IsStarted());
    timer.Start(500);
    EXPECT_TRUE(timer.IsStarted());
    timer.Reset();
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_EQ(timer.durationMs, 0u);
    EXPECT_EQ(timer.startTick, 0u);
    EXPECT_EQ(timer.stopped, 0);
    Engine::SetTickSourceForTesting({});
}

TEST(TickTimer, StoppedTimerNeverExpires)
{
    std::uint32_t now = 10;
    Engine::SetTickSourceForTesting([&now] { return now; });
    CTickTimer timer;
    timer.Start(5);
    // Set directly, so Expired must answer false although the clock runs far past the five ms.
    timer.stopped = 1;
    now = 100000;
    EXPECT_FALSE(timer.Expired());
    Engine::SetTickSourceForTesting({});
}

TEST(TickTimer, SystemTicksMoveForward)
{
    const std::uint32_t first = Engine::GetTickCount();
    CTickTimer timer;
    // A duration this large cannot expire while the test runs.
    timer.Start(0xFFFFFFF0u);
    EXPECT_FALSE(timer.Expired());
    // The cast keeps the difference small and positive even if the real tick count wraps between
    // the two reads.
    EXPECT_LT(std::uint32_t(Engine::GetTickCount() - first), 60000u);
}

} // namespace

namespace {

// Resetting is how the step time-out restarts: a reset timer has not expired, and the step
// time check arms it afresh with the whole time-out.
TEST(TickTimer, ARestartedStepTimerHasItsWholeTimeAgain)
{
    LumiveilTest::TestEnvironment env;
    std::uint32_t now = 50000;
    Engine::SetTickSourceForTesting([&now] { return now; });
    // A reference, so Start and Reset act on the very timer that StepTimeExpired reads.
    CTickTimer& step = Engine::State().stepTimer;
    step.Start(Engine::kStepTimeoutMs);
    now += Engine::kStepTimeoutMs;
    ASSERT_TRUE(Engine::StepTimeExpired());
    step.Reset();
    EXPECT_FALSE(step.Expired()) << "a reset timer is not running, so it cannot have expired";
    EXPECT_FALSE(Engine::StepTimeExpired()) << "on the same tick";
    // The check on the previous tick armed the timer afresh, so one ms short of the time-out is
    // not yet due.
    now += Engine::kStepTimeoutMs - 1;
    EXPECT_FALSE(Engine::StepTimeExpired());
    now += 1;
    EXPECT_TRUE(Engine::StepTimeExpired());
    // Leaves the shared step timer not started for later tests.
    step.Reset();
    Engine::SetTickSourceForTesting({});
}

} // namespace
