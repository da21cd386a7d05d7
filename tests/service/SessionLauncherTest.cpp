/*
 * Tests how the service starts the host program in graphical sessions. The fixture builds a
 * temporary folder holding a renamed copy of the sample host program and a decoy, writes a
 * sessions JSON file for CSessionFile to read, and drives CServiceWindow through Tick, which
 * returns the ids of the sessions it started a program in. A started host is recognised by the
 * /proc exe link of a running process pointing exactly at the copied program. TearDown kills every
 * process running from the folder so hosts do not outlive the test. The last two tests check the
 * pure rules: which process runs in a session, and how a session file is parsed or refused.
 */
#include "service/HostProgram.h"
#include "service/ServiceWindow.h"
#include "service/SessionFile.h"
#include "service/UserLaunch.h"

#include "tests/support/RunUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Service::GraphicalSession;

// The user a session is made for: root may start programs only as someone else, so a root
// test uses "nobody"; otherwise the test's own user.
uid_t SessionUser()
{
    return ::geteuid() == 0 ? uid_t(65534) : ::geteuid();
}

// Reads the whole /proc/<pid>/<name> file, such as "environ" or "status". It returns an empty
// array when the process has ended or the file cannot be opened, so checks on the result fail
// instead of crashing.
QByteArray ProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder that every user may enter, holding the sample host program under another name and
// a program named like the host program that is not one.
class SessionLauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The chmod to 0755 that follows lets a host started as another user (nobody when the test
        // runs as root) enter the temporary folder and run the program in it.
        ASSERT_TRUE(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        m_program = m_dir.filePath(QStringLiteral("renamed-desktop-program"));
        // The copy gets a name unlike the product's, so finding it shows the search does not go by
        // name. LUMIVEIL_HOST_SAMPLE is a string literal defined at build time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMIVEIL_HOST_SAMPLE), m_program));
        // /bin/sleep under the product's name is a decoy that the scan must not take for the host
        // program.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), m_dir.filePath(QStringLiteral("Lumiveil"))));
        m_sessions = m_dir.filePath(QStringLiteral("sessions.json"));
        // Set only in the service's own environment, so the launch test can check that it does not
        // reach the launched host.
        qputenv("LUMIVEIL_TEST_SERVICE_ONLY", "service's own");
    }

    void TearDown() override
    {
        qunsetenv("LUMIVEIL_TEST_SERVICE_ONLY");
        // Matches by folder prefix rather than by exact path, so the decoy and any copy started
        // from the folder are ended too. This runs even when a test stops midway.
        for (const Service::HostProcess& process : Service::CHostProcessScan().Running()) {
            if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(process.pid)).startsWith(m_dir.path()))
                ::kill(pid_t(process.pid), SIGKILL);
        }
    }

    void WriteSessions(const QByteArray& json)
    {
        QFile file(m_sessions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // Only processes whose executable resolves to exactly m_program count, so hosts of other tests
    // or sessions on the machine are ignored.
    QList<Service::HostProcess> OurHosts()
    {
        QList<Service::HostProcess> ours;
        for (const Service::HostProcess& process : m_scan.Running()) {
            if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(process.pid)) == m_program)
                ours << process;
        }
        return ours;
    }

    QTemporaryDir m_dir;
    QString m_program;
    QString m_sessions;
    Service::CHostProcessScan m_scan;
};

TEST_F(SessionLauncherTest, TheHostProgramIsFoundByItsNoteNotByItsName)
{
    // The renamed copy is the one file in the folder that IsHostProgramFile accepts. An empty
    // folder gives an empty path.
    EXPECT_EQ(Service::FindHostProgram(m_dir.path()), m_program);
    EXPECT_TRUE(m_scan.IsHostProgramFile(m_program));
    EXPECT_FALSE(m_scan.IsHostProgramFile(m_dir.filePath(QStringLiteral("Lumiveil"))));
    QTemporaryDir empty;
    EXPECT_TRUE(Service::FindHostProgram(empty.path()).isEmpty());
}

