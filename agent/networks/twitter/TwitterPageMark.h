#pragma once

// The mark of a document a step has sent away (a link clicked, a sign-in form sent). The
// browser loads the next page in its own process, so for a tick or two after the click the
// engine may still hand the old, complete document to the steps; a step that must see the new
// page, or must not send the old one twice, checks the mark. The new document never has it.

#include "agent/engine/DispatchDriver.h"

namespace Twitter {

// Marks document (on its root element) as left.
void MarkDocumentLeft(const Mshtml::CDispatchDriver& document);
// Whether document carries the mark. An empty document is not marked.
bool IsDocumentLeft(const Mshtml::CDispatchDriver& document);

} // namespace Twitter
