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

inline Result Ctl(const QStringList& args, const QString& input = QString())
{
    QString inText = input;
    QString outText;
    QString errText;
    QTextStream in(&inText);
    QTextStream out(&outText);
    QTextStream err(&errText);
    Result r;
    r.code = Ctl::RunCtl(args, in, out, err);
    out.flush();
    err.flush();
    r.out = outText;
    r.err = errText;
    return r;
}

} // namespace CtlRun
