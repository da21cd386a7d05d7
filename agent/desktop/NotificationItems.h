#pragma once

// The saved reports as the notifications list shows them: which files are listed, in which
// order, and what reading, deleting and clearing do to the files. The rules of which file is
// read, a mail report or expired are those of Reports (ReportListing.h); this adds what the
// list does with them.

#include <QDate>
#include <QList>
#include <QString>

namespace Desktop {

struct NotificationItem {
    QString path;
    // The report's header and time texts, read back from the saved file (empty when they
    // cannot be read).
    QString header;
    QString time;
    bool read = false;
};

// Lists "*.htm" of folder in name order: deletes every expired file, skips the mail reports,
// and returns the others (read and unread) in the reverse of that order, newest first, since
// report names begin with their time of writing. A folder that cannot be listed yields none.
QList<NotificationItem> CollectNotifications(const QString& folder, const QDate& today);

// The name a report gets once it has been read: "-[READ]" inserted before ".htm". A name that
// is already read, or does not end with ".htm", stays as it is.
QString ReadReportPath(const QString& path);
// Renames the item's file to its read name; false, with the item unchanged, when the rename
// fails. An item already read stays as it is (true).
bool MarkNotificationRead(NotificationItem* item);
// Deletes the item's file; false when it could not be deleted (it stays).
bool DeleteNotification(const NotificationItem& item);

} // namespace Desktop
