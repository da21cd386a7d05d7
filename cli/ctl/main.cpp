// lumiveilctl: the agent from a shell. The logic lives in cli/ctl.
#include "cli/ctl/Ctl.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Ctl::RunCtl(args, in, out, err, STDIN_FILENO);
}
