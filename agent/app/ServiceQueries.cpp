/*
 * Builds the agent's four service queries. Each gets a context that names this object as its proxy
 * client, supplies the product identifier on demand and carries the shared timings. The file also
 * turns run mails into notification items and installs the local database reset.
 */
#include "agent/app/ServiceQueries.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentModule.h"

#include "agent/server/LocalDb.h"

namespace App {

CQueryContext AgentQueryContext(CProxyClient* owner, CQueryTimings timings)
{
    CQueryContext context;
    context.proxyClient = owner;
    // This is a lambda, so the identifier is read each time a query asks for it, not once at
    // construction.
    context.productIdentifier = [] { return ProductIdentifierString(); };
    context.timings = timings;
    return context;
}

QList<CNotificationItem> NotificationItems(const QList<MailItem>& mails)
{
    QList<CNotificationItem> items;
    // The fields are reordered: the item takes recipient, subject, then text.
    for (const MailItem& mail : mails)
        items << CNotificationItem { mail.recipient, mail.subject, mail.text };
    return items;
}

CServiceQueries::CServiceQueries(ServiceMessagePresenter presenter, CQueryTimings timings)
    : m_validation(std::make_unique<CWSValidationQuery>(AgentQueryContext(this, timings)))
    , m_notifyEmail(std::make_unique<CWSNotifyEmail>(AgentQueryContext(this, timings)))
    , m_sendPolicy(std::make_unique<CWSSendPolicyQuery>(AgentQueryContext(this, timings)))
    , m_remindPassword(std::make_unique<CWSRemindPasswordQuery>(AgentQueryContext(this, timings), std::move(presenter)))
{
}

// Each query's destructor stops its worker and aborts a call in progress.
CServiceQueries::~CServiceQueries() = default;

QString CServiceQueries::GetProxy(const QString&)
{
    return QString();
}

void CServiceQueries::SendNotifications(const QList<MailItem>& mails)
{
    m_notifyEmail->SendNotifications(NotificationItems(mails));
}

void InstallLocalDatabaseReset()
{
    // The boolean result of ResetDatabase becomes S_OK or E_FAIL.
    CFacebookModule::SetLocalDatabaseReset(
        [] { return ResetDatabase(kServerDatabase) ? Platform::Com::S_OK : Platform::Com::E_FAIL; });
}

} // namespace App
