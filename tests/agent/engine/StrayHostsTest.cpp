// The clean-up of stray browser hosts ends the hosts nobody else runs with (started by this
// process, or by one that has ended) and spares a host another live process started: that host
// belongs to another run.

#include "agent/engine/BrowserHostClient.h"

#include "platform/com/Peer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// A stand-in host: a copy of sleep under a name of its own, started as a server is, with the
// starting client's process id in its environment.
std::unique_ptr<QProcess> StartHost(const QString& program, qint64 client)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(Platform::Com::kClientPidVariable), QString::number(client));
    process->setProcessEnvironment(env);
    process->start(program, { QStringLiteral("60") });
    EXPECT_TRUE(process->waitForStarted());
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("LvStrayProbe");
    const QString program = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    QProcess otherRun;
    otherRun.start(QStringLiteral("/bin/sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(otherRun.waitForStarted());
    const qint64 ended = EndedProcessId();

    auto ours = StartHost(program, qint64(::getpid()));
    auto orphaned = StartHost(program, ended);
    auto theirs = StartHost(program, otherRun.processId());
    ASSERT_EQ(Engine::FindHostProcesses(name).size(), 2) << "the other run's host is not counted as stray";

    EXPECT_EQ(Engine::EndStrayHosts(name), 0);
    EXPECT_TRUE(ours->waitForFinished(5000));
    EXPECT_TRUE(orphaned->waitForFinished(5000));
    EXPECT_EQ(theirs->state(), QProcess::Running) << "another live run's host is left alone";

    theirs->kill();
    theirs->waitForFinished();
    otherRun.kill();
    otherRun.waitForFinished();
}

} // namespace
