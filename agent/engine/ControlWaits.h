#pragma once

// Small helpers the DOM controls share: the complete-state test, lookups by id, and the
// settling time some writers give the page after a click.

#include "agent/engine/HtmlHelpers.h"

#include <cstdint>

namespace Mshtml {

// readyStateValue is 4.
bool IsElementComplete(const CDispatchDriver& element);
CDispatchDriver ElementById(const CDispatchDriver& document, const QString& id);
// Lets ms pass while dispatching the thread's messages; ends early when the engine's step
// timer expires. False in that case.
bool Settle(std::uint32_t ms);
// Clicks the element and keeps pumping until condition holds (step timer bound).
bool ClickUntil(const CDispatchDriver& element, const std::function<bool()>& condition);

} // namespace Mshtml
