#pragma once

// Small helpers the DOM controls share: the complete-state test, lookups by id, and the
// settling time some writers give the page after a click.

#include "agent/engine/HtmlHelpers.h"

#include <cstdint>

class CWebAction;

namespace Mshtml {

// readyStateValue is 4.
bool IsElementComplete(const CDispatchDriver& element);
CDispatchDriver ElementById(const CDispatchDriver& document, const QString& id);
// The document's root element (html); empty without a document.
CDispatchDriver DocumentElement(const CDispatchDriver& document);
// Lets ms pass while dispatching the thread's messages; ends early when the engine's step
// timer expires. False in that case.
bool Settle(std::uint32_t ms);
// Clicks the element and keeps pumping until condition holds (step timer bound).
bool ClickUntil(const CDispatchDriver& element, const std::function<bool()>& condition);

// A form whose submission loads a new page (the site saves, then answers with a page). An
// action that ends right after the submit would have its request cancelled when the view
// releases the browser; so the submitting document is marked first, and the action's next
// step, AwaitSubmissionResponse, holds the action until the response's page has replaced it.
void SubmitFormAwaitingResponse(const CDispatchDriver& form);
// A step (StepFn): 1 once the document is not a marked one (the response has loaded, or
// nothing was submitted); 0 while the submitting page is still shown. The page and step
// time-outs bound the wait.
int AwaitSubmissionResponse(CDispatchDriver& document, CWebAction* action);

} // namespace Mshtml
