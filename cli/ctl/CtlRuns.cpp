// add, review, update and scan: the commands that log into a site through the agent.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"
#include "cli/ctl/CtlSession.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentActions.h"
#include "agent/app/MainDlg.h"
#include "agent/app/PolicyLevels.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"

#include "common/SecureWipe.h"

namespace Ctl {

namespace {

// Summary and exit code of the jobs a session finished.
int Summarise(Io& io, const CRunSession& session)
{
    int failed = 0;
    int violations = 0;
    int givenUp = 0;
    for (const ScanJob& job : session.FinishedJobs()) {
        failed += job.failed;
        violations += job.violations;
        givenUp += job.failures;
    }
    // A job stopped because its login kept failing never finished: it counts as failed.
    const std::size_t stopped = session.GaveUpOnLogin() ? 1 : 0;
    failed += int(stopped);
    io.out << "summary: " << session.FinishedJobs().size() + stopped << " job(s), " << failed << " failed, "
           << violations << " with violations, " << givenUp << " action(s) given up" << Qt::endl;
    return failed ? kExitRunFailed : kExitOk;
}

} // namespace

int CmdAdd(Io& io, const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString level;
    bool hasLevel = false;
    QString error;
    if (!TakeOption(&args, QStringLiteral("--preset"), &level, &hasLevel, &error))
        return Fail(io, error);
    if (args.size() != 2)
        return Fail(io, QStringLiteral("usage: add NETWORK EMAIL [--preset LEVEL]"));
    const QString network = CanonicalNetwork(args[0]);
    if (network.isEmpty())
        return Fail(io, UnknownNetwork(args[0]));
    const QString email = args[1];
    if (email.isEmpty() || !UserRecord::IsStorable(email))
        return Fail(io, QStringLiteral("the e-mail is empty or holds a line break"));
    int levelIndex = App::kDefaultLevelIndex;
    if (hasLevel) {
        levelIndex = App::FindPolicyLevel(network, level);
        if (levelIndex < 0)
            return Fail(io,
                QStringLiteral("unknown level \"%1\" for %2 (levels: %3)")
                    .arg(level, network, App::PolicyLevelNames(network).join(QStringLiteral(", "))));
    }

    if (const int locked = CheckAdministratorLock(io); locked != kExitOk)
        return locked;

    // The password comes from standard input only: never from the command line or the
    // environment, where other users and logs could read it.
    QString password;
    // This copy and those made from it below are gone by the end of the command; the last one
    // standing is this, and it is wiped.
    const Hardening::CWipeOnExit<QString> wipePassword(password);
    if (!ReadPassword(io, QStringLiteral("password for %1 at %2: ").arg(email, network), &password, &error))
        return Fail(io, error);
    if (password.isEmpty())
        return Fail(io, QStringLiteral("no password on standard input"));
    if (!UserRecord::IsStorable(password))
        return Fail(io, QStringLiteral("the password holds a line break"));

    CRunSession session(io);
    App::LoginChoice choice;
    choice.network = network;
    choice.newAccount = true;
    choice.email = email;
    choice.password = password;
    session.Prompts().SetPendingAccount(choice, levelIndex);
    session.SetFinishOnPhaseEnd(true);
    if (!session.Start(&error))
        return Fail(io, error);
    io.out << "adding " << network << " account " << email << Qt::endl;
    CMainDlg& controller = session.Controller();
    // With no account stored yet, the agent's start has opened the chooser already.
    if (!session.Prompts().PendingTaken()) {
        // Checked above already; this is the same gate the desktop's command passes.
        if (!AdminLock::CheckAdministrator(controller.AdminPrompts()))
            return Fail(io, QStringLiteral("the administrator password was not accepted"), kExitLocked);
        App::CAgent::Instance().Application().ReviewFlag() = 1;
        controller.LoginAs(0, 0);
    }
    if (!session.Prompts().PendingTaken())
        return Fail(io, QStringLiteral("the account chooser could not be opened"));
    session.Wait();

    if (!session.Prompts().PolicyApplied()) {
        const QString why = session.Prompts().ErrorText();
        return Fail(io, why.isEmpty() ? QStringLiteral("the login did not finish") : why);
    }
    const CCtlPrompts& prompts = session.Prompts();
    io.out << "added " << prompts.AddedNetwork() << ' ' << prompts.AddedId() << " (" << prompts.AddedUserName()
           << ") with the policy \"" << App::PolicyLevels(network)[levelIndex].text << "\"" << Qt::endl;
    // Nothing has reached the site yet; update is the command that applies a policy as it
    // stands, widening included.
    io.out << "apply it with: lumiveilctl update " << prompts.AddedNetwork() << ' ' << prompts.AddedId() << Qt::endl;
    return kExitOk;
}

int CmdRun(Io& io, const QStringList& argsIn, RunKind kind)
{
    QStringList args = argsIn;
    QString onlyText;
    bool hasOnly = false;
    QString error;
    if (!TakeOption(&args, QStringLiteral("--only"), &onlyText, &hasOnly, &error))
        return Fail(io, error);
    const bool review = kind == RunKind::Review;
    const char* name = review ? "review" : "update";
    if (args.size() != 2)
        return Fail(io, QStringLiteral("usage: %1 NETWORK ID [--only NAME,...]").arg(name));
    const QString network = CanonicalNetwork(args[0]);
    if (network.isEmpty())
        return Fail(io, UnknownNetwork(args[0]));
    const QString id = args[1];

    QStringList only;
    if (hasOnly) {
        const QStringList known = App::SettingsActionLogNames(network);
        for (const QString& entry : onlyText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString trimmed = entry.trimmed();
            if (!known.contains(trimmed, Qt::CaseInsensitive))
                return Fail(io, QStringLiteral("%1 has no settings action \"%2\"").arg(network, trimmed));
            only << trimmed;
        }
        if (only.isEmpty())
            return Fail(io, QStringLiteral("--only names no action"));
    }

    if (!review) {
        if (const int locked = CheckAdministratorLock(io); locked != kExitOk)
            return locked;
    }
    CUser user;
    if (!user.LoadExisting(network, id, true))
        return Fail(io, QStringLiteral("no account %1 %2").arg(network, id));

    CRunSession session(io, only);
    if (!session.Start(&error))
        return Fail(io, error);
    ScanJob job(network, id);
    job.review = review ? 1 : 0;
    // An update is the person's own request, as the follow-up update of the desktop's
    // session is: it applies the policy both ways. An unattended job (the scheduler's, and
    // scan's) would only narrow.
    job.followUp = review ? 0 : 1;
    io.out << (review ? "reviewing " : "updating ") << network << ' ' << id << " ("
           << (user.m_userName.isEmpty() ? user.m_email : user.m_userName) << ")" << Qt::endl;
    App::CAgent::Instance().Report().ResetLogSession();
    session.Controller().QueueJob(job);
    session.Controller().StartNextTask();
    session.Wait();
    return Summarise(io, session);
}

int CmdScan(Io& io, const QStringList& args)
{
    if (!args.isEmpty())
        return Fail(io, QStringLiteral("scan takes no arguments"));
    if (const int locked = CheckAdministratorLock(io); locked != kExitOk)
        return locked;
    // Scan Now below queues exactly these; with none there is no agent to start.
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    if (users.empty()) {
        io.out << "no accounts to scan" << Qt::endl;
        return kExitOk;
    }
    CRunSession session(io);
    QString error;
    if (!session.Start(&error))
        return Fail(io, error);
    CMainDlg& controller = session.Controller();
    controller.ScanNow();
    if (controller.Jobs().empty() && session.FinishedJobs().empty()) {
        io.out << "no accounts to scan" << Qt::endl;
        return kExitOk;
    }
    session.Wait();
    return Summarise(io, session);
}

} // namespace Ctl
