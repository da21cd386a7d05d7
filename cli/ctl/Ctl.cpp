#include "cli/ctl/Ctl.h"

#include "cli/ctl/CtlCommon.h"

#include "agent/accounts/Networks.h"

#include <functional>

namespace Ctl {

QString CanonicalNetwork(const QString& name)
{
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        if (Networks::Name(i).compare(name, Qt::CaseInsensitive) == 0)
            return Networks::Name(i);
    }
    return QString();
}

int Fail(Io& io, const QString& message)
{
    io.err << "lumiveilctl: " << message << Qt::endl;
    return kExitError;
}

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

bool TakeFlag(QStringList* args, const QString& name)
{
    return args->removeAll(name) > 0;
}

static void Usage(QTextStream& out)
{
    out << "usage: lumiveilctl COMMAND ...\n"
           "  register | unregister\n"
           "  accounts\n"
           "  add NETWORK EMAIL [--preset LEVEL]      (the password is read from standard input)\n"
           "  review NETWORK ID [--only NAME,...]\n"
           "  update NETWORK ID [--only NAME,...]\n"
           "  scan\n"
           "  policy NETWORK ID [--show | --preset LEVEL | --import FILE | --export FILE]\n"
           "  presets NETWORK [LEVEL [--export FILE]]\n"
           "  reports [--unread]\n"
        << Qt::flush;
}

int RunCtl(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    Io io { in, out, err };
    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("help")) {
        Usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? kExitError : kExitOk;
    }
    const QString command = args.front();
    const QStringList rest = args.mid(1);
    struct Entry {
        const char* name;
        std::function<int(Io&, const QStringList&)> run;
    };
    const Entry commands[] = {
        { "register", [](Io& io, const QStringList& a) { return CmdRegister(io, a, false); } },
        { "unregister", [](Io& io, const QStringList& a) { return CmdRegister(io, a, true); } },
        { "accounts", CmdAccounts },
        { "add", CmdAdd },
        { "review", [](Io& io, const QStringList& a) { return CmdRun(io, a, 1); } },
        { "update", [](Io& io, const QStringList& a) { return CmdRun(io, a, 0); } },
        { "scan", CmdScan },
        { "policy", CmdPolicy },
        { "presets", CmdPresets },
        { "reports", CmdReports },
    };
    for (const Entry& entry : commands) {
        if (command == QLatin1String(entry.name))
            return entry.run(io, rest);
    }
    return Fail(io, QStringLiteral("unknown command \"%1\" (see lumiveilctl --help)").arg(command));
}

} // namespace Ctl
