// Named locks as lock files under the runtime folder: exclusive between holders in this process
// and in others, released when their holder ends.

#include "agent/server/NamedMutex.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    // Supplies the runtime folder that the lock paths are checked against.
    LumiveilTest::TestEnvironment m_env;
};

TEST_F(NamedMutexTest, TheLockFileLivesInTheRuntimeFolder)
{
    CNamedMutexLock lock(QStringLiteral("Vantorel.Test.Mutex"));
    ASSERT_TRUE(lock.IsLocked());
    // The path is the runtime folder plus '/', the name and '.lock'.
    EXPECT_EQ(NamedMutexPath(QStringLiteral("Vantorel.Test.Mutex")),
        m_env.runtimeDir() + QStringLiteral("/Vantorel.Test.Mutex.lock"));
    EXPECT_TRUE(QFileInfo::exists(NamedMutexPath(QStringLiteral("Vantorel.Test.Mutex"))));
}

TEST_F(NamedMutexTest, ANoWaitLockIsEmptyWhileAnotherHolderHasIt)
{
    CNamedMutexLock first(QStringLiteral("Vantorel.Test.Mutex"));
    ASSERT_TRUE(first.IsLocked());
    // The no-wait lock returns unlocked at once while the name is held, and a different name is
    // independent.
    CNoWaitNamedMutexLock second(QStringLiteral("Vantorel.Test.Mutex"));
    EXPECT_FALSE(second.IsLocked());
    CNoWaitNamedMutexLock otherName(QStringLiteral("Vantorel.Other.Mutex"));
    EXPECT_TRUE(otherName.IsLocked());
    first.Release();
    CNoWaitNamedMutexLock third(QStringLiteral("Vantorel.Test.Mutex"));
    EXPECT_TRUE(third.IsLocked());
}

TEST_F(NamedMutexTest, AnotherProcessHoldsItUntilItEnds)
{
    // Two pipes order the steps: the child reports whether it got the lock, then blocks until the
    // parent has checked that the lock is busy.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CNoWaitNamedMutexLock held(QStringLiteral("Vantorel.Test.Mutex"));
        const char locked = held.IsLocked() ? 'y' : 'n';
        (void)!::write(toParent[1], &locked, 1);
        char go;
        (void)!::read(toChild[0], &go, 1);
        // Ends without releasing: the kernel lets go of the lock.
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(toParent[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    {
        // The scope destroys this attempt before the child is released.
        CNoWaitNamedMutexLock whileHeld(QStringLiteral("Vantorel.Test.Mutex"));
        EXPECT_FALSE(whileHeld.IsLocked());
    }
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    int status = 0;
    // Waiting for the child ensures it has exited, and its lock is gone, before the last attempt.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CNoWaitNamedMutexLock afterwards(QStringLiteral("Vantorel.Test.Mutex"));
    EXPECT_TRUE(afterwards.IsLocked());
    // Closes all four pipe ends, including those the parent never used.
    for (int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
        ::close(fd);
}

} // namespace
