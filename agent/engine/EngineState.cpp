/*
 * Keeps the one engine state, created on first use, and starts the shared step timer only when it
 * is first needed.
 */
#include "agent/engine/EngineState.h"

#include "agent/engine/EngineSettings.h"

namespace Engine {

CEngineState& State()
{
    static CEngineState state;
    return state;
}

bool StepTimeExpired()
{
    CTickTimer& timer = State().stepTimer;
    // An unstarted timer starts with the step time-out read now, so the step gets that whole time.
    if (!timer.IsStarted()) {
        timer.Start(ReadTimeouts().stepMs);
        return false;
    }
    return timer.Expired();
}

} // namespace Engine
