/*
 * Marks a document as left by setting an attribute on its root element, and reads that attribute
 * back; a newly loaded document lacks it.
 */
#include "agent/networks/twitter/TwitterPageMark.h"

#include "agent/engine/ControlWaits.h"

namespace Twitter {

namespace {
const QString kLeftMark = QStringLiteral("data-lumiveil-left");
} // namespace

void MarkDocumentLeft(const Mshtml::CDispatchDriver& document)
{
    Mshtml::DocumentElement(document).Invoke(QStringLiteral("setAttribute"), { kLeftMark, QStringLiteral("1") });
}

bool IsDocumentLeft(const Mshtml::CDispatchDriver& document)
{
    const Mshtml::CDispatchDriver root = Mshtml::DocumentElement(document);
    // A document without a root element reads as not marked.
    return root && !root.Invoke(QStringLiteral("getAttribute"), { kLeftMark }).toString().isEmpty();
}

} // namespace Twitter
