#include "setup/ProcessEnding.h"

#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Programs made up for the test: copies of system programs under the product's names, started
// as children of the test so that the removal's scope (descendants of this process) holds
// nothing else of the machine.
class ProcessEndingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Copy(const QString& system, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QFile::copy(system, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

    static void Start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    Setup::ProcessScope Mine() const { return { ::getpid() }; }

    QTemporaryDir m_dir;
};

TEST_F(ProcessEndingTest, EndsTheProductsProgramsAndNothingElse)
{
    QProcess service, host, unrelated;
    Start(service, Copy(QStringLiteral("/bin/sleep"), QStringLiteral("LumiveilService")), { "60" });
    Start(host, Copy(QStringLiteral("/bin/sleep"), QStringLiteral("lumiveil")), { "60" });
    Start(unrelated, Copy(QStringLiteral("/bin/sleep"), QStringLiteral("LumiveilServiceHelper")), { "60" });

    EXPECT_EQ(
        Setup::FindProcesses(QStringLiteral("LumiveilService"), Mine()), QList<pid_t> { pid_t(service.processId()) });

    const QList<pid_t> ended
        = Setup::EndProcesses({ QStringLiteral("LumiveilService"), QStringLiteral("Lumiveil") }, Mine());

    EXPECT_EQ(ended, (QList<pid_t> { pid_t(service.processId()), pid_t(host.processId()) }));
    ASSERT_TRUE(service.waitForFinished(5000));
    EXPECT_EQ(service.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(host.waitForFinished(5000));
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

TEST_F(ProcessEndingTest, OneThatIgnoresTheRequestIsKilledWithItsChildren)
{
    QProcess query;
    // A shell under the service's name that ignores SIGTERM and has a child of its own, whose id
    // it tells first. (Not under the browser host's name: the agent's tests, which may run at
    // the same time, end stray browser hosts of their user.)
    Start(query, Copy(QStringLiteral("/bin/sh"), QStringLiteral("LumiveilService")),
        { "-c", "trap '' TERM; sleep 60 & echo $!; wait" });
    ASSERT_TRUE(query.waitForReadyRead(5000));
    const pid_t child = pid_t(query.readLine().trimmed().toInt());
    ASSERT_GT(child, 0);
    // Until the child has become "sleep" it is a copy of the shell, under the product's name.
    const QString childExe = QStringLiteral("/proc/%1/exe").arg(child);
    ASSERT_TRUE(LumiveilTest::RunUntil(
        [&] { return QFileInfo(QFile::symLinkTarget(childExe)).fileName() == QStringLiteral("sleep"); }, 5000));

    EXPECT_EQ(
        Setup::EndProcesses({ QStringLiteral("LumiveilService") }, Mine()), QList<pid_t> { pid_t(query.processId()) });

    ASSERT_TRUE(query.waitForFinished(5000));
    EXPECT_EQ(query.exitStatus(), QProcess::CrashExit);
    // The child was killed too: it ends (a zombie of init, or gone) instead of running on.
    const QString childStat = QStringLiteral("/proc/%1/stat").arg(child);
    const auto ended = [&] {
        QFile stat(childStat);
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const char state = text.mid(text.lastIndexOf(')') + 2, 1).at(0);
        return state == 'Z' || state == 'X';
    };
    EXPECT_TRUE(LumiveilTest::RunUntil(ended, 5000));
}

TEST_F(ProcessEndingTest, NeverItselfNorTheFirstProcess)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_FALSE(Setup::FindProcesses(self, {}).contains(::getpid()));
    QFile comm(QStringLiteral("/proc/1/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString first = QString::fromLocal8Bit(comm.readAll()).trimmed();
    EXPECT_FALSE(Setup::FindProcesses(first, {}).contains(1)) << first.toStdString();
}

} // namespace
