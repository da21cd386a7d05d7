/*
 * Small waits and lookups for page controls: element readiness, lookup by id, a settle pause that
 * keeps messages flowing, and a form submit whose response is recognised by a mark.
 * SubmitFormAwaitingResponse must come before AwaitSubmissionResponse is polled.
 */
#include "agent/engine/ControlWaits.h"

#include "agent/engine/EngineState.h"
#include "agent/engine/TickTimer.h"

#include <QThread>

namespace Mshtml {

bool IsElementComplete(const CDispatchDriver& element)
{
    bool ok = false;
    // A missing element or a non-numeric value counts as not complete; only 4 passes.
    const int state = element ? element.GetProperty(QStringLiteral("readyStateValue")).toInt(&ok) : 0;
    return ok && state == 4;
}

CDispatchDriver ElementById(const CDispatchDriver& document, const QString& id)
{
    if (!document)
        return {};
    return document.Invoke(QStringLiteral("getElementById"), { id }).toDispatch();
}

CDispatchDriver DocumentElement(const CDispatchDriver& document)
{
    return document ? document.GetObject(QStringLiteral("documentElement")) : CDispatchDriver();
}

bool Settle(std::uint32_t ms)
{
    CTickTimer settle;
    settle.Start(ms);
    while (!settle.Expired()) {
        // Stops early with false when the step's time runs out, so a settle cannot outlast its
        // step.
        if (Engine::StepTimeExpired())
            return false;
        CHtmlHelpers::PumpMessages();
        // The page works in another process meanwhile; nothing here to wake up for.
        QThread::msleep(5);
    }
    return true;
}

namespace {
const QString kSubmittedMark = QStringLiteral("data-lumiveil-submitted");

CDispatchDriver RootOf(const CDispatchDriver& document)
{
    return document ? document.GetObject(QStringLiteral("documentElement")) : CDispatchDriver();
}
} // namespace

void SubmitFormAwaitingResponse(const CDispatchDriver& form)
{
    if (!form)
        return;
    const CDispatchDriver root = RootOf(form.GetObject(QStringLiteral("ownerDocument")));
    // The mark is set before submitting, so the page being left carries it and a document loaded
    // in response does not.
    root.Invoke(QStringLiteral("setAttribute"), { kSubmittedMark, QStringLiteral("1") });
    CHtmlHelpers::SubmitForm(form);
}

int AwaitSubmissionResponse(CDispatchDriver& document, CWebAction*)
{
    const CDispatchDriver root = RootOf(document);
    if (!root)
        return 0;
    const CVariant mark = root.Invoke(QStringLiteral("getAttribute"), { kSubmittedMark });
    // Returns 1 once the root lacks the mark, that is when a new document replaced the submitted
    // one; returns 0 while the mark remains or when there is no root.
    return mark.isEmpty() || mark.toString().isEmpty() ? 1 : 0;
}

bool ClickUntil(const CDispatchDriver& element, const std::function<bool()>& condition)
{
    CHtmlHelpers::Click(element);
    return CHtmlHelpers::WaitFor(condition);
}

} // namespace Mshtml
