// The local server database: made from the built-in template, reopened, recovered when it does
// not open (garbage, another key) under the failure and file-age rules, the Times rules, the
// server list rows, the abort rule and the cross-process locks.

#include "LocalDbFixture.h"

#include "agent/server/LocalDb.h"
#include "agent/server/NamedMutex.h"
#include "agent/server/ServerManager.h"
#include "platform/messages/Event.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

#include <sqlcipher/sqlite3.h>

using namespace LocalDbTest;

namespace {

// The service key under HKLM whose DatabaseKey value, once set, makes a new database take that key
// instead of kBuiltInKey.
constexpr char kServiceKey[] = "Software\\Vantorel\\Lumiveil\\Service";
// A second 32-character key, used both as the configured DatabaseKey and to read files made with
// it.
const QByteArray kOtherKey("0123456789ABCDEF0123456789ABCDEF");

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file with 4096 'x' bytes, which every keyed open in these tests fails to
// read.
void WriteGarbage(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
}

// Reaches the statement layer of a local database, as a derived store does.
class CProbeDB : public CLocalDB {
public:
    // Opens the file at DatabasePath() with the given stop event and makes the protected Execute
    // public, so any SQL can be run under the abort rule.
    explicit CProbeDB(const std::shared_ptr<Platform::CEvent>& stopEvent)
        : CLocalDB(kServerDatabase, stopEvent)
    {
    }
    using CLocalDB::Execute;
};

// An empty subclass of the fixture, so the plain tests share one suite name.
class LocalDbTestCase : public LocalDbFixture { };

TEST_F(LocalDbTestCase, MissingFileIsMadeFromTheEncryptedTemplate)
{
    ASSERT_FALSE(QFileInfo::exists(DatabasePath()));
    {
        CServerDB db(nullptr);
        ASSERT_TRUE(db.IsOpen());
    }
    ASSERT_TRUE(QFileInfo::exists(DatabasePath()));
    // The copy must not be readable by group or others.
    EXPECT_EQ(QFileInfo(DatabasePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Encrypted: no plain SQLite header, no table without the key, both tables with it.
    EXPECT_FALSE(FileBytes(DatabasePath()).startsWith("SQLite format 3"));
    // A key that does not match fails at the schema read, so the result is nullopt.
    EXPECT_FALSE(ReadServers(DatabasePath(), QByteArray("wrong key")).has_value());
    const auto rows = ReadServers(DatabasePath(), kBuiltInKey);
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
    // The template has no Times row for Servers, so the result is a null QString rather than
    // nullopt.
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), QString());
    // Making the file from the template does not count as an open failure.
    EXPECT_EQ(LocalDbTesting::OpenFailures(), 0);
}

TEST_F(LocalDbTestCase, ReopenKeepsTheStoredList)
{
    {
        CServerDB db(nullptr);
        ASSERT_TRUE(db.SaveServerList({ QStringLiteral("a.example") }));
    }
    // The bytes are taken after the writer closed; the later comparison shows that reopening and
    // loading write nothing.
    const QByteArray before = FileBytes(DatabasePath());
    CServerDB again(nullptr);
    ASSERT_TRUE(again.IsOpen());
    QStringList list;
    QDateTime changed;
    ASSERT_TRUE(again.LoadServerList(&list, &changed));
    EXPECT_EQ(list, QStringList { QStringLiteral("a.example") });
    // Equal to m_now only because SaveServerList stamps with the installed clock, which counts in
    // whole seconds.
    EXPECT_EQ(changed, m_now);
    EXPECT_EQ(FileBytes(DatabasePath()), before);
}

TEST_F(LocalDbTestCase, ConfiguredKeyRekeysTheTemplateCopy)
{
    // Set before the first open, so the template copy is rekeyed and the built-in key no longer
    // opens it.
    SetMachineString(QString::fromLatin1(kServiceKey), QStringLiteral("DatabaseKey"), QString::fromLatin1(kOtherKey));
    {
        CServerDB db(nullptr);
        ASSERT_TRUE(db.IsOpen());
        ASSERT_TRUE(db.SaveServerList({ QStringLiteral("a.example") }));
    }
    EXPECT_FALSE(ReadServers(DatabasePath(), kBuiltInKey).has_value());
    const auto rows = ReadServers(DatabasePath(), kOtherKey);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 1u);
}

