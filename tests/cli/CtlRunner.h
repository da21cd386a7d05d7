#pragma once

// Runs lumiveilctl's command in-process with the given arguments and standard input, and
// keeps its exit code and both output texts.

#include "cli/ctl/Ctl.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace CtlRun {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

// in reads the file descriptor inFd (as lumiveilctl's standard input), or no file at all.
inline Result Ctl(const QStringList& args, QTextStream& in, int inFd = -1)
{
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    Result r;
    r.code = Ctl::RunCtl(args, in, out, err, inFd);
    out.flush();
    err.flush();
    r.out = outText;
    r.err = errText;
    return r;
}

inline Result Ctl(const QStringList& args, const QString& input = QString())
{
    QString inText = input;
    QTextStream in(&inText);
    return Ctl(args, in);
}

} // namespace CtlRun
