// When the check-in is due: the rule over the stored record, as one table, and the record's
// round trip through the protected value.

#include "agent/app/AgentIds.h"

#include "agent/server/CheckInRecord.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A whole minute, since the stored record keeps the time only to hours and minutes.
const QDateTime kRecorded(QDate(2026, 12, 14), QTime(10, 30));
const QString kProduct = QStringLiteral("{20D98161-45C9-4921-B71E-C66018C73033}");

TEST(CheckInRule, Table)
{
    // One record for client 42 with count 1 is checked against changes of clock, client, product
    // and text. The check-in is due unless now lies strictly after the recorded minute and less
    // than one day past it, and it is due whenever the client, product or record text doesn't
    // match.
    const QString record = CheckIn::FormatRecord(42, kRecorded, 1);
    const struct {
        const char* label;
        QString productId;
        qint64 client;
        QString record;
        QDateTime now;
        bool due;
    } cases[] = {
        { "checked in an hour ago", kProduct, 42, record, kRecorded.addSecs(3600), false },
        { "a minute before the day is over", kProduct, 42, record, kRecorded.addSecs(86340), false },
        { "a day later", kProduct, 42, record, kRecorded.addDays(1), true },
        { "at the recorded minute itself", kProduct, 42, record, kRecorded, true },
        { "clock set back before the record", kProduct, 42, record, kRecorded.addSecs(-60), true },
        { "another client number", kProduct, 43, record, kRecorded.addSecs(3600), true },
        { "no client number", kProduct, 0, record, kRecorded.addSecs(3600), true },
        { "no product identifier", QString(), 42, record, kRecorded.addSecs(3600), true },
        { "no record", kProduct, 42, QString(), kRecorded.addSecs(3600), true },
        { "unreadable time", kProduct, 42, QStringLiteral("42\nyesterday\n1"), kRecorded.addSecs(3600), true },
        { "two lines", kProduct, 42, QStringLiteral("42\n14-Dec-2026 10:30"), kRecorded.addSecs(3600), true },
        { "four lines", kProduct, 42, record + QStringLiteral("\n9"), kRecorded.addSecs(3600), true },
        { "CR LF line ends and empty lines", kProduct, 42, QStringLiteral("42\r\n\r\n14-Dec-2026 10:30\r\n1\r\n"),
            kRecorded.addSecs(3600), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckIn::IsCheckInDue(c.productId, c.client, c.record, c.now), c.due) << c.label;
}

TEST(CheckInRule, TheRecordHasTheProductsForm)
{
    // Client number, then the time with day, month name, year, hours and minutes, then the count,
    // joined by line feeds with no trailing one.
    EXPECT_EQ(CheckIn::FormatRecord(424242, kRecorded, 3), QStringLiteral("424242\n14-Dec-2026 10:30\n3"));
}

class CheckInRecordTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }
    LumiveilTest::TestEnvironment m_env;
};

TEST_F(CheckInRecordTest, TheStoredRecordAndClientNumberReadBack)
{
    // On a reset registry there is no client number, so 0 is read back, and there is no record.
    EXPECT_EQ(CheckIn::ReadClientNumber(kProduct), 0);
    QString text;
    EXPECT_FALSE(CheckIn::ReadRecord(kProduct, &text));

    ASSERT_TRUE(CheckIn::StoreClientNumber(kProduct, 0x1'0000'0007LL)); // the low 32 bits only
    EXPECT_EQ(CheckIn::ReadClientNumber(kProduct), 7);
    // WriteRecord stores exactly what FormatRecord gives for the same values, and that record is
    // not due a minute later.
    ASSERT_TRUE(CheckIn::WriteRecord(kProduct, 7, kRecorded, 1));
    ASSERT_TRUE(CheckIn::ReadRecord(kProduct, &text));
    EXPECT_EQ(text, CheckIn::FormatRecord(7, kRecorded, 1));
    EXPECT_FALSE(CheckIn::IsCheckInDue(kProduct, 7, text, kRecorded.addSecs(60)));

    // Without a client number the old record goes and none is written.
    ASSERT_TRUE(CheckIn::WriteRecord(kProduct, 0, kRecorded, 1));
    EXPECT_FALSE(CheckIn::ReadRecord(kProduct, &text));
}

} // namespace
