// The clean-up of stray browser hosts ends the hosts nobody else runs with (started by this
// process, or by one that has ended) and spares a host another live process started: that host
// belongs to another run. The hosts here are a stand-in program that, like the real host, is
// not dumpable, and is started as the COM layer starts a server: the starting client's process
// id on its command line.

#include "agent/engine/BrowserHostClient.h"

#include "platform/com/Peer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr uid_t kNobody = 65534;

QString ClientArgument(qint64 client)
{
    return QLatin1String(Platform::Com::kClientPidArgument) + QString::number(client);
}

// The probe program copied under a name of its own into a folder every user may enter.
class CProbeCopy {
public:
    explicit CProbeCopy(const QString& name)
        : m_name(name)
    {
        if (!m_dir.isValid())
            return;
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        const QString source = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/stray_host_probe");
        if (QFile::copy(source, Program()))
            m_ready = ::chmod(QFile::encodeName(Program()).constData(), 0755) == 0;
    }

    bool Ready() const { return m_ready; }
    QString Name() const { return m_name; }
    QString Program() const { return m_dir.filePath(m_name); }

private:
    QTemporaryDir m_dir;
    QString m_name;
    bool m_ready = false;
};

std::unique_ptr<QProcess> StartHost(const QString& program, qint64 client)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, { QStringLiteral("-Embedding"), ClientArgument(client) });
    EXPECT_TRUE(process->waitForStarted());
    // Its line says it has made itself non-dumpable.
    EXPECT_TRUE(process->waitForReadyRead(10000));
    return process;
}

qint64 EndedProcessId()
{
    QProcess done;
    done.start(QStringLiteral("/bin/true"), {});
    done.waitForFinished();
    return done.processId() > 0 ? done.processId() : 999999;
}

TEST(StrayHosts, OnlyHostsNoOtherLiveProcessStartedAreEnded)
{
    const CProbeCopy probe(QStringLiteral("LvStrayProbe"));
    ASSERT_TRUE(probe.Ready());

    QProcess otherRun;
    otherRun.start(QStringLiteral("/bin/sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(otherRun.waitForStarted());
    const qint64 ended = EndedProcessId();

    auto ours = StartHost(probe.Program(), qint64(::getpid()));
    auto orphaned = StartHost(probe.Program(), ended);
    auto theirs = StartHost(probe.Program(), otherRun.processId());
    ASSERT_EQ(Engine::FindHostProcesses(probe.Name()).size(), 2) << "the other run's host is not counted as stray";

    EXPECT_EQ(Engine::EndStrayHosts(probe.Name()), 0);
    EXPECT_TRUE(ours->waitForFinished(5000));
    EXPECT_TRUE(orphaned->waitForFinished(5000));
    EXPECT_EQ(theirs->state(), QProcess::Running) << "another live run's host is left alone";

    theirs->kill();
    theirs->waitForFinished();
    otherRun.kill();
    otherRun.waitForFinished();
}

// --- As an ordinary user: the kernel hides a non-dumpable process's environment from other
// processes of the same user (root reads it anyway), so only this shows that the clean-up
// reads nothing it hides.

// Starts the probe with the client's id; returns its pid once it has hardened itself, or -1.
pid_t SpawnProbe(const QString& program, qint64 client)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    const QByteArray path = QFile::encodeName(program);
    const QByteArray embedding("-Embedding");
    const QByteArray clientArgument = ClientArgument(client).toLatin1();
    std::array<char*, 4> argv { const_cast<char*>(path.constData()), const_cast<char*>(embedding.constData()),
        const_cast<char*>(clientArgument.constData()), nullptr };
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    char line[16] = {};
    const bool hardened = spawned == 0 && ::read(ready[0], line, sizeof line) > 0;
    ::close(ready[0]);
    return hardened ? pid : -1;
}

bool Runs(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// Runs in a child that has become uid 65534: hosts of that user, the clean-up as that user.
// Returns what went wrong, empty when nothing did.
std::string CleanUpAsOrdinaryUser(const QString& program, const QString& name, pid_t otherRun, pid_t ended)
{
    std::string failures;
    const pid_t ours = SpawnProbe(program, ::getpid());
    const pid_t orphaned = SpawnProbe(program, ended);
    const pid_t theirs = SpawnProbe(program, otherRun);
    if (ours < 0 || orphaned < 0 || theirs < 0)
        return "a probe host did not start as uid 65534";
    QFile environment(QStringLiteral("/proc/%1/environ").arg(ours));
    if (environment.open(QIODevice::ReadOnly))
        failures += "the probe's environment is readable: it is not non-dumpable; ";
    const auto found = Engine::FindHostProcesses(name).size();
    if (found != 2)
        failures += "found " + std::to_string(found) + " stray hosts, not 2 (ours and the orphan); ";
    const int left = Engine::EndStrayHosts(name);
    if (left != 0)
        failures += std::to_string(left) + " stray hosts left; ";
    if (Runs(ours) || Runs(orphaned))
        failures += "a stray host still runs; ";
    if (!Runs(theirs))
        failures += "the host of another live run was ended; ";
    for (pid_t pid : { ours, orphaned, theirs }) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return failures;
}

TEST(StrayHosts, NonDumpableHostsOfAnOrdinaryUserAreTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the hosts and the clean-up as another user (uid 65534)";
    const CProbeCopy probe(QStringLiteral("LvStrayProbeNb"));
    ASSERT_TRUE(probe.Ready());
    // Another live run: this test process (root's, but alive, and that is what counts).
    const pid_t otherRun = ::getpid();
    const pid_t ended = pid_t(EndedProcessId());

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::string failures;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            failures = "cannot become uid 65534";
        else
            failures = CleanUpAsOrdinaryUser(probe.Program(), probe.Name(), otherRun, ended);
        if (failures.empty())
            failures = "ok";
        [[maybe_unused]] const ssize_t written = ::write(report[1], failures.data(), failures.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(answer, "ok");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
