#pragma once

// Closing a settings section after it was edited. Facebook keeps an edited section open with
// its close control ("_cuh"); the next section of the same page only opens once it is closed.

#include "agent/engine/DispatchDriver.h"

class CWebAction;

namespace Facebook {

// Review mode: 1 at once (nothing was edited). Update: lets 1000 ms pass for the section to
// save when something was written in it (CRunContext::WroteInSection: a control's Sync wrote,
// or the action counted a click of its own with CountWrite), clicks the page's body (a real
// mouse click, which closes any open menu) until the section shows its close control, then
// clicks that control until it is gone, and begins the next section. 1 when done, 0 when the
// engine's step timer expired. An action that changes a setting by its own clicks, not through
// a control's Sync, must count them (Job().CountWrite()) before it closes the section.
int CloseEditedSection(CWebAction& action, const Mshtml::CDispatchDriver& section);

} // namespace Facebook
