#pragma once

// The engine's process-wide state, all in one place: the step timer that every action shares
// and the cached file name of the browser host's program. All of it belongs to the agent's
// user-interface thread. What belongs to a run (its mode, its controller, its settings) is the
// view's run context instead (RunContext.h).

#include "agent/engine/TickTimer.h"

#include <QString>

namespace Engine {

struct CEngineState {
    // Time allowed for the current front step; reset by Start, by every completed step and by
    // the destruction of any action's window.
    CTickTimer stepTimer;
    // File name of the browser host's program, read once from its class registration.
    QString hostExecutableName;
};

CEngineState& State();

// Whether the front step has used up its time. A step timer that was reset meanwhile (a step
// completed, an action's window went away, a checkpoint was passed) is armed afresh here with
// the whole step time-out, so a wait inside a step is always bounded and a restart always
// means the full time.
bool StepTimeExpired();

} // namespace Engine
