/*
 * Checks the account schedule settings in three parts. The first is a rule that decides whether a
 * scheduled run is due. The second is how the hour, the automatic flag and the weekday mask are
 * packed into one DWORD. The third is the registry round trip of that DWORD, plus the LastUpdate
 * and SendEmailToUser values, under one account key. The due-rule tests call the functions
 * directly with fixed local times. The registry tests use a fixture that resets the test registry
 * around each case and inspects raw values through CRegKey.
 */
#include "agent/accounts/Scheduling.h"

#include "common/OleDate.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Platform;
using Settings::CScheduling;

namespace {

const QString kNetwork = QStringLiteral("Facebook");
const QString kId = QStringLiteral("100042");
// Raw path of the account key for kNetwork and kId; the raw helpers read and write here directly,
// so it must match where Save and WriteLastUpdate put their values, which the round-trip test
// confirms.
const QString kAccountKey = QStringLiteral("Software\\Vantorel\\Lumiveil\\Facebook\\Users\\100042");

// Wednesday, 12 June 2024 (day 3 of the week, Sunday = 0).
const QDate kWednesday(2024, 6, 12);
// Day bits count from Sunday as bit 0, so Wednesday is bit 3, value 8, and 127 sets all seven
// days.
constexpr std::uint16_t kWednesdayBit = 1u << 3;

// Builds a local date-time for the "now" argument and, through ole(), for stored LastUpdate
// values.
QDateTime at(const QDate& date, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(date, QTime(hour, minute, second, msec));
}

// Converts to the OLE day-count double that LastUpdate is stored as, so expected values compare
// exactly with what Load reads back.
double ole(const QDateTime& time)
{
    return OleDate::FromDateTime(time);
}

class SchedulingTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a value written by one test, such as Scheduling, from making
    // another test's Load succeed.
    void SetUp() override { RegistryResetForTesting(); }
    void TearDown() override { RegistryResetForTesting(); }

    // Plants a value of any type and size, bypassing CScheduling; a failed ASSERT here only
    // returns from this helper, not from the calling test.
    static void writeRaw(const QString& name, DWORD type, const QByteArray& data)
    {
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kAccountKey), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, type, data.constData(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    }
    // Returns false when the key or a DWORD of that name is missing, so tests can tell an absent
    // value from a stored zero.
    static bool readDword(const QString& name, DWORD* value)
    {
        CRegKey key;
        return key.Open(HKEY_CURRENT_USER, kAccountKey, KEY_READ) == ERROR_SUCCESS
            && key.QueryDWORDValue(name, value) == ERROR_SUCCESS;
    }

    LumiveilTest::TestEnvironment m_env;
};

// One row of the due-rule table: day mask, scheduled hour, LastUpdate as an OLE date, the current
// time and the expected answer.
struct DueCase {
    const char* what;
    std::uint16_t days;
    int hour;
    double lastUpdate;
    QDateTime now;
    bool due;
};

// A run is due only when now is strictly after today's scheduled hour, less than three hours past
// it, today's bit is set, and LastUpdate lies before today's scheduled hour. With hour 3, 03:00:30
// is due, but 03:00:00 and 06:00:00 are not. 05:59:59.500 is not due either, because the half
// second rounds the gap up to three hours.
TEST(SchedulingDueRule, WindowOfThreeHoursAfterTheScheduledHour)
{
    const QDate yesterday = kWednesday.addDays(-1);
    const DueCase cases[] = {
        { "before the hour", 127, 3, 0, at(kWednesday, 2, 59, 59), false },
        { "exactly at the hour is not after it", 127, 3, 0, at(kWednesday, 3, 0, 0), false },
        { "first tick after 03:00", 127, 3, 0, at(kWednesday, 3, 0, 30), true },
        { "05:59 is still inside", 127, 3, 0, at(kWednesday, 5, 59, 0), true },
        { "05:59:59 is still inside", 127, 3, 0, at(kWednesday, 5, 59, 59), true },
        { "half a second before 06:00 rounds to three hours", 127, 3, 0, at(kWednesday, 5, 59, 59, 500), false },
        { "06:00 is outside", 127, 3, 0, at(kWednesday, 6, 0, 0), false },
        { "evening of the same day", 127, 3, 0, at(kWednesday, 20, 0, 0), false },
        { "missing LastUpdate counts as 30 December 1899", 127, 3, 0, at(kWednesday, 4, 0), true },
        { "last run yesterday", 127, 3, ole(at(yesterday, 3, 1)), at(kWednesday, 4, 0), true },
        { "last run earlier today before the hour", 127, 3, ole(at(kWednesday, 2, 30)), at(kWednesday, 4, 0), true },
        { "already ran after today's hour", 127, 3, ole(at(kWednesday, 3, 5)), at(kWednesday, 4, 0), false },
        { "last run exactly at the hour", 127, 3, ole(at(kWednesday, 3, 0)), at(kWednesday, 4, 0), false },
        { "today's bit only", kWednesdayBit, 3, 0, at(kWednesday, 3, 30), true },
        { "today's bit clear", std::uint16_t(127 & ~kWednesdayBit), 3, 0, at(kWednesday, 3, 30), false },
        { "no day ticked", 0, 3, 0, at(kWednesday, 3, 30), false },
        { "22:00 schedule at 23:30", 127, 22, 0, at(kWednesday, 23, 30), true },
        { "midnight schedule", 127, 0, 0, at(kWednesday, 0, 10), true },
        { "hour out of range", 127, 24, 0, at(kWednesday, 23, 59), false },
        { "LastUpdate that is no date counts as missing", 127, 3, std::nan(""), at(kWednesday, 3, 30), true },
    };
    // SCOPED_TRACE attaches the row label to any failure, since every row shares one EXPECT.
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Settings::IsScheduledRunDue(c.days, c.hour, c.lastUpdate, c.now), c.due);
    }
}

