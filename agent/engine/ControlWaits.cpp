#include "agent/engine/ControlWaits.h"

#include "agent/engine/EngineState.h"
#include "agent/engine/TickTimer.h"

#include <QThread>

namespace Mshtml {

bool IsElementComplete(const CDispatchDriver& element)
{
    bool ok = false;
    const int state = element ? element.GetProperty(QStringLiteral("readyStateValue")).toInt(&ok) : 0;
    return ok && state == 4;
}

CDispatchDriver ElementById(const CDispatchDriver& document, const QString& id)
{
    if (!document)
        return {};
    return document.Invoke(QStringLiteral("getElementById"), { id }).toDispatch();
}

bool Settle(std::uint32_t ms)
{
    CTickTimer settle;
    settle.Start(ms);
    const CTickTimer& step = Engine::State().stepTimer;
    while (!settle.Expired()) {
        if (step.Expired())
            return false;
        CHtmlHelpers::PumpMessages();
        // The page works in another process meanwhile; nothing here to wake up for.
        QThread::msleep(5);
    }
    return true;
}

bool ClickUntil(const CDispatchDriver& element, const std::function<bool()>& condition)
{
    CHtmlHelpers::Click(element);
    return CHtmlHelpers::WaitFor(condition);
}

} // namespace Mshtml
