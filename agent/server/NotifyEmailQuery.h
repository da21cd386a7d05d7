#pragma once

// CWSNotifyEmail: sends the notification e-mails of a scan through the maker's service
// (SendNotifEmail), one queued item after the other. A failed item is tried again after a
// wait; SendNotifications replaces the whole queue, dropping whatever still waits.

#include "agent/server/Query.h"

#include <QList>
#include <QString>

struct CNotificationItem {
    QString address;
    QString subject;
    QString body;

    friend bool operator==(const CNotificationItem&, const CNotificationItem&) = default;
};

class CWSNotifyEmail : public CWebServiceQuery, public CQueryOwner<CWSNotifyEmail> {
public:
    explicit CWSNotifyEmail(CQueryContext context);
    ~CWSNotifyEmail() override;

    // Stops the query (aborting a call in progress), replaces the queue by items and starts
    // again.
    void SendNotifications(const QList<CNotificationItem>& items);
    // The items not sent yet.
    QList<CNotificationItem> Pending() const;

protected:
    void Run() override;
    void NotifyOwner() override { OnQueryComplete(*this); }

private:
    QList<CNotificationItem> m_queue; // under m_mutex
};