// QDate numbers Sunday 7 while the mask uses bit 0 for Sunday; bit 0 alone is due on Sunday, and
// bit 6, Saturday, only the day before.
TEST(SchedulingDueRule, SundayIsDayZero)
{
    const QDate sunday(2024, 6, 16);
    ASSERT_EQ(sunday.dayOfWeek(), 7);
    EXPECT_TRUE(Settings::IsScheduledRunDue(1, 3, 0, at(sunday, 3, 30)));
    EXPECT_FALSE(Settings::IsScheduledRunDue(1u << 6, 3, 0, at(sunday, 3, 30)));
    EXPECT_TRUE(Settings::IsScheduledRunDue(1u << 6, 3, 0, at(sunday.addDays(-1), 3, 30)));
}

TEST(SchedulingDueRule, MemberUsesTheLoadedFields)
{
    CScheduling schedule;
    schedule.m_hour = 7;
    schedule.m_days = kWednesdayBit;
    // A run at 07:02 a week earlier leaves Wednesday 08:00 due; a run at 07:02 the same day does
    // not, so IsDue reads all three members.
    schedule.m_lastUpdate = ole(at(kWednesday.addDays(-7), 7, 2));
    EXPECT_TRUE(schedule.IsDue(at(kWednesday, 8, 0)));
    schedule.m_lastUpdate = ole(at(kWednesday, 7, 2));
    EXPECT_FALSE(schedule.IsDue(at(kWednesday, 8, 0)));
}

TEST(SchedulingPacking, DefaultsAndKnownValues)
{
    const CScheduling defaults;
    EXPECT_EQ(defaults.m_automatic, 1);
    EXPECT_EQ(defaults.m_hour, 3);
    EXPECT_EQ(defaults.m_days, 127);
    EXPECT_EQ(defaults.m_lastUpdate, 0.0);
    // Hour in the low byte, flag in the next, day mask in the high word: 3 | 1 << 8 | 127 << 16
    // gives 0x007F0103.
    EXPECT_EQ(defaults.Pack(), 0x007F0103u);

    CScheduling schedule;
    // 0x00220016 unpacks to hour 0x16 = 22, flag 0 and days 0x22 = 34, which is bits 1 and 5;
    // packing again returns the same DWORD.
    schedule.Unpack(0x00220016u);
    EXPECT_EQ(schedule.m_hour, 22);
    EXPECT_EQ(schedule.m_automatic, 0);
    EXPECT_EQ(schedule.m_days, 34); // Monday and Friday
    EXPECT_EQ(schedule.Pack(), 0x00220016u);
}

TEST_F(SchedulingTest, SaveThenLoadRoundTripsThroughTheRegistry)
{
    CScheduling saved;
    saved.m_hour = 22;
    saved.m_automatic = 0;
    saved.m_days = 34;
    ASSERT_TRUE(saved.Save(kNetwork, kId));
    DWORD raw = 0;
    ASSERT_TRUE(readDword(QStringLiteral("Scheduling"), &raw));
    EXPECT_EQ(raw, 0x00220016u);

    CScheduling loaded;
    ASSERT_TRUE(loaded.Load(kNetwork, kId));
    EXPECT_EQ(loaded.m_hour, 22);
    EXPECT_EQ(loaded.m_automatic, 0);
    EXPECT_EQ(loaded.m_days, 34);
}

