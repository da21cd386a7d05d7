// lumiveil-reg: the registry from a shell. The logic lives in platform/registry/RegTool.
#include "platform/registry/RegTool.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Platform::runRegTool(args, out, err);
}
