#pragma once

// Where the time of a run goes, for the benchmarks: the fixed settling waits these actions
// make (the 1000 ms after writing a section), and the time spent inside their steps (DOM
// calls into the browser host, including those waits). Everything runs on the agent's
// user-interface thread; the account is only read after a run.

#include <cstdint>

namespace Facebook {

struct CWaitAccount {
    // Milliseconds spent in the actions' fixed settling waits, and how many there were.
    std::uint64_t settleMs = 0;
    int settles = 0;
    // Milliseconds spent inside the actions' steps, how many calls there were, and how many of
    // them returned 0 (to be called again at the next 50 ms tick).
    std::uint64_t stepMs = 0;
    int stepCalls = 0;
    int stepRepeats = 0;
};

CWaitAccount& WaitAccount();
void ResetWaitAccount();

// Lets ms pass while dispatching messages (Mshtml::Settle) and books the time. False when the
// engine's step timer expired first.
bool FixedSettle(std::uint32_t ms);

// Books the time of one step call; set done before it goes.
class CStepScope {
public:
    CStepScope();
    ~CStepScope();
    CStepScope(const CStepScope&) = delete;
    CStepScope& operator=(const CStepScope&) = delete;

    int Done(int result)
    {
        m_result = result;
        return result;
    }

private:
    std::uint32_t m_start;
    int m_result = 0;
};

} // namespace Facebook
