/*
 * Chooses the chooser's form and its starting network, using the stored accounts, the short
 * request and a refused login.
 */
#include "agent/desktop/login/LoginForm.h"

#include "agent/accounts/Networks.h"

namespace Desktop {

int LoginFormOf(bool accountsStored, bool simple, bool failed)
{
    if (accountsStored && !simple)
        return failed ? kLoginFormFullFailed : kLoginFormFull;
    return failed ? kLoginFormShortFailed : kLoginFormShort;
}

QString StartNetwork(bool failed, const QString& runNetwork, const QString& lastUsedNetwork)
{
    // After a refusal, a run network that is not in the table falls through to the last-used
    // network.
    if (failed && Networks::IndexOf(runNetwork) >= 0)
        return runNetwork;
    if (Networks::IndexOf(lastUsedNetwork) >= 0)
        return lastUsedNetwork;
    return Networks::Name(0);
}

} // namespace Desktop
