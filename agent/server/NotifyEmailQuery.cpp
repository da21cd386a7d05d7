/*
 * Sends the queued notification e-mails in order through the service on the query's worker. Run
 * keeps each item in the queue until its call succeeds, so Pending lists exactly what is still
 * unsent. SendNotifications stops the worker before swapping in the new queue, then restarts it.
 * m_mutex guards the queue between the two threads.
 */
#include "agent/server/NotifyEmailQuery.h"

#include "agent/server/ServiceProxy.h"

using namespace Platform;

CWSNotifyEmail::CWSNotifyEmail(CQueryContext context)
    : CWebServiceQuery(std::move(context))
{
}

CWSNotifyEmail::~CWSNotifyEmail()
{
    Stop();
}

void CWSNotifyEmail::SendNotifications(const QList<CNotificationItem>& items)
{
    Stop();
    {
        std::lock_guard lock(m_mutex);
        m_queue = items;
    }
    Start();
}

QList<CNotificationItem> CWSNotifyEmail::Pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}

void CWSNotifyEmail::Run()
{
    while (!IsStopRequested()) {
        CNotificationItem item;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.isEmpty())
                break;
            item = m_queue.front();
        }
        const LMV::ClientData cData = CurrentClientData();
        LMV::CLMVT client(CurrentServiceHost());
        short result = 0;
        const bool sent = Attempt(client,
            [&](LMV::CLMVT& c) { return c.SendNotifEmail(cData, 1, item.address, item.subject, item.body, &result); });
        SetSucceeded(sent);
        if (sent) {
            std::lock_guard lock(m_mutex);
            if (!m_queue.isEmpty())
                m_queue.removeFirst();
            continue;
        }
        // A failed send leaves the item at the front for the next try; the loop ends when the stop
        // request ends the wait.
        if (!WaitToRetry())
            break;
    }
}
