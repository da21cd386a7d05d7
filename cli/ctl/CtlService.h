#pragma once

// lumiveilctl and the maker's web service: the wait before the process exits for the
// notification e-mails and the policy upload it started, and the service commands (proxy,
// remind-password).

#include "cli/ctl/CtlCommon.h"

#include "agent/server/Query.h"

class CWSNotifyEmail;
class CWSSendPolicyQuery;

namespace Ctl {

// How long a command waits for its e-mails and policy upload before it exits: the
// environment variable LUMIVEIL_CTL_SERVICE_WAIT in seconds, else 60 s.
int ServiceWaitMs();

// The context of a query that lumiveilctl makes itself: no proxy from the owner, the agent's
// product identifier.
CQueryContext CtlQueryContext();

// Waits (up to ServiceWaitMs together) for the first tries of the queries given (null: none)
// and says what happened: mailsHanded e-mails given to the e-mail query, a policy upload when
// the policy query ran.
void FinishServiceQueries(Io& io, CWSNotifyEmail* notify, int mailsHanded, CWSSendPolicyQuery* policy);

} // namespace Ctl
