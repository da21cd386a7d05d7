#pragma once

// Which saved reports count for the notification area: a report is read once its name carries
// "-[READ]", the combined mail reports of debug mode ("-[EMAIL].htm") never count, and a report
// last written more than 30 days before today has expired.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Reports {

// How many whole days a report may age before it expires.
inline constexpr int kReportLifetimeDays = 30;

// The name, compared in lower case, contains "[read].htm".
bool IsReadReportName(const QString& fileName);
// The name, compared in lower case, contains "[email].htm".
bool IsMailReportName(const QString& fileName);
// The local date of the last write lies more than kReportLifetimeDays before today.
bool IsExpiredReport(const QDateTime& lastWrite, const QDate& today);

// Whether folder holds a "*.htm" report that is neither read, nor a mail report, nor expired.
// A folder that cannot be listed holds none.
bool HasUnreadReports(const QString& folder, const QDate& today);
// The same for the reports folder of this user, today.
bool HasUnreadReports();

} // namespace Reports
