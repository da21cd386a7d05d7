/*
 * Runs one lumiveilctl command line and holds the helpers the command files share. RunCtl answers
 * the empty and help cases first, then looks up the first word in a table and hands the remaining
 * words to the matching command. The commands use TakeOption and TakeFlag to pull options out of
 * their own argument lists, and CanonicalNetwork and UnknownNetwork to check network names. They
 * report errors through Fail, which writes a single prefixed line to err. CheckAdministratorLock
 * guards commands that change things, and stores the accepted password in the shared Io for the
 * run's own check.
 */
#include "cli/ctl/Ctl.h"

#include "cli/ctl/CtlCommon.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/Networks.h"

#include "common/Admin.h"

#include <functional>

namespace Ctl {

// Compares case-insensitively against each known name in index order and returns the stored
// spelling of the first match.
QString CanonicalNetwork(const QString& name)
{
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        if (Networks::Name(i).compare(name, Qt::CaseInsensitive) == 0)
            return Networks::Name(i);
    }
    return QString();
}

// Lists every known name in index order, so the message shows the same spellings CanonicalNetwork
// returns.
QString UnknownNetwork(const QString& name)
{
    QStringList names;
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i)
        names << Networks::Name(i);
    return QStringLiteral("unknown network \"%1\" (networks: %2)").arg(name, names.join(QStringLiteral(", ")));
}

int Fail(Io& io, const QString& message, int code)
{
    io.err << "lumiveilctl: " << message << Qt::endl;
    return code;
}

int Fail(Io& io, const QString& message)
{
    return Fail(io, message, kExitError);
}

// Only the first occurrence is taken; later copies of the option stay in args, and *value is left
// untouched when the option is absent. For example, {"--only", "A,B", "x"} gives "A,B" and leaves
// {"x"}; "--only=A,B" gives the text after the '='. "--only=" counts as present with an empty
// value. When the name is the last word, args is left unchanged and false is returned.
bool TakeOption(QStringList* args, const QString& name, QString* value, bool* present, QString* error)
{
    *present = false;
    for (qsizetype i = 0; i < args->size(); ++i) {
        const QString& arg = args->at(i);
        if (arg == name) {
            if (i + 1 >= args->size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            *value = args->at(i + 1);
            // Removes both the option name and its value, so the command never sees the value as a
            // stray argument.
            args->remove(i, 2);
            *present = true;
            return true;
        }
        if (arg.startsWith(name + QLatin1Char('='))) {
            *value = arg.mid(name.size() + 1);
            args->removeAt(i);
            *present = true;
            return true;
        }
    }
    return true;
}

// Removes every copy of the flag and reports whether there was at least one.
bool TakeFlag(QStringList* args, const QString& name)
{
    return args->removeAll(name) > 0;
}

int CheckAdministratorLock(Io& io)
{
    // With no lock, the check returns without reading anything, so scripts need no password line.
    // A set lock falls through to loading the profile.
    switch (AdminLock::ReadLockState()) {
    case AdminLock::LockState::None:
        return kExitOk;
    case AdminLock::LockState::Set:
        break;
    case AdminLock::LockState::Unreadable:
        return Fail(io,
            QStringLiteral("the administrator password record cannot be read; define it again with "
                           "\"lumiveilctl admin set\" or in the desktop program"),
            kExitLocked);
    }
    CAdmin admin;
    if (!admin.Load())
        return Fail(io, QStringLiteral("the administrator password record cannot be read"), kExitLocked);
    // A person at a terminal may mistype; a script gets one line.
    const int tries = IsTerminal(io) ? 3 : 1;
    // Each try reads a fresh line. An empty line or a failed read ends the check at once, without
    // using up the remaining tries.
    for (int i = 0; i < tries; ++i) {
        QString typed;
        QString error;
        if (!ReadPassword(io, QStringLiteral("administrator password: "), &typed, &error))
            return Fail(io, error, kExitLocked);
        // An empty line is no password: an empty password is never a lock.
        if (typed.isEmpty())
            return Fail(io,
                QStringLiteral("an administrator password is set; type it, or give it as the first line of "
                               "standard input"),
                kExitLocked);
        // The typed text must match the stored password exactly. It is kept in io so the run's own
        // check can be answered without asking again.
        if (typed == admin.m_password) {
            io.adminPassword = typed;
            return kExitOk;
        }
        // The "Wrong" line appears only between tries; the last miss is reported by the Fail below
        // with kExitLocked.
        if (i + 1 < tries)
            io.err << "Wrong administrator password!" << Qt::endl;
    }
    return Fail(io, QStringLiteral("wrong administrator password"), kExitLocked);
}

// An empty command line prints usage to err with kExitError, while asking for help prints it to
// out with kExitOk.
int RunCtl(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err, int inFd)
{
    Io io { in, out, err, inFd };
    if (args.isEmpty()) {
        PrintUsage(err);
        return kExitError;
    }
    // Asking for help wins wherever it stands, so that "lumiveilctl update -h" explains
    // instead of running.
    if (args.front() == QLatin1String("help") || args.contains(QLatin1String("--help"))
        || args.contains(QLatin1String("-h"))) {
        PrintUsage(out);
        return kExitOk;
    }
    const QString command = args.front();
    const QStringList rest = args.mid(1);
    // The name is compared exactly and case-sensitively, and the table is searched in order.
    struct Entry {
        const char* name;
        std::function<int(Io&, const QStringList&)> run;
    };
    // register and unregister share CmdRegister through its flag, and review and update share
    // CmdRun through RunKind.
    const Entry commands[] = {
        { "register", [](Io& io, const QStringList& a) { return CmdRegister(io, a, false); } },
        { "unregister", [](Io& io, const QStringList& a) { return CmdRegister(io, a, true); } },
        { "accounts", CmdAccounts },
        { "add", CmdAdd },
        { "review", [](Io& io, const QStringList& a) { return CmdRun(io, a, RunKind::Review); } },
        { "update", [](Io& io, const QStringList& a) { return CmdRun(io, a, RunKind::Update); } },
        { "scan", CmdScan },
        { "policy", CmdPolicy },
        { "presets", CmdPresets },
        { "reports", CmdReports },
        { "proxy", CmdProxy },
        { "remind-password", CmdRemindPassword },
        { "admin", CmdAdmin },
    };
    for (const Entry& entry : commands) {
        if (command == QLatin1String(entry.name))
            return entry.run(io, rest);
    }
    return Fail(io, QStringLiteral("unknown command \"%1\" (see lumiveilctl --help)").arg(command));
}

} // namespace Ctl
