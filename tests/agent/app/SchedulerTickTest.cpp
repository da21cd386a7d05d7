// The scheduler tick's window: a scheduled run is due from its hour until three whole hours
// later, once per scheduled day, and only while the agent is idle.

#include "AppFakes.h"

#include "agent/accounts/Scheduling.h"
#include "common/OleDate.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// 10 December 2026 is a Thursday (day 4, Sunday = 0).
const QDate kToday(2026, 12, 10);
// kThursday is kToday's bit in the days mask: the cases set or clear 1 << 4 = 16 to make today a
// scheduled day or not.
constexpr int kThursday = 4;

// Builds a time on kToday; At(3, 10) serves as a LastUpdate from earlier the same day.
QDateTime At(int hour, int minute, int second = 0)
{
    return QDateTime(kToday, QTime(hour, minute, second));
}

// One row of the window table: now is the time of day on kToday, days is the weekday mask saved in
// the account's schedule, and queued is the expected outcome; when hasLastUpdate is false nothing
// is written and lastUpdate is ignored.
struct TickCase {
    const char* name;
    QTime now;
    bool hasLastUpdate;
    QDateTime lastUpdate;
    std::uint16_t days;
    bool queued;
};

class SchedulerTickTest : public ::testing::TestWithParam<TickCase> { };

TEST_P(SchedulerTickTest, QueuesOnlyInsideTheWindow)
{
    const TickCase& c = GetParam();
    // The schedule and any LastUpdate are saved before the clock is set and the tick runs, since
    // the tick reads both from settings.
    ControllerFixture f;
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Settings::CScheduling schedule;
    schedule.m_days = c.days;
    ASSERT_TRUE(schedule.Save(QStringLiteral("Facebook"), QStringLiteral("1001")));
    if (c.hasLastUpdate) {
        ASSERT_TRUE(Settings::WriteLastUpdate(
            QStringLiteral("Facebook"), QStringLiteral("1001"), OleDate::FromDateTime(c.lastUpdate)));
    }
    f.now = QDateTime(kToday, c.now);

    f.Controller().SchedulerTick();

    // A due run queues exactly one review job for 1001, starts one login for it and marks the job
    // unattended.
    if (c.queued) {
        ASSERT_EQ(f.Controller().Jobs().size(), 1u) << c.name;
        EXPECT_EQ(f.Controller().Jobs().front().id, QStringLiteral("1001"));
        EXPECT_EQ(f.Controller().Jobs().front().review, 1);
        ASSERT_EQ(f.engine.logins.size(), 1u) << c.name;
        EXPECT_EQ(f.engine.logins.front().m_password, QStringLiteral("secret-1001"));
        EXPECT_TRUE(f.Controller().IsUnattendedJob());
    } else {
        EXPECT_TRUE(f.Controller().Jobs().empty()) << c.name;
        EXPECT_TRUE(f.engine.logins.empty()) << c.name;
    }
}

// A run from the day before, so it never counts as already run today.
const QDateTime kYesterdayNoon(kToday.addDays(-1), QTime(12, 0));

// Read together, the rows put the window at 03:00 on a scheduled day: 03:00:01 and 05:59 are due,
// while 06:00 (three whole hours) and 02:59:59 are not. A LastUpdate at 03:10 today blocks a 04:00
// tick. 127 & ~16 = 111 clears Thursday, so nothing is queued, and 16 alone is enough to queue.
INSTANTIATE_TEST_SUITE_P(Window, SchedulerTickTest,
    ::testing::Values(TickCase { "just after 03:00", QTime(3, 0, 1), true, kYesterdayNoon, 127, true },
        TickCase { "05:59 still", QTime(5, 59), true, kYesterdayNoon, 127, true },
        TickCase { "06:00 is three whole hours", QTime(6, 0), true, kYesterdayNoon, 127, false },
        TickCase { "before the hour", QTime(2, 59, 59), true, kYesterdayNoon, 127, false },
        TickCase { "missing LastUpdate", QTime(3, 30), false, QDateTime(), 127, true },
        TickCase { "already run today", QTime(4, 0), true, At(3, 10), 127, false },
        TickCase {
            "today's bit clear", QTime(3, 30), false, QDateTime(), std::uint16_t(127 & ~(1 << kThursday)), false },
        TickCase { "only today's bit", QTime(3, 30), false, QDateTime(), std::uint16_t(1 << kThursday), true }),
    [](const ::testing::TestParamInfo<TickCase>& info) {
        // gtest names allow only letters, digits and underscores, so every other character becomes
        // "_": "05:59 still" gives "05_59_still".
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

// Inside the window and with no LastUpdate, a busy engine still stops the tick from queuing or
// logging in.
TEST(SchedulerTick, NothingWhileTheEngineRuns)
{
    ControllerFixture f;
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    f.now = At(3, 30);
    f.engine.idle = false;
    f.Controller().SchedulerTick();
    EXPECT_TRUE(f.Controller().Jobs().empty());
    EXPECT_TRUE(f.engine.logins.empty());
}

// With the Twitter job current, the tick adds nothing: the queue keeps only that job and no login
// is started.
TEST(SchedulerTick, NothingWhileAnUnattendedJobIsCurrent)
{
    ControllerFixture f;
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    SaveAccount(QStringLiteral("Twitter"), QStringLiteral("1002"));
    f.now = At(3, 30);
    f.Controller().QueueJob(ScanJob(QStringLiteral("Twitter"), QStringLiteral("1002")));
    f.Controller().SchedulerTick();
    ASSERT_EQ(f.Controller().Jobs().size(), 1u);
    EXPECT_EQ(f.Controller().Jobs().front().network, QStringLiteral("Twitter"));
    EXPECT_TRUE(f.engine.logins.empty());
}

// Twitter is saved first yet Facebook is queued first, so table order is not save order; only the
// first job logs in, and the settings then hold its network and id.
TEST(SchedulerTick, AccountsAreQueuedInTableOrder)
{
    ControllerFixture f;
    SaveAccount(QStringLiteral("Twitter"), QStringLiteral("3001"));
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    f.now = At(4, 0);
    f.Controller().SchedulerTick();
    ASSERT_EQ(f.Controller().Jobs().size(), 2u);
    EXPECT_EQ(f.Controller().Jobs()[0].network, QStringLiteral("Facebook"));
    EXPECT_EQ(f.Controller().Jobs()[1].network, QStringLiteral("Twitter"));
    ASSERT_EQ(f.engine.logins.size(), 1u);
    EXPECT_EQ(f.engine.logins[0].m_id, QStringLiteral("1001"));
    EXPECT_EQ(f.settings.m_orgName, QStringLiteral("Facebook"));
    EXPECT_EQ(f.settings.m_id, QStringLiteral("1001"));
}

} // namespace
