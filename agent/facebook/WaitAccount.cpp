/*
 * Keeps one tally for the whole process, created on first use, to which FixedSettle and every
 * CStepScope add their elapsed ticks and counts. ResetWaitAccount replaces the tally with a zeroed
 * one.
 */
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/TickTimer.h"

namespace Facebook {

CWaitAccount& WaitAccount()
{
    static CWaitAccount account;
    return account;
}

void ResetWaitAccount()
{
    WaitAccount() = CWaitAccount();
}

bool FixedSettle(std::uint32_t ms)
{
    const std::uint32_t start = Engine::GetTickCount();
    const bool passed = Mshtml::Settle(ms);
    WaitAccount().settleMs += Engine::GetTickCount() - start;
    ++WaitAccount().settles;
    return passed;
}

CStepScope::CStepScope()
    : m_start(Engine::GetTickCount())
{
}

CStepScope::~CStepScope()
{
    CWaitAccount& account = WaitAccount();
    account.stepMs += Engine::GetTickCount() - m_start;
    ++account.stepCalls;
    // m_result starts at 0, so a step that never called Done also counts as a repeat.
    if (!m_result)
        ++account.stepRepeats;
}

} // namespace Facebook