// A file that does not open is counted; it is made again only when it is missing, or after
// more than 10 failures when more than one whole minute has passed since the first.
struct RecoveryCase {
    // Becomes the test name after the generator below sanitizes it.
    const char* label;
    bool otherKey; // a database of another key, else garbage bytes
    int failuresBefore; // failed opens before the one looked at
    qint64 secondsLater; // from the first failure to the open looked at
    // Whether the open that is checked succeeds and leaves a file that the built-in key opens.
    bool recovered;
};

// Prints only the label, so failure messages name the case instead of dumping its fields.
void PrintTo(const RecoveryCase& c, std::ostream* out)
{
    *out << c.label;
}

class RecoveryTest : public LocalDbFixture, public ::testing::WithParamInterface<RecoveryCase> { };

TEST_P(RecoveryTest, UnopenableFileFollowsTheFailureRules)
{
    const RecoveryCase& c = GetParam();
    // Makes a well-formed database under kOtherKey, then restores the built-in key, so the file
    // exists but no longer opens with the key in use.
    if (c.otherKey) {
        SetMachineString(
            QString::fromLatin1(kServiceKey), QStringLiteral("DatabaseKey"), QString::fromLatin1(kOtherKey));
        ASSERT_TRUE(CServerDB(nullptr).IsOpen());
        SetMachineString(
            QString::fromLatin1(kServiceKey), QStringLiteral("DatabaseKey"), QString::fromLatin1(kBuiltInKey));
    } else {
        WriteGarbage(DatabasePath());
    }
    // The setup may already have counted failures; starting from zero makes failuresBefore exact.
    LocalDbTesting::ResetOpenFailures();
    // The file is old enough to be replaced.
    Advance(600);
    // Each failed open adds one to the count; the clock does not move in this loop, so every
    // failure falls at the same instant.
    for (int i = 0; i < c.failuresBefore; ++i)
        ASSERT_FALSE(CServerDB(nullptr).IsOpen()) << i;
    EXPECT_EQ(LocalDbTesting::OpenFailures(), c.failuresBefore);
    // The loop did not move the clock, so secondsLater is measured from the first failure.
    Advance(c.secondsLater);

    CServerDB db(nullptr);
    EXPECT_EQ(db.IsOpen(), c.recovered);
    EXPECT_EQ(ReadServers(DatabasePath(), kBuiltInKey).has_value(), c.recovered);
    // A recovery resets the count to 0, and a further failure adds one.
    EXPECT_EQ(LocalDbTesting::OpenFailures(), c.recovered ? 0 : c.failuresBefore + 1);
}