TEST_F(SessionLauncherTest, KeepsTheProgramRunningInTheSessionAsItsUserWithTheSessionsEnvironment)
{
    const uid_t uid = SessionUser();
    // %1 becomes the session user's uid. DISPLAY ":42" is later looked for in the host's environ
    // to show that the session's environment was used.
    WriteSessions(QStringLiteral(R"({"sessions": [{"id": "t1", "uid": %1,
        "environment": {"DISPLAY": ":42", "HOME": "/"}}]})")
                      .arg(uid)
                      .toUtf8());
    Service::CSessionFile sessions(m_sessions);
    Service::CServiceWindow launcher(sessions, Service::FindHostProgram(m_dir.path()));

    // The first Tick starts one host in t1 and returns its id. The start is asynchronous, so
    // RunUntil polls for up to 10000 ms until exactly one host is seen.
    ASSERT_EQ(launcher.Tick(), QStringList { QStringLiteral("t1") });
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return OurHosts().size() == 1; }, 10000));
    const Service::HostProcess host = OurHosts().first();
    EXPECT_EQ(host.uid, uid);
    EXPECT_EQ(host.sessionId, QStringLiteral("t1"));
    const QByteArray environment = ProcFile(host.pid, "environ");
    // environ entries are separated by NUL bytes. The 12-byte literal includes the trailing NUL,
    // so a longer value such as ":420" would not match.
    EXPECT_TRUE(environment.contains(QByteArray("DISPLAY=:42\0", 12)));
    EXPECT_FALSE(environment.contains("LUMIVEIL_TEST_SERVICE_ONLY")) << "the service's environment leaked";
    // The status Uid line lists the real, effective, saved and filesystem ids, separated by tabs.
    // Requiring the uid three times checks that the real, effective and saved ids were all
    // switched.
    EXPECT_TRUE(ProcFile(host.pid, "status").contains(QStringLiteral("\nUid:\t%1\t%1\t%1").arg(uid).toUtf8()));

    // Running: not started again. Ended: started again at the next tick.
    EXPECT_TRUE(launcher.Tick().isEmpty());
    EXPECT_EQ(OurHosts().size(), 1);
    // Killing the host and waiting until the scan no longer sees it simulates a crash. The next
    // Tick must then start a new process, which has a different pid.
    ASSERT_EQ(::kill(pid_t(host.pid), SIGKILL), 0);
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return OurHosts().isEmpty(); }, 10000));
    EXPECT_EQ(launcher.Tick(), QStringList { QStringLiteral("t1") });
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return OurHosts().size() == 1; }, 10000));
    EXPECT_NE(OurHosts().first().pid, host.pid);
}

TEST_F(SessionLauncherTest, StartsInEverySessionWithoutOneButNeverAsRoot)
{
    QList<std::pair<QString, uid_t>> launched;
    // Replaces the real launch: it records each session's id and uid, reports success and starts
    // nothing.
    const auto record = [&](const QString&, const GraphicalSession& session, qint64*, QString*) {
        launched.append({ session.id, session.uid });
        return true;
    };
    // Three sessions in order: r as uid 0, then a and b as ordinary users.
    WriteSessions(R"({"sessions": [{"id": "r", "uid": 0}, {"id": "a", "uid": 4001}, {"id": "b", "uid": 4002}]})");
    Service::CSessionFile sessions(m_sessions);
    Service::CServiceWindow launcher(sessions, m_program, record);
    // Tick skips r because its uid is 0. It launches in a and b in file order and returns their
    // ids.
    EXPECT_EQ(launcher.Tick(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(
        launched, (QList<std::pair<QString, uid_t>> { { QStringLiteral("a"), 4001 }, { QStringLiteral("b"), 4002 } }));

    // With an empty program path nothing is started and the stub is never called.
    Service::CServiceWindow withoutProgram(sessions, QString(), record);
    launched.clear();
    EXPECT_TRUE(withoutProgram.Tick().isEmpty());
    EXPECT_TRUE(launched.isEmpty());
    QString error;
    // The real LaunchInSession refuses uid 0 and fills the error with a message that mentions
    // root.
    EXPECT_FALSE(Service::LaunchInSession(m_program, GraphicalSession { QStringLiteral("r"), 0, {} }, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("root"))) << error.toStdString();
}

TEST(HostProcessScan, AProgramRunsInItsOwnSessionOrEveryOneWhenItNamesNone)
{
    // A process counts as running in session s2 of uid 1000 when its uid matches and its session
    // id either matches or is empty.
    const GraphicalSession session { QStringLiteral("s2"), 1000, {} };
    struct Case {
        const char* what;
        Service::HostProcess process;
        bool runs;
    } cases[] = {
        { "same user, same session", { 1, 1000, QStringLiteral("s2") }, true },
        { "same user, another session", { 1, 1000, QStringLiteral("s1") }, false },
        { "same user, no session", { 1, 1000, QString() }, true },
        { "another user, same session", { 1, 1001, QStringLiteral("s2") }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Service::CHostProcessScan::RunsIn({ c.process }, session), c.runs) << c.what;
}

TEST(SessionFile, ReadsSessionsAndRefusesMalformedLists)
{
    QList<GraphicalSession> sessions;
    // XDG_SESSION_ID is absent from the JSON but expected as "7", so the parser adds the session
    // id to the environment.
    ASSERT_TRUE(Service::CSessionFile::Parse(
        R"({"sessions": [{"id": "7", "uid": 1000, "environment": {"DISPLAY": ":1", "XDG_RUNTIME_DIR": "/run/user/1000"}}]})",
        &sessions));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].uid, 1000u);
    EXPECT_EQ(sessions[0].environment.value(QStringLiteral("DISPLAY")), QStringLiteral(":1"));
    EXPECT_EQ(sessions[0].environment.value(QStringLiteral("XDG_SESSION_ID")), QStringLiteral("7"));
    // The texts refused are: empty text, a top-level array, sessions as an object, an entry
    // without an id, a negative uid, and a uid given as a string. Each must fail and leave an
    // error.
    for (const char* text : { "", "[]", R"({"sessions": {}})", R"({"sessions": [{"uid": 1}]})",
             R"({"sessions": [{"id": "x", "uid": -1}]})", R"({"sessions": [{"id": "x", "uid": "1000"}]})" }) {
        QString error;
        EXPECT_FALSE(Service::CSessionFile::Parse(text, &sessions, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

} // namespace
