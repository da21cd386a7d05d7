#pragma once

// The engine's process-wide state, all in one place: the step timer that every action shares,
// the review flag of the current run, and the cached file name of the browser host's program.
// All of it belongs to the agent's user-interface thread.

#include "agent/engine/TickTimer.h"

#include <QString>

namespace Engine {

struct CEngineState {
    // Time allowed for the current front step; reset by Start, by every completed step and by
    // the destruction of any action's window.
    CTickTimer stepTimer;
    // 1 = review (read the site only), 0 = update (write the policy).
    int reviewMode = 1;
    // File name of the browser host's program, read once from its class registration.
    QString hostExecutableName;
};

CEngineState& State();

} // namespace Engine
