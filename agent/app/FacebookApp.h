#pragma once

// The application object's own state: the review flag (shared with the engine, which reads it
// in every action), the preset marker that the policy dialog sets, and the settings sheet's
// mode flag.

#include "agent/engine/EngineState.h"

class CFacebookApp {
public:
    // 1 review (read only), 0 update (write the policy); 1 at load.
    int& ReviewFlag() { return Engine::State().reviewMode; }
    int ReviewFlag() const { return Engine::State().reviewMode; }

    // The chosen level's index + 1 once the policy dialog applied a preset; -1 at load and
    // never reset while the library is loaded.
    int m_presetMarker = -1;
    // The settings sheet's mode (1 at load; the policy dialog's "Advanced..." sets 0).
    int m_sheetMode = 1;
};
