#pragma once

// The agent's four queries to the maker's web service, made and destroyed with the main window
// (the run controller): the hourly check-in, the notification e-mails after a scan, the policy
// upload after a saved policy changed, and the password reminder. The main window is their
// owner as CProxyClient and names no proxy, so each call first goes out directly.

#include "agent/app/NotificationMails.h"

#include "agent/server/NotifyEmailQuery.h"
#include "agent/server/RemindPasswordQuery.h"
#include "agent/server/SendPolicyQuery.h"
#include "agent/server/ValidationQuery.h"

#include <QList>

namespace App {

class CServiceQueries final : public CProxyClient {
public:
    // presenter shows the reminder's message (null: it is only logged).
    explicit CServiceQueries(ServiceMessagePresenter presenter, CQueryTimings timings = {});
    ~CServiceQueries() override;

    // The main window's answer: no proxy.
    QString GetProxy(const QString& serviceUrl) override;

    CWSValidationQuery& Validation() { return *m_validation; }
    CWSNotifyEmail& NotifyEmail() { return *m_notifyEmail; }
    CWSSendPolicyQuery& SendPolicy() { return *m_sendPolicy; }
    CWSRemindPasswordQuery& RemindPassword() { return *m_remindPassword; }

    // The run controller's mails as the e-mail query's queue (recipient, subject, text).
    void SendNotifications(const QList<MailItem>& mails);

private:
    // Each query's context points at this object as its owner.
    std::unique_ptr<CWSValidationQuery> m_validation;
    std::unique_ptr<CWSNotifyEmail> m_notifyEmail;
    std::unique_ptr<CWSSendPolicyQuery> m_sendPolicy;
    std::unique_ptr<CWSRemindPasswordQuery> m_remindPassword;
};

// What a query sends as the product identifier: the agent's, read under its mutex.
CQueryContext AgentQueryContext(CProxyClient* owner, CQueryTimings timings = {});

// The mails of a scan as notification items.
QList<CNotificationItem> NotificationItems(const QList<MailItem>& mails);

// Registration's reset of the local server database (delete the file, make it again from its
// template); installed into CFacebookModule before a registration runs.
void InstallLocalDatabaseReset();

} // namespace App
