/*
 * Uploads the current account's stored policy on the worker. Each pass rereads the account, its
 * policy and its user record, sends them through Attempt, and either counts the success and ends
 * or waits via WaitToRetry. A missing account, policy or user, a stop, or an interrupted wait ends
 * the worker.
 */
#include "agent/server/SendPolicyQuery.h"

#include "agent/server/ServiceProxy.h"

#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"

using namespace Platform;

CWSSendPolicyQuery::CWSSendPolicyQuery(CQueryContext context)
    : CWebServiceQuery(std::move(context))
{
}

CWSSendPolicyQuery::~CWSSendPolicyQuery()
{
    Stop();
}

CWSSendPolicyQuery::Account CWSSendPolicyQuery::CurrentAccount() const
{
    // A source set through SetAccountSource replaces the current organisation and user entirely.
    if (m_accountSource)
        return m_accountSource();
    Account account;
    account.network = GetCurrentOrgName();
    account.id = GetCurrentUser(account.network);
    return account;
}

void CWSSendPolicyQuery::Run()
{
    while (!IsStopRequested()) {
        const Account account = CurrentAccount();
        if (account.network.isEmpty() || account.id.isEmpty())
            break;
        const QString policy = Settings::CSettings::ReadStoredPolicy(account.id, account.network);
        if (policy.isEmpty())
            break;
        CUser user;
        if (!user.LoadExisting(account.network, account.id, false))
            break;
        LMV::UData data;
        data.Network = NetworkCode(account.network);
        data.ID = user.m_id;
        data.Email = user.m_email;
        // A null user name goes up as empty text, not nil, because AddString sends only null
        // strings nil; Loc is always empty text too.
        data.Name = user.m_userName.isNull() ? QStringLiteral("") : user.m_userName;
        data.Loc = QStringLiteral("");

        const LMV::ClientData cData = CurrentClientData();
        LMV::CLMVT client(CurrentServiceHost());
        qint64 result = 0;
        const bool sent = Attempt(client, [&](LMV::CLMVT& c) { return c.SendPolicies(cData, data, policy, &result); });
        // Set on every pass, so after a failed try Succeeded reads false while the query waits.
        SetSucceeded(sent);
        if (sent) {
            ++m_sent;
            break;
        }
        if (!WaitToRetry())
            break;
    }
}
