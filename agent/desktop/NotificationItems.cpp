/*
 * Turns the reports folder into the notifications list and applies the list's actions to the
 * files. Listing also deletes expired reports and leaves mail reports out. Marking an item read
 * renames its file, and deleting an item removes its file. An item's path follows its rename, so
 * later actions work on the new name.
 */
#include "agent/desktop/NotificationItems.h"

#include "agent/reports/HtmlReport.h"
#include "agent/reports/ReportListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Desktop {

QList<NotificationItem> CollectNotifications(const QString& folder, const QDate& today)
{
    QList<NotificationItem> items;
    // An empty QDir path would mean the current directory, so an empty folder yields no items and
    // touches no files.
    if (folder.isEmpty())
        return items;
    const QFileInfoList files
        = QDir(folder).entryInfoList({ QStringLiteral("*.htm") }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        // Expiry is checked before the mail rule, so expired mail reports are deleted too. A
        // failed removal is ignored, and the file is still not listed.
        if (Reports::IsExpiredReport(file.lastModified(), today)) {
            QFile::remove(file.absoluteFilePath());
            continue;
        }
        if (Reports::IsMailReportName(file.fileName()))
            continue;
        NotificationItem item;
        item.path = file.absoluteFilePath();
        item.read = Reports::IsReadReportName(file.fileName());
        CHtmlReport::ReadReportHeader(item.path, &item.header, &item.time);
        items.append(item);
    }
    // Name order is oldest first; reversing it puts the newest report at row 0.
    std::reverse(items.begin(), items.end());
    return items;
}

QString ReadReportPath(const QString& path)
{
    const QString suffix = QStringLiteral(".htm");
    if (Reports::IsReadReportName(QFileInfo(path).fileName()) || !path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    // For example, "r.htm" becomes "r-[READ].htm", and "R.HTM" becomes "R-[READ].HTM", since
    // right() keeps the suffix's own case.
    return path.left(path.size() - suffix.size()) + QStringLiteral("-[READ]") + path.right(suffix.size());
}

bool MarkNotificationRead(NotificationItem* item)
{
    if (item->read)
        return true;
    const QString readPath = ReadReportPath(item->path);
    // An unchanged path means the name is already read or has no ".htm" suffix; no rename is
    // tried, and the result is false.
    if (readPath == item->path || !QFile::rename(item->path, readPath))
        return false;
    item->path = readPath;
    item->read = true;
    return true;
}

bool DeleteNotification(const NotificationItem& item)
{
    return QFile::remove(item.path);
}

} // namespace Desktop
