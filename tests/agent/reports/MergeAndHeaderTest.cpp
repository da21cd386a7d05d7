/*
 * Tests two things: merging several HTML report texts into one document, and reading the header
 * and time back from report files. One helper writes a one-violation review report through the
 * fixture's report object. Another puts raw bytes into the fixture's reports folder. Merging keeps
 * the body of each text that loads and joins the bodies with a break-rule-break separator. The
 * header reader accepts UTF-16 and UTF-8 files and clears its outputs when it fails. A mail report
 * is saved only when the debug-mode query returns true.
 */
#include "ReportFixture.h"

#include "agent/reports/ReportFiles.h"

#include <QFile>

namespace ReportTest {

namespace {

class MergeAndHeaderTest : public ReportFixture {
protected:
    // Writes a review report of one violation for the named user and returns its text.
    QString reviewReportFor(const QString& userName)
    {
        m_settings.m_userName = userName;
        // The stored value (friends) is narrower than the site and policy values (public), so the
        // review finds one violation and WriteScanReport returns true.
        auto& property = m_settings.m_facebook.m_EWhoCanFollowMe;
        property.m_stored = Settings::FacebookFriends;
        property.m_site = Settings::FacebookPublic;
        property.m_policy = Settings::FacebookPublic;
        EXPECT_TRUE(m_report.WriteScanReport(1));
        return m_report.GetReportText();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(m_reports.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(MergeAndHeaderTest, MergingNothingGivesAnEmptyText)
{
    EXPECT_TRUE(CHtmlReport::MergeReports({}).isEmpty());
}

TEST_F(MergeAndHeaderTest, MergingTwoJoinsTheirBodiesWithARule)
{
    // The head and doctype of each input are dropped, and only the children of each body are kept
    // inside a single html/body wrapper.
    const QString merged = CHtmlReport::MergeReports(
        { QStringLiteral("<html><head><title>a</title></head><body><p>one</p></body></html>"),
            QStringLiteral("<!DOCTYPE html>\r\n<html><body><div id=\"x\">two<br/></div></body></html>") });
    EXPECT_EQ(
        merged, QStringLiteral("<html><body><p>one</p><br/><hr/><br/><div id=\"x\">two<br/></div></body></html>"));
}

TEST_F(MergeAndHeaderTest, TextThatDoesNotLoadAddsNothing)
{
    const QString merged = CHtmlReport::MergeReports(
        { QStringLiteral("<html><body><p>one</p></body></html>"), QStringLiteral("<html><body><p>broken</body>"),
            QStringLiteral("<html><p>no body</p></html>"), QStringLiteral("<html><body><p>two</p></body></html>") });
    // The unclosed paragraph and the body-less text add nothing, and no separator is placed for
    // them; a single text that does not load gives empty output.
    EXPECT_EQ(merged, QStringLiteral("<html><body><p>one</p><br/><hr/><br/><p>two</p></body></html>"));
    EXPECT_TRUE(CHtmlReport::MergeReports({ QStringLiteral("not html at all <") }).isEmpty());
}

TEST_F(MergeAndHeaderTest, MergedReportsKeepEveryRunsHeaderAndDetails)
{
    const QString first = reviewReportFor(QStringLiteral("First User"));
    const QString second = reviewReportFor(QStringLiteral("Second User"));
    const QString merged = CHtmlReport::MergeReports({ first, second });
    ASSERT_TRUE(merged.startsWith(QStringLiteral("<html><body>")));
    ASSERT_TRUE(merged.endsWith(QStringLiteral("</body></html>")));
    // The two runs differ only in user name, and the order checks prove the rule sits between the
    // two reports.
    const qsizetype firstHeader = merged.indexOf(QStringLiteral("for First User (bob@example.com)"));
    const qsizetype rule = merged.indexOf(QStringLiteral("<br/><hr/><br/>"));
    const qsizetype secondHeader = merged.indexOf(QStringLiteral("for Second User (bob@example.com)"));
    EXPECT_GE(firstHeader, 0);
    EXPECT_GT(rule, firstHeader);
    EXPECT_GT(secondHeader, rule);
    EXPECT_EQ(merged.count(QStringLiteral("Who can follow you")), 2);
    // The merged text is itself a document the notifications list can read.
    const QString path = writeFile(QStringLiteral("merged.htm"), Reports::EncodeUtf16(merged));
    QString header;
    QString time;
    ASSERT_TRUE(CHtmlReport::ReadReportHeader(path, &header, &time));
    // Read from a merged file, the header that comes back is the first run's.
    EXPECT_EQ(header, QStringLiteral("Reviewing Facebook setting for First User (bob@example.com)"));
}

TEST_F(MergeAndHeaderTest, MailReportIsWrittenInDebugModeOnly)
{
    const QString merged = CHtmlReport::MergeReports({ reviewReportFor(QStringLiteral("Bob")) });
    const int before = ReportFiles().size();
    // With the query false, nothing is written and the path is empty. With it true, the name comes
    // from the fixture's time with an [EMAIL] suffix and holds the merged text as UTF-16. Empty
    // text writes nothing even in debug mode.
    m_report.SetDebugModeQuery([] { return false; });
    EXPECT_TRUE(m_report.SaveMailReport(merged).isEmpty());
    EXPECT_EQ(ReportFiles().size(), before);

    m_report.SetDebugModeQuery([] { return true; });
    const QString path = m_report.SaveMailReport(merged);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/2024-06-12-14-03-09-[EMAIL].htm")));
    EXPECT_EQ(Utf16Text(FileBytes(QStringLiteral("2024-06-12-14-03-09-[EMAIL].htm"))), merged);
    EXPECT_TRUE(m_report.SaveMailReport(QString()).isEmpty());
}

TEST_F(MergeAndHeaderTest, ReadReportHeaderRoundTripsAWrittenReport)
{
    reviewReportFor(QStringLiteral("Bob Example"));
    QString header;
    QString time;
    ASSERT_TRUE(CHtmlReport::ReadReportHeader(m_report.LastReportPath(), &header, &time));
    EXPECT_EQ(header, QStringLiteral("Reviewing Facebook setting for Bob Example (bob@example.com)"));
    EXPECT_EQ(time, QStringLiteral("12 Jun, 2024, 14:03:09"));
}

TEST_F(MergeAndHeaderTest, ReadReportHeaderAcceptsUtf8AndRefusesWhatItCannotRead)
{
    const QString utf8 = writeFile(QStringLiteral("a.htm"),
        QByteArray("<html><body><h1 id=\"header\">  Updating\n Twitter  </h1><p id=\"time\">01 Jan, 2024, "
                   "00:00:00</p></body></html>"));
    // The outputs start non-empty, so success must overwrite them and failure must clear them.
    QString header = QStringLiteral("old");
    QString time = QStringLiteral("old");
    ASSERT_TRUE(CHtmlReport::ReadReportHeader(utf8, &header, &time));
    // Whitespace, line breaks included, is trimmed at both ends and collapsed to single spaces
    // inside.
    EXPECT_EQ(header, QStringLiteral("Updating Twitter"));
    EXPECT_EQ(time, QStringLiteral("01 Jan, 2024, 00:00:00"));

    const QString broken = writeFile(QStringLiteral("b.htm"), QByteArray("<html><body><h1 id=\"header\">x</body>"));
    EXPECT_FALSE(CHtmlReport::ReadReportHeader(broken, &header, &time));
    EXPECT_TRUE(header.isEmpty());
    EXPECT_TRUE(time.isEmpty());
    // A file that does not exist is refused too.
    EXPECT_FALSE(
        CHtmlReport::ReadReportHeader(QDir(m_reports.path()).filePath(QStringLiteral("none.htm")), &header, &time));
}

} // namespace

} // namespace ReportTest
