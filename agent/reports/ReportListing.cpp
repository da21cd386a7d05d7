/*
 * Decides whether the reports folder still holds a report to show, by filtering its .htm files on
 * name markers and on age.
 */
#include "agent/reports/ReportListing.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace Reports {

bool IsReadReportName(const QString& fileName)
{
    // Lowercasing first makes the marker match in any case, e.g. "-[READ].HTM".
    return fileName.toLower().contains(QLatin1String("[read].htm"));
}

bool IsMailReportName(const QString& fileName)
{
    return fileName.toLower().contains(QLatin1String("[email].htm"));
}

bool IsExpiredReport(const QDateTime& lastWrite, const QDate& today)
{
    // Counts whole days between local dates, so a report 30 days old is kept and one 31 days old
    // expires.
    return lastWrite.toLocalTime().date().daysTo(today) > kReportLifetimeDays;
}

bool HasUnreadReports(const QString& folder, const QDate& today)
{
    if (folder.isEmpty())
        return false;
    // Regular files only; a folder that cannot be listed gives an empty list, and so false.
    const QFileInfoList files
        = QDir(folder).entryInfoList({ QStringLiteral("*.htm") }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!IsReadReportName(file.fileName()) && !IsMailReportName(file.fileName())
            && !IsExpiredReport(file.lastModified(), today))
            return true;
    }
    return false;
}

bool HasUnreadReports()
{
    return HasUnreadReports(Platform::ReportsFolder(), QDate::currentDate());
}

} // namespace Reports