// With failuresBefore 10, the checked open is the eleventh. At 119 s only one whole minute has
// passed, so it stays failed; at 120 s two have passed and it recovers. The wrong-key file follows
// the same rules.
INSTANTIATE_TEST_SUITE_P(Rules, RecoveryTest,
    ::testing::Values(RecoveryCase { "first failure", false, 0, 0, false },
        RecoveryCase { "tenth failure after minutes", false, 9, 600, false },
        RecoveryCase { "eleventh failure at once", false, 10, 0, false },
        RecoveryCase { "eleventh failure one minute on", false, 10, 60, false },
        RecoveryCase { "eleventh failure 119 s on", false, 10, 119, false },
        RecoveryCase { "eleventh failure 120 s on", false, 10, 120, true },
        RecoveryCase { "wrong key at once", true, 10, 0, false },
        RecoveryCase { "wrong key after minutes", true, 10, 300, true }),
    [](const auto& info) {
        // Parameter names may hold only letters, digits and underscores, so 'eleventh failure 120
        // s on' becomes 'eleventh_failure_120_s_on'.
        std::string name = info.param.label;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Re-creation is due (more than 10 failures, the first two whole minutes ago), but a file made
// at most 120 s ago is left to its maker, who may still be writing it.
class FileAgeTest : public LocalDbFixture, public ::testing::WithParamInterface<std::pair<qint64, bool>> { };

TEST_P(FileAgeTest, RecentlyMadeFileIsNotReplaced)
{
    const auto [ageSeconds, replaced] = GetParam();
    WriteGarbage(DatabasePath());
    const QByteArray garbage = FileBytes(DatabasePath());
    const QFileInfo info(DatabasePath());
    // Falls back to the modification time where the filesystem records no birth time.
    const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    // The clock is set to when the file was made, so all eleven failures below happen at age zero.
    m_now = born;
    for (int i = 0; i < 11; ++i)
        ASSERT_FALSE(CServerDB(nullptr).IsOpen());
    // Jumps to the age under test, which is also the time since the first failure, so re-creation
    // is due in both cases.
    m_now = born.addSecs(ageSeconds);
    // At age 120 the file is left alone and the open fails; at 121 it is replaced from the
    // template and opens.
    EXPECT_EQ(CServerDB(nullptr).IsOpen(), replaced);
    // The garbage bytes survive only when the file was not replaced.
    EXPECT_EQ(FileBytes(DatabasePath()) == garbage, !replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FileAgeTest, ::testing::Values(std::make_pair(qint64(120), false), std::make_pair(qint64(121), true)));

TEST_F(LocalDbTestCase, TemplateLockHeldElsewhereLeavesTheDatabaseClosed)
{
    // While this process holds the template lock, the constructor returns unopened and makes no
    // file.
    CNamedMutexLock elsewhere(QStringLiteral("Vantorel.LocalDB.Mutex"));
    ASSERT_TRUE(elsewhere.IsLocked());
    EXPECT_FALSE(CServerDB(nullptr).IsOpen());
    EXPECT_FALSE(QFileInfo::exists(DatabasePath()));
    elsewhere.Release();
    EXPECT_TRUE(CServerDB(nullptr).IsOpen());
}

TEST_F(LocalDbTestCase, ResetDatabaseStartsFromAnEmptyTemplate)
{
    {
        CServerDB db(nullptr);
        ASSERT_TRUE(db.SaveServerList({ QStringLiteral("a.example") }));
        ASSERT_TRUE(db.SetChecked());
    }
    // Replaces the file with an empty template copy, which clears both the Servers rows and the
    // Times stamp.
    ASSERT_TRUE(ResetDatabase(kServerDatabase));
    const auto rows = ReadServers(DatabasePath(), kBuiltInKey);
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), QString());
    // An id of 0 is refused.
    EXPECT_FALSE(ResetDatabase(0));
}

// --- Servers ------------------------------------------------------------------------------

TEST_F(LocalDbTestCase, ListABCIsStoredWithThePrimaryTwice)
{
    // The first host is repeated, so the answer A, B, C becomes four entries.
    const QStringList list = ServerListFromAnswer({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    ASSERT_EQ(
        list, (QStringList { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    CServerDB db(nullptr);
    ASSERT_TRUE(db.SaveServerList(list));
    // The stamp in its stored text form; only row 1 carries Changed, and the rest hold NULL.
    const QString now = m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const std::vector<ServerRow> expected { { 1, QStringLiteral("A"), now }, { 2, QStringLiteral("A"), QString() },
        { 3, QStringLiteral("B"), QString() }, { 4, QStringLiteral("C"), QString() } };
    EXPECT_EQ(ReadServers(DatabasePath(), kBuiltInKey), expected);

    // A shorter list replaces the rows; an empty entry keeps its position free.
    ASSERT_TRUE(db.SaveServerList({ QStringLiteral("X"), QString(), QStringLiteral("Y") }));
    // Row ids follow list positions from 1: X is 1, the empty entry at position 2 writes no row,
    // and Y is 3; old rows 2 and 4 are gone.
    const std::vector<ServerRow> replaced { { 1, QStringLiteral("X"), now }, { 3, QStringLiteral("Y"), QString() } };
    EXPECT_EQ(ReadServers(DatabasePath(), kBuiltInKey), replaced);
}

TEST(ServerListFromAnswer, FollowsTheAnswer)
{
    struct Case {
        QStringList answer;
        QStringList list;
    };
    // Null entries are dropped before the first host is repeated, so {null, A, null, B} gives A,
    // A, B, and an empty answer stays empty.
    const Case cases[] = {
        { {}, {} },
        { { QStringLiteral("A") }, { QStringLiteral("A") } },
        { { QStringLiteral("A"), QStringLiteral("B") },
            { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B") } },
        { { QString(), QStringLiteral("A"), QString(), QStringLiteral("B") },
            { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerListFromAnswer(c.answer), c.list) << c.answer.join(u',').toStdString();
}

TEST_F(LocalDbTestCase, SaveServerListGivesUpWhenTheTableLockIsHeldElsewhere)
{
    CServerDB db(nullptr);
    ASSERT_TRUE(db.SaveServerList({ QStringLiteral("A") }));
    // Taken after a first save, this shows that the next save gives up while the lock is held
    // elsewhere and leaves row A as it was.
    CNamedMutexLock elsewhere(QStringLiteral("Vantorel.ServerDB.Mutex"));
    ASSERT_TRUE(elsewhere.IsLocked());
    EXPECT_FALSE(db.SaveServerList({ QStringLiteral("B") }));
    const auto rows = ReadServers(DatabasePath(), kBuiltInKey);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().host, QStringLiteral("A"));
}

// --- Times --------------------------------------------------------------------------------

struct CheckedCase {
    const char* label;
    qint64 storedSecondsFromNow; // the stored Checked relative to now
    bool readBack; // GetChecked gives the stored time (else null)
    QString storedAfter; // expected text afterwards: "stored", or a literal
};

void PrintTo(const CheckedCase& c, std::ostream* out)
{
    *out << c.label;
}

class CheckedTest : public LocalDbFixture, public ::testing::WithParamInterface<CheckedCase> { };

TEST_P(CheckedTest, FutureTimesCountAsDamaged)
{
    const CheckedCase& c = GetParam();
    CServerDB db(nullptr);
    ASSERT_TRUE(db.IsOpen());
    // Uses the same text format the code stores, so the inserted row looks like one that
    // SetChecked wrote for that time.
    const QString stored = DatabaseTimeText(m_now.addSecs(c.storedSecondsFromNow));
    ASSERT_TRUE(RunSql(DatabasePath(), kBuiltInKey,
        QStringLiteral("INSERT INTO Times (Name, Checked) VALUES ('Servers', '%1')").arg(stored)));
    // A stored time more than 300 s ahead of the clock reads back as invalid and is overwritten
    // with the fixed text in storedAfter.
    const QDateTime checked = db.GetChecked();
    EXPECT_EQ(checked.isValid(), c.readBack);
    if (c.readBack) {
        EXPECT_EQ(checked, m_now.addSecs(c.storedSecondsFromNow));
    }
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")),
        c.storedAfter == QStringLiteral("stored") ? stored : c.storedAfter);
}

// The cut lies between 300 and 301 s ahead: exactly five minutes is still accepted.
INSTANTIATE_TEST_SUITE_P(Rules, CheckedTest,
    ::testing::Values(CheckedCase { "past", -3600, true, QStringLiteral("stored") },
        CheckedCase { "now", 0, true, QStringLiteral("stored") },
        CheckedCase { "five_minutes_ahead", 300, true, QStringLiteral("stored") },
        CheckedCase { "six_minutes_ahead", 301, false, QStringLiteral("1899-12-30 00:00:00") },
        CheckedCase { "a_day_ahead", 86400, false, QStringLiteral("1899-12-30 00:00:00") }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LocalDbTestCase, SetCheckedInsertsThenUpdates)
{
    CServerDB db(nullptr);
    ASSERT_TRUE(db.SetChecked());
    EXPECT_EQ(db.GetChecked(), m_now);
    Advance(90);
    ASSERT_TRUE(db.SetChecked());
    // The read-back is the later time, which shows that the existing row was updated.
    EXPECT_EQ(db.GetChecked(), m_now);
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), DatabaseTimeText(m_now));
}

// --- The abort rule ------------------------------------------------------------------------

TEST_F(LocalDbTestCase, SignalledStopEventMakesStatementsFail)
{
    auto stop = std::make_shared<Platform::CEvent>();
    CServerDB db(stop);
    ASSERT_TRUE(db.IsOpen());
    ASSERT_TRUE(db.SetChecked());

    // Once the event is set, every statement fails; GetChecked shows this as an invalid time.
    stop->Set();
    EXPECT_FALSE(db.SetChecked());
    EXPECT_FALSE(db.GetChecked().isValid());
    EXPECT_FALSE(db.SaveServerList({ QStringLiteral("A") }));
    // A stopped open fails without being counted: the file is not to blame.
    EXPECT_FALSE(CServerDB(stop).IsOpen());
    // The refused open above left the failure count at zero.
    EXPECT_EQ(LocalDbTesting::OpenFailures(), 0);

    // After the reset, the same connection works again: the earlier stamp is intact, and the
    // refused save wrote no rows.
    stop->Reset();
    EXPECT_EQ(db.GetChecked(), m_now);
    EXPECT_TRUE(ReadServers(DatabasePath(), kBuiltInKey)->empty());
}

TEST_F(LocalDbTestCase, StopEventThatNoLongerExistsCountsAsSignalled)
{
    CServerDB db(nullptr);
    ASSERT_TRUE(db.IsOpen());
    {
        // The thread's registration is the last database's event, here one that goes away.
        auto stop = std::make_shared<Platform::CEvent>();
        CServerDB other(stop);
        ASSERT_TRUE(other.IsOpen());
    }
    // The event is gone, which counts as set, so db's statements fail even though db was made
    // without an event.
    EXPECT_FALSE(db.SetChecked());
    // A database without a stop event registers none: statements run again.
    CServerDB free(nullptr);
    EXPECT_TRUE(free.SetChecked());
    // Once free has been made, db's statements run again as well.
    EXPECT_TRUE(db.SetChecked());
}

TEST_F(LocalDbTestCase, StopEventInterruptsARunningStatement)
{
    auto stop = std::make_shared<Platform::CEvent>();
    CProbeDB db(stop);
    ASSERT_TRUE(db.IsOpen());
    std::thread stopper([stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop->Set();
    });
    const auto started = std::chrono::steady_clock::now();
    // The recursive CTE has no end condition, so only the interrupt caused by the event set from
    // the other thread after 200 ms can stop it.
    const int rc = db.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Joined before the checks, so the thread never outlives the test.
    stopper.join();
    EXPECT_EQ(rc, SQLITE_INTERRUPT);
    // Five seconds is far above the 200 ms delay, so the check fails only if the interrupt never
    // came.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

// --- Refresh --------------------------------------------------------------------------------

struct CServersListCall {
    bool succeeds = true;
    bool isArray = true;
    QStringList hosts;
    int calls = 0;

    // Each call counts itself, writes hosts and the array flag, and returns succeeds; it captures
    // this, so the struct must outlive the returned function.
    std::function<bool(QStringList*, bool*)> Callable()
    {
        return [this](QStringList* out, bool* array) {
            ++calls;
            *out = hosts;
            *array = isArray;
            return succeeds;
        };
    }
};

TEST_F(LocalDbTestCase, RefreshStoresTheAnswerAndStaysFreshForADay)
{
    CServersListCall call;
    call.hosts = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    auto stop = std::make_shared<Platform::CEvent>();
    // With no Checked stamp yet, this refresh calls once, saves four rows and stamps Times with
    // now.
    ASSERT_TRUE(RefreshServerList(stop, call.Callable()));
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(ReadServers(DatabasePath(), kBuiltInKey)->size(), 4u);
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), DatabaseTimeText(m_now));
    // The running manager took the list.
    EXPECT_EQ(ServerManager().List(),
        (QStringList { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));

    // 23 h 59 min 59 s later the list is 23 whole hours old and fresh; a second on, 24.
    Advance(24 * 3600 - 1);
    ASSERT_TRUE(RefreshServerList(stop, call.Callable()));
    // Still a single call: inside the freshness window no request is made.
    EXPECT_EQ(call.calls, 1);
    Advance(1);
    call.hosts = { QStringLiteral("D") };
    ASSERT_TRUE(RefreshServerList(stop, call.Callable()));
    // At exactly 24 h old the list is stale, so the new answer D replaces all the rows.
    EXPECT_EQ(call.calls, 2);
    const auto rows = ReadServers(DatabasePath(), kBuiltInKey);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().host, QStringLiteral("D"));
    // ServerManager keeps its list beyond this test, so the list is emptied for the tests that
    // follow.
    ServerManager().SetList({}, QDateTime());
}

TEST_F(LocalDbTestCase, CheckedInTheFutureForcesARefresh)
{
    {
        CServerDB db(nullptr);
        // Stamping now makes the first refresh below find the list fresh and make no call.
        ASSERT_TRUE(db.SetChecked());
    }
    CServersListCall call;
    call.hosts = { QStringLiteral("A") };
    ASSERT_TRUE(RefreshServerList(nullptr, call.Callable()));
    EXPECT_EQ(call.calls, 0);
    // An hour ahead is more than the 300 s allowed, so the stamp counts as damaged, forces a call
    // and is rewritten to now.
    ASSERT_TRUE(RunSql(DatabasePath(), kBuiltInKey,
        QStringLiteral("UPDATE Times SET Checked = '%1' WHERE Name = 'Servers'")
            .arg(DatabaseTimeText(m_now.addSecs(3600)))));
    ASSERT_TRUE(RefreshServerList(nullptr, call.Callable()));
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), DatabaseTimeText(m_now));
    ServerManager().SetList({}, QDateTime());
}

TEST_F(LocalDbTestCase, FailedOrEmptyAnswerKeepsTheStoredList)
{
    {
        CServerDB db(nullptr);
        ASSERT_TRUE(db.SaveServerList({ QStringLiteral("A") }));
    }
    struct Case {
        bool succeeds;
        bool isArray;
    };
    // A failed call and a successful call whose answer is not an array both return false, keep row
    // A and write no stamp.
    for (const Case c : { Case { false, true }, Case { true, false } }) {
        CServersListCall call;
        call.succeeds = c.succeeds;
        call.isArray = c.isArray;
        call.hosts = { QStringLiteral("B") };
        EXPECT_FALSE(RefreshServerList(nullptr, call.Callable()));
        EXPECT_EQ(call.calls, 1);
        EXPECT_EQ(ReadServers(DatabasePath(), kBuiltInKey)->front().host, QStringLiteral("A"));
        EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), QString());
    }
}

TEST_F(LocalDbTestCase, StoppedRefreshNeitherCallsNorSaves)
{
    auto stop = std::make_shared<Platform::CEvent>();
    // Set before the refresh starts, so there is no call and the result is false.
    stop->Set();
    CServersListCall call;
    call.hosts = { QStringLiteral("A") };
    EXPECT_FALSE(RefreshServerList(stop, call.Callable()));
    EXPECT_EQ(call.calls, 0);

    // Stopped during the call: true, nothing saved.
    stop->Reset();
    // Sets the event after filling the answer; the refresh then returns true but saves neither the
    // hosts nor a stamp.
    auto stopDuringCall = [&](QStringList* hosts, bool* isArray) {
        *hosts = { QStringLiteral("A") };
        *isArray = true;
        stop->Set();
        return true;
    };
    EXPECT_TRUE(RefreshServerList(stop, stopDuringCall));
    EXPECT_TRUE(ReadServers(DatabasePath(), kBuiltInKey)->empty());
    EXPECT_EQ(ReadChecked(DatabasePath(), kBuiltInKey, QStringLiteral("Servers")), QString());
}

} // namespace
