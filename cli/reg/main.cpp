// lumiveil-reg: the registry from a shell. The logic lives in platform/registry/RegTool.
#include "common/ProcessHardening.h"
#include "platform/registry/RegTool.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // The hives' key is in memory while it works, and so are the values it reads.
    if (!Hardening::HardenProgram("lumiveil-reg"))
        return 1;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Platform::runRegTool(args, out, err);
}
