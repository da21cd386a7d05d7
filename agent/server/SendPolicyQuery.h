#pragma once

// CWSSendPolicyQuery: uploads the stored policy of the current account (SendPolicies) after a
// saved policy changed. Every try reads the policy afresh, so a policy saved while the query
// waits for its next try is the one sent; the query ends after one success, or when there is
// no policy or no account to send.

#include "agent/server/Query.h"

#include <QString>

#include <functional>

class CWSSendPolicyQuery : public CWebServiceQuery, public CQueryOwner<CWSSendPolicyQuery> {
public:
    struct Account {
        QString network;
        QString id;
    };

    explicit CWSSendPolicyQuery(CQueryContext context);
    ~CWSSendPolicyQuery() override;

    // Which account's policy goes up [the current network's current account]. The command
    // line, which edits an account without making it current, names that account.
    void SetAccountSource(std::function<Account()> source) { m_accountSource = std::move(source); }

    // How many policies the worker sent (for tests).
    int PoliciesSent() const { return m_sent; }

protected:
    void Run() override;
    void NotifyOwner() override { OnQueryComplete(*this); }

private:
    Account CurrentAccount() const;

    std::function<Account()> m_accountSource;
    std::atomic<int> m_sent { 0 };
};