TEST_F(SchedulingTest, StoredEveryDayValueLoadsAndSavesUnchanged)
{
    // These four bytes, read as a little-endian REG_DWORD, are 0x007F0103, so Load followed by
    // Save must keep them unchanged.
    writeRaw(QStringLiteral("Scheduling"), REG_DWORD,
        QByteArray::fromHex("0301"
                            "7f00"));
    CScheduling schedule;
    ASSERT_TRUE(schedule.Load(kNetwork, kId));
    EXPECT_EQ(schedule.m_hour, 3);
    EXPECT_EQ(schedule.m_automatic, 1);
    EXPECT_EQ(schedule.m_days, 127);
    ASSERT_TRUE(schedule.Save(kNetwork, kId));
    DWORD raw = 0;
    ASSERT_TRUE(readDword(QStringLiteral("Scheduling"), &raw));
    EXPECT_EQ(raw, 0x007F0103u);
}

// Load returns false and keeps every default both when Scheduling is absent and when it is
// REG_BINARY, even though those bytes hold a valid packing.
TEST_F(SchedulingTest, MissingOrMistypedValueLeavesTheDefaults)
{
    CScheduling missing;
    EXPECT_FALSE(missing.Load(kNetwork, kId));
    EXPECT_EQ(missing.Pack(), CScheduling().Pack());

    writeRaw(QStringLiteral("Scheduling"), REG_BINARY, QByteArray::fromHex("16002200"));
    CScheduling mistyped;
    EXPECT_FALSE(mistyped.Load(kNetwork, kId));
    EXPECT_EQ(mistyped.Pack(), CScheduling().Pack());
}

// LastUpdate is read independently: Load fails on the missing schedule yet still fills
// m_lastUpdate.
TEST_F(SchedulingTest, LoadReadsLastUpdateEvenWithoutASchedule)
{
    const double last = ole(at(kWednesday, 3, 4, 5));
    ASSERT_TRUE(Settings::WriteLastUpdate(kNetwork, kId, last));
    CScheduling schedule;
    EXPECT_FALSE(schedule.Load(kNetwork, kId));
    EXPECT_EQ(schedule.m_lastUpdate, last);
    EXPECT_EQ(Settings::ReadLastUpdate(kNetwork, kId), last);
}

TEST_F(SchedulingTest, LastUpdateOfTheWrongSizeIsIgnored)
{
    // Four bytes instead of a double's eight must be ignored, leaving 0.0 in the member and from
    // ReadLastUpdate.
    writeRaw(QStringLiteral("LastUpdate"), REG_BINARY, QByteArray(4, '\x01'));
    CScheduling schedule;
    schedule.Load(kNetwork, kId);
    EXPECT_EQ(schedule.m_lastUpdate, 0.0);
    EXPECT_EQ(Settings::ReadLastUpdate(kNetwork, kId), 0.0);
}

// Empty network or id makes Load and Save return false without touching members, and no call may
// create even the network key.
TEST_F(SchedulingTest, EmptyNetworkOrIdReadsAndWritesNothing)
{
    CScheduling schedule;
    schedule.m_hour = 9;
    EXPECT_FALSE(schedule.Save(kNetwork, QString()));
    EXPECT_FALSE(schedule.Save(QString(), kId));
    EXPECT_FALSE(schedule.Load(QString(), kId));
    EXPECT_FALSE(schedule.Load(kNetwork, QString()));
    EXPECT_EQ(schedule.m_hour, 9);
    // Its result is not checked; the only effect tested is that the network key still does not
    // exist at the end.
    CScheduling::SaveSendEmail(kNetwork, QString(), 0);
    EXPECT_FALSE(Settings::WriteLastUpdate(QString(), kId, 1.0));
    CRegKey users;
    EXPECT_NE(users.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil\\Facebook"), KEY_READ),
        ERROR_SUCCESS);
}

TEST_F(SchedulingTest, SendEmailDefaultsToOneAndStoresTheFlag)
{
    // With nothing stored, the flag reads as 1.
    EXPECT_EQ(Settings::ReadSendEmail(kNetwork, kId), 1);
    CScheduling::SaveSendEmail(kNetwork, kId, 0);
    // Preset to 7 so the read must really overwrite it with the stored 0.
    DWORD raw = 7;
    ASSERT_TRUE(readDword(QStringLiteral("SendEmailToUser"), &raw));
    EXPECT_EQ(raw, 0u);
    EXPECT_EQ(Settings::ReadSendEmail(kNetwork, kId), 0);
    CScheduling::SaveSendEmail(kNetwork, kId, 1);
    EXPECT_EQ(Settings::ReadSendEmail(kNetwork, kId), 1);
}

} // namespace
