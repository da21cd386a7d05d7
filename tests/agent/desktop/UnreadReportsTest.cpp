// Whether the icon shows unread reports: read reports, the mail reports of debug mode and
// reports older than 30 days do not count; marking the last unread one read switches the icon
// back.

#include "agent/desktop/QtTrayPresenter.h"

#include "agent/reports/ReportListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 15);

// Writes a report whose last write was daysAgo days before kToday, at noon.
void WriteReport(const QString& folder, const QString& name, int daysAgo)
{
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    // Written out first: a flush at close would stamp the file with the present time.
    ASSERT_TRUE(file.flush());
    const QDateTime written(kToday.addDays(-daysAgo), QTime(12, 0));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
}

TEST(UnreadReportsTest, OnlyUnreadUnexpiredOrdinaryReportsCount)
{
    const struct {
        const char* label;
        const char* name;
        int daysAgo;
        bool unread;
    } cases[] = {
        { "an unread report of today", "2026-03-15-03-00-00.htm", 0, true },
        { "a read report", "2026-03-15-03-00-00-[READ].htm", 0, false },
        { "read, lower case", "2026-03-15-03-00-00-[read].htm", 0, false },
        { "a mail report", "2026-03-15-03-00-00-[EMAIL].htm", 0, false },
        { "unread, written 30 days before today", "2026-02-13-03-00-00.htm", 30, true },
        { "unread, written 31 days before today (expired)", "2026-02-12-03-00-00.htm", 31, false },
        { "not a report", "notes.txt", 0, false },
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        WriteReport(folder.path(), QString::fromLatin1(c.name), c.daysAgo);
        EXPECT_EQ(Reports::HasUnreadReports(folder.path(), kToday), c.unread) << c.label;
    }
    EXPECT_FALSE(Reports::HasUnreadReports(QStringLiteral("/nonexistent/lumiveil-reports"), kToday))
        << "a folder that cannot be listed holds none";
}

TEST(UnreadReportsTest, TheIconSwitchesWithTheReportsFolder)
{
    QTemporaryDir folder;
    Desktop::TrayPresenterHost host;
    host.menuEnabled = [] { return true; };
    host.trayAvailable = [] { return true; };
    host.unreadReports = [&] { return Reports::HasUnreadReports(folder.path(), kToday); };
    Desktop::CQtTrayPresenter presenter(host);

    WriteReport(folder.path(), QStringLiteral("2026-03-15-03-00-00-[EMAIL].htm"), 0);
    WriteReport(folder.path(), QStringLiteral("2026-02-12-03-00-00.htm"), 31);
    presenter.ShowIcon();
    EXPECT_FALSE(presenter.ShowsUnread()) << "only a mail report and an expired one";

    WriteReport(folder.path(), QStringLiteral("2026-03-14-03-00-00.htm"), 1);
    presenter.Refresh();
    EXPECT_TRUE(presenter.ShowsUnread());

    // Marked as read: "-[READ]" before ".htm".
    ASSERT_TRUE(QFile::rename(QDir(folder.path()).filePath(QStringLiteral("2026-03-14-03-00-00.htm")),
        QDir(folder.path()).filePath(QStringLiteral("2026-03-14-03-00-00-[READ].htm"))));
    presenter.Refresh();
    EXPECT_FALSE(presenter.ShowsUnread());
}

} // namespace
