// The server manager: the host it chooses, failover, the return to the primary after thirty
// minutes, and the list kept in the server database across runs.

#include "LocalDbFixture.h"

#include "agent/server/LocalDb.h"
#include "agent/server/NamedMutex.h"
#include "agent/server/ServerManager.h"
#include "platform/registry/Registry.h"

using namespace LocalDbTest;

namespace {

// Host every manager made by Manager() falls back on when its list is empty, as the
// empty_list_default case and the first failover test show.
const QString kDefault = QStringLiteral("ws.default.example");
const QString A = QStringLiteral("a.example");
const QString B = QStringLiteral("b.example");
const QString C = QStringLiteral("c.example");

class ServerManagerTest : public LocalDbFixture {
protected:
    // A manager as the process makes it, with the case's clock.
    std::unique_ptr<CServerManager> Manager()
    {
        // The clock lambda captures this and reads m_now on each call. Moving m_now or calling
        // Advance after the manager exists therefore moves the manager's time as well, and every
        // return-to-primary check below relies on that.
        return std::make_unique<CServerManager>(kServerDatabase, kDefault, [this] { return m_now; });
    }
    void SetConstantHost(const QString& value)
    {
        // The constant host is a machine-wide registry value. HostChoiceTest shows that a
        // non-blank value, trimmed of spaces and tabs, wins over both the list and the default.
        SetMachineString(QStringLiteral("Software\\Vantorel"), QStringLiteral("ConstantServerHost"), value);
    }
    std::vector<QString> StoredHosts()
    {
        std::vector<QString> hosts;
        // Reads the rows straight from the database file rather than asking the manager, so it
        // shows what was saved; a failed read gives an empty vector.
        const auto rows = ReadServers(DatabasePath(), kBuiltInKey);
        if (rows) {
            for (const ServerRow& row : *rows)
                hosts.push_back(row.host);
        }
        return hosts;
    }
};

struct ChoiceCase {
    const char* label;
    const char* constantHost; // null: no value
    QStringList list;
    QString expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.label;
}

class HostChoiceTest : public ServerManagerTest, public ::testing::WithParamInterface<ChoiceCase> { };

TEST_P(HostChoiceTest, ChoosesTheHost)
{
    const ChoiceCase& c = GetParam();
    if (c.constantHost)
        SetConstantHost(QString::fromLatin1(c.constantHost));
    auto manager = Manager();
    // Stamping the list with the current time keeps the thirty-minute return to the primary from
    // firing while the host is chosen.
    manager->SetList(c.list, m_now);
    EXPECT_EQ(manager->GetServiceHost(nullptr), c.expected);
    // Choosing a host must leave the list's order untouched.
    EXPECT_EQ(manager->List(), c.list);
}

// In a list of three or more, index 0 is the primary and index 1 the host in use: {A, B, C} gives
// B and {A, A, B, C} gives A. Lists of one or two give their first entry. A non-blank constant
// host overrides everything, a blank or empty one is ignored, and the label names each generated
// test.
INSTANTIATE_TEST_SUITE_P(Rules, HostChoiceTest,
    ::testing::Values(ChoiceCase { "empty_list_default", nullptr, {}, kDefault },
        ChoiceCase { "one_entry", nullptr, { A }, A }, ChoiceCase { "two_entries_first", nullptr, { A, B }, A },
        ChoiceCase { "three_entries_in_use", nullptr, { A, B, C }, B },
        ChoiceCase { "primary_in_use", nullptr, { A, A, B, C }, A },
        ChoiceCase { "constant_trimmed", "  ws9.example \t", { A, B, C }, QStringLiteral("ws9.example") },
        ChoiceCase { "constant_without_list", "ws9.example", {}, QStringLiteral("ws9.example") },
        ChoiceCase { "constant_blank_ignored", "   ", { A, B, C }, B },
        ChoiceCase { "constant_empty_ignored", "", {}, kDefault }),
    [](const auto& info) { return std::string(info.param.label); });

// With nothing to rotate, failing over the default returns the default again and the list stays
// empty.
TEST_F(ServerManagerTest, EmptyListFailsOverToTheDefaultAgain)
{
    auto manager = Manager();
    EXPECT_EQ(manager->GetServiceHost(nullptr), kDefault);
    EXPECT_EQ(manager->Failover(kDefault, nullptr), kDefault);
    EXPECT_TRUE(manager->List().isEmpty());
}

TEST_F(ServerManagerTest, FailoverMovesTheHostInUseToTheEnd)
{
    auto manager = Manager();
    // The list is stamped a minute earlier, so LastChange equal to m_now afterwards proves the
    // failover set the time.
    manager->SetList({ A, A, B, C }, m_now.addSecs(-60));
    Advance(5);

    // Trace: {A, A, B, C} has A in use at index 1. The failover moves that A to the end, giving
    // {A, B, C, A}, and returns the new entry at index 1, B.
    EXPECT_EQ(manager->Failover(A, nullptr), B);
    EXPECT_EQ(manager->List(), (QStringList { A, B, C, A }));
    EXPECT_EQ(manager->LastChange(), m_now);
    EXPECT_EQ(StoredHosts(), (std::vector<QString> { A, B, C, A }));

    // A host that is not the one in use changes nothing.
    Advance(5);
    // C is not in use, so the list and LastChange keep their values from five seconds ago.
    EXPECT_EQ(manager->Failover(C, nullptr), B);
    EXPECT_EQ(manager->List(), (QStringList { A, B, C, A }));
    EXPECT_EQ(manager->LastChange(), m_now.addSecs(-5));

    // Same rule again: B leaves index 1 for the end, giving {A, C, A, B}, and C is now in use.
    EXPECT_EQ(manager->Failover(B, nullptr), C);
    EXPECT_EQ(manager->List(), (QStringList { A, C, A, B }));
    EXPECT_EQ(StoredHosts(), (std::vector<QString> { A, C, A, B }));
}

TEST_F(ServerManagerTest, ListsShorterThanThreeDoNotFailOver)
{
    auto manager = Manager();
    manager->SetList({ A, B }, m_now);
    // Fewer than three entries leave no failover order, so the same host comes back and the list
    // is unchanged.
    EXPECT_EQ(manager->Failover(A, nullptr), A);
    EXPECT_EQ(manager->List(), (QStringList { A, B }));
}

TEST_F(ServerManagerTest, PrimaryReturnsAfterThirtyWholeMinutes)
{
    auto manager = Manager();
    manager->SetList({ A, A, B, C }, m_now);
    ASSERT_EQ(manager->Failover(A, nullptr), B);
    const QDateTime changed = m_now;

    // 30 minutes 59 seconds are 30 whole minutes: not yet.
    m_now = changed.addSecs(30 * 60 + 59);
    EXPECT_EQ(manager->GetServiceHost(nullptr), B);
    EXPECT_EQ(manager->List(), (QStringList { A, B, C, A }));

    // 31 minutes exceed 30.
    m_now = changed.addSecs(31 * 60);
    EXPECT_EQ(manager->GetServiceHost(nullptr), A);
    // The return undoes the rotation: {A, B, C, A} becomes {A, A, B, C}, stamped and saved at this
    // time.
    EXPECT_EQ(manager->List(), (QStringList { A, A, B, C }));
    EXPECT_EQ(manager->LastChange(), m_now);
    EXPECT_EQ(StoredHosts(), (std::vector<QString> { A, A, B, C }));
}

TEST_F(ServerManagerTest, PrimaryMissingFromTheFailoverOrderStaysAway)
{
    auto manager = Manager();
    manager->SetList({ A, B, C }, m_now);
    Advance(3600);
    // In {A, B, C} the primary A does not appear after index 1, so even an hour later B stays in
    // use and the list is kept.
    EXPECT_EQ(manager->GetServiceHost(nullptr), B);
    EXPECT_EQ(manager->List(), (QStringList { A, B, C }));
}

TEST_F(ServerManagerTest, UnsavedChangeKeepsTheOldTimeOfChange)
{
    auto manager = Manager();
    const QDateTime before = m_now.addSecs(-60);
    manager->SetList({ A, A, B, C }, before);
    // Holding the same named mutex from here leaves the failover in memory only: the list rotates,
    // but LastChange keeps the earlier stamp.
    CNamedMutexLock elsewhere(QStringLiteral("Vantorel.ServerDB.Mutex"));
    ASSERT_TRUE(elsewhere.IsLocked());
    EXPECT_EQ(manager->Failover(A, nullptr), B);
    EXPECT_EQ(manager->List(), (QStringList { A, B, C, A }));
    EXPECT_EQ(manager->LastChange(), before);
}

TEST_F(ServerManagerTest, ListAndItsTimeComeBackInTheNextRun)
{
    {
        auto first = Manager();
        first->SetList({ A, A, B, C }, m_now);
        ASSERT_EQ(first->Failover(A, nullptr), B);
    }
    const QDateTime changed = m_now;
    Advance(10 * 60);
    // The first manager is destroyed before this one is made, so everything it knows comes from
    // the database.
    auto second = Manager();
    EXPECT_EQ(second->GetServiceHost(nullptr), B);
    EXPECT_EQ(second->List(), (QStringList { A, B, C, A }));
    EXPECT_EQ(second->LastChange(), changed);
    // Trace: {A, B, C, A} becomes {A, C, A, B}, saved with the current time, ten minutes after the
    // first change.
    EXPECT_EQ(second->Failover(B, nullptr), C);

    Advance(31 * 60);
    auto third = Manager();
    // Thirty-one minutes after the second failover, the third manager returns to the primary: {A,
    // C, A, B} becomes {A, A, C, B}.
    EXPECT_EQ(third->GetServiceHost(nullptr), A);
    EXPECT_EQ(StoredHosts(), (std::vector<QString> { A, A, C, B }));
}

TEST_F(ServerManagerTest, ProcessManagerStartsFromTheSettingsDefaultHost)
{
    // The process-wide manager takes its default host from the settings, not from kDefault.
    EXPECT_EQ(ServerManager().DefaultHost(), QStringLiteral("ws.vantorel.com"));
}

TEST(WithHost, ReplacesOnlyTheHost)
{
    struct Case {
        QString address;
        QString host;
        QString expected;
    };
    // The cases keep scheme, port, path and query while swapping only the host. An empty host, a
    // string that is not an address, or a host containing a slash leaves the address as it was.
    const Case cases[] = {
        { QStringLiteral("http://ws.vantorel.com/lumiveil/Service.asmx"), QStringLiteral("ws2.vantorel.localhost"),
            QStringLiteral("http://ws2.vantorel.localhost/lumiveil/Service.asmx") },
        { QStringLiteral("https://ws.vantorel.com:8443/lumiveil/Service.asmx?x=1"), QStringLiteral("h.example"),
            QStringLiteral("https://h.example:8443/lumiveil/Service.asmx?x=1") },
        { QStringLiteral("http://ws.vantorel.com/a"), QString(), QStringLiteral("http://ws.vantorel.com/a") },
        { QStringLiteral("not an address"), QStringLiteral("h.example"), QStringLiteral("not an address") },
        { QStringLiteral("http://ws.vantorel.com/a"), QStringLiteral("bad host/x"),
            QStringLiteral("http://ws.vantorel.com/a") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithHost(c.address, c.host), c.expected) << c.address.toStdString() << " " << c.host.toStdString();
}

} // namespace
