#pragma once

// The application object's own state: the review flag (the engine reads it through the run
// controller, every action through its run context), the preset marker that the policy dialog
// sets, and the settings sheet's mode flag.

class CFacebookApp {
public:
    // 1 review (read only), 0 update (write the policy); 1 at load.
    int& ReviewFlag() { return m_reviewFlag; }
    int ReviewFlag() const { return m_reviewFlag; }

    // The chosen level's index + 1 once the policy dialog applied a preset; -1 at load and
    // never reset while the library is loaded.
    int m_presetMarker = -1;
    // The settings sheet's mode (1 at load; the policy dialog's "Advanced..." sets 0).
    int m_sheetMode = 1;

private:
    int m_reviewFlag = 1;
};
