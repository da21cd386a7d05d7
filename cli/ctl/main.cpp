// lumiveilctl: the agent from a shell. The logic lives in cli/ctl.
#include "cli/ctl/Ctl.h"
#include "common/ProcessHardening.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // add reads an account's password, and every run logs in with a stored one.
    if (!Hardening::HardenProgram("lumiveilctl"))
        return Ctl::kExitError;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Ctl::RunCtl(args, in, out, err, STDIN_FILENO);
}
