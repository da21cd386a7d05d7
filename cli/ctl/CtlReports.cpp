// reports: the report files of the notifications list, newest first.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"

#include "agent/reports/HtmlReport.h"

#include "platform/paths/Paths.h"

#include <QDir>

namespace Ctl {

int CmdReports(Io& io, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool unreadOnly = TakeFlag(&args, QStringLiteral("--unread"));
    if (!args.isEmpty())
        return Fail(io, QStringLiteral("usage: reports [--unread]"));
    const QString folder = Platform::ReportsFolder();
    if (folder.isEmpty())
        return Fail(io, QStringLiteral("the reports folder cannot be made"));
    const QFileInfoList files
        = QDir(folder).entryInfoList({ QStringLiteral("*.htm") }, QDir::Files, QDir::Name | QDir::Reversed);
    int shown = 0;
    for (const QFileInfo& file : files) {
        // Whether a report has been read is taken only from the file name's suffix.
        const bool read = file.fileName().endsWith(QLatin1String("-[READ].htm"));
        if (unreadOnly && read)
            continue;
        QString header, time;
        // The result is not checked: the line is printed with whatever header and time were filled
        // in.
        CHtmlReport::ReadReportHeader(file.absoluteFilePath(), &header, &time);
        io.out << file.absoluteFilePath() << '\t' << (read ? "read" : "unread") << '\t' << time << '\t' << header
               << Qt::endl;
        ++shown;
    }
    // Counts only the files printed, so --unread with every report read also prints "no reports".
    if (shown == 0)
        io.out << "no reports" << Qt::endl;
    return kExitOk;
}

} // namespace Ctl
