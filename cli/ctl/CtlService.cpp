// proxy and remind-password, and the wait for the service queries before a command exits.

#include "cli/ctl/CtlService.h"

#include "cli/ctl/Ctl.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/ServiceQueries.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/NotifyEmailQuery.h"
#include "agent/server/ProxyChoice.h"
#include "agent/server/RemindPasswordQuery.h"
#include "agent/server/SendPolicyQuery.h"

#include "common/SecureWipe.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace Ctl {

namespace {

// Service wait used when LUMIVEIL_CTL_SERVICE_WAIT is unset or unusable.
constexpr int kDefaultServiceWaitSeconds = 60;

// Remaining milliseconds, with any negative value turned into 0.
Platform::DWORD Remaining(const QDeadlineTimer& deadline)
{
    return Platform::DWORD(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// The variable gives seconds, so "5" yields 5000 ms. A non-number or a negative value falls back
// to 60 s, and "0" means the command does not wait at all.
int ServiceWaitMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("LUMIVEIL_CTL_SERVICE_WAIT", &ok);
    return (ok && seconds >= 0 ? seconds : kDefaultServiceWaitSeconds) * 1000;
}

CQueryContext CtlQueryContext()
{
    // The agent's object sets the identifier when it is created; these commands run without it.
    App::SetProductIdentifierString(App::ProductIdentifier());
    return App::AgentQueryContext(nullptr);
}

// Returns at once when no mails were handed over and no upload is running or has been sent. Both
// waits share one deadline, mails first, so the total wait stays within ServiceWaitMs. Example:
// with 60 s and mails taking 45 s, the upload gets 15 s.
void FinishServiceQueries(Io& io, CWSNotifyEmail* notify, int mailsHanded, CWSSendPolicyQuery* policy)
{
    const bool mails = notify && mailsHanded > 0;
    const bool upload = policy && policy->State() != QueryState::Idle;
    if (!mails && !upload && !(policy && policy->PoliciesSent() > 0))
        return;
    const QDeadlineTimer deadline(ServiceWaitMs());
    if (mails)
        notify->WaitWhileBusy(Remaining(deadline));
    if (upload)
        policy->WaitWhileBusy(Remaining(deadline));
    if (mails) {
        // Whatever is still pending after the wait is what the service did not take.
        const qsizetype pending = notify->Pending().size();
        if (pending == 0)
            io.out << mailsHanded << " notification e-mail(s) sent through the Lumiveil service" << Qt::endl;
        else
            io.err << "lumiveilctl: " << pending << " of " << mailsHanded
                   << " notification e-mail(s) could not be sent: the Lumiveil service did not accept them in time; "
                      "they are dropped when this command exits"
                   << Qt::endl;
    }
    if (policy) {
        // A policy counts as uploaded only when one was sent and the query is idle again; a query
        // still busy after the wait is reported as not uploaded.
        if (policy->PoliciesSent() > 0 && policy->State() == QueryState::Idle)
            io.out << "policy uploaded to the Lumiveil service" << Qt::endl;
        else if (policy->State() != QueryState::Idle)
            io.err << "lumiveilctl: the policy could not be uploaded to the Lumiveil service; it is sent with the "
                      "next policy change"
                   << Qt::endl;
    }
}

int CmdProxy(Io& io, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool ntlm = TakeFlag(&args, QStringLiteral("--ntlm"));
    if (args.size() != 2)
        return Fail(io, QStringLiteral("usage: proxy HOST:PORT USER [--ntlm]"));
    CProxyAddress address;
    // A successful parse with an empty host, such as ":8080", is still refused.
    if (!ParseProxyAddress(args[0], &address) || address.host.isEmpty())
        return Fail(io, QStringLiteral("\"%1\" is not a proxy address (HOST:PORT)").arg(args[0]));
    if (args[1].isEmpty())
        return Fail(io, QStringLiteral("the user name is empty"));

    CAuthProxyInfo credentials;
    credentials.scheme = ntlm ? CAuthProxyInfo::Ntlm : CAuthProxyInfo::Basic;
    credentials.host = address.host;
    credentials.port = address.port;
    credentials.user = args[1];
    QString error;
    if (!ReadPassword(io,
            QStringLiteral("Password of %1 at the proxy %2:%3: ").arg(args[1], address.host).arg(address.port),
            &credentials.password, &error))
        return Fail(io, error);

    // The password is wiped on every return after this point, whatever the outcome.
    const auto wipe = [&credentials] { Hardening::SecureWipe(credentials.password); };
    CAuthProxyInfo stored;
    // When the saved record compares equal, nothing is tested or written again.
    if (stored.LoadSaved() && stored == credentials) {
        wipe();
        io.out << "these proxy credentials are stored already" << Qt::endl;
        return kExitOk;
    }
    // The proxy is asked first, so a refused set of credentials never replaces the stored one.
    if (!credentials.TestCredentials()) {
        wipe();
        return Fail(io,
            QStringLiteral("the proxy %1:%2 refused the credentials (407); nothing was stored")
                .arg(address.host)
                .arg(address.port));
    }
    // The result is kept before the wipe, so the password is cleared whether or not the save
    // worked.
    const bool saved = credentials.SaveVerified();
    wipe();
    if (!saved)
        return Fail(io, QStringLiteral("the proxy credentials could not be stored"));
    io.out << "proxy credentials for " << address.host << ':' << address.port << " verified and stored" << Qt::endl;
    return kExitOk;
}

int CmdRemindPassword(Io& io, const QStringList& args)
{
    if (!args.isEmpty())
        return Fail(io, QStringLiteral("remind-password takes no arguments"));
    QEventLoop loop;
    CServiceMessage shown;
    bool answered = false;
    // The callback keeps the message, marks the query answered and ends the wait.
    CWSRemindPasswordQuery query(CtlQueryContext(), [&](const CServiceMessage& message) {
        shown = message;
        answered = true;
        loop.quit();
    });
    if (!query.Start())
        return Fail(io, QStringLiteral("the password reminder could not be started"));
    // The answer comes through the query's window, from this thread's event loop; a service
    // that keeps the call waiting is given up after the command's service wait (the query's
    // destructor aborts the call).
    QTimer::singleShot(ServiceWaitMs(), &loop, [&loop] { loop.quit(); });
    // If the answer already arrived during Start, the loop is not entered; the quit that came
    // before exec would not end it.
    if (!answered)
        loop.exec();
    if (!answered)
        return Fail(io, QStringLiteral("the Lumiveil service did not answer the password reminder in time"));
    (shown.icon == CServiceMessage::Icon::None ? io.out : io.err) << shown.text << Qt::endl;
    // Messages with no icon go to standard output and all others to standard error. Only the
    // answer with string ID 167 makes the command succeed.
    return shown.stringId == 167 ? kExitOk : kExitError;
}

} // namespace Ctl
