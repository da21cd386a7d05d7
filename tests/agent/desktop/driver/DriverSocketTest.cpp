// Where the driver listens: only in a folder of the user's own that nobody else can write to,
// on a socket that only the user can use. A refused folder leaves the program without the
// driver and says why in one sentence.

#include "agent/desktop/driver/SocketFolder.h"
#include "agent/desktop/driver/UiDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Uses lstat so a link reports itself rather than its target. A missing path gives 0, which fails
// both S_ISSOCK and the 0600 check.
mode_t ModeOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

class DriverSocket : public ::testing::Test {
protected:
    // Every test places its folders under this temporary root, so a root that could not be created
    // stops the test here.
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    // A folder below the private root with the given mode.
    QString Folder(const QString& name, mode_t mode)
    {
        const QString path = m_root.filePath(name);
        // mkpath creates the folder under the umask, and the chmod afterwards sets the exact mode
        // asked for. Only the last folder of the path gets that mode.
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    // QTemporaryDir removes the root and everything below it when the fixture is destroyed.
    QTemporaryDir m_root;
};

TEST_F(DriverSocket, ListensOnASocketOnlyItsUserCanUse)
{
    const QString path = Folder(QStringLiteral("own"), 0700) + QStringLiteral("/ui.sock");
    Driver::CUiDriver driver;
    QString error;
    ASSERT_TRUE(driver.Listen(path, &error)) << error.toStdString();
    const mode_t mode = ModeOf(path);
    EXPECT_TRUE(S_ISSOCK(mode));
    // Masking with 07777 drops the file-type bits and keeps permissions, set-id and sticky bits.
    // 0600 means only the owner may read and write.
    EXPECT_EQ(mode & 07777, mode_t(0600));
    QLocalSocket client;
    client.connectToServer(path);
    // A successful connect shows the path is a live listener, not just a socket file.
    EXPECT_TRUE(client.waitForConnected(3000));
}

TEST_F(DriverSocket, RefusesFoldersOthersCouldWriteTo)
{
    struct Case {
        const char* name;
        mode_t mode;
        // The expected answer for both IsSafeSocketFolder and Listen. Only writing by others
        // counts: 0755 passes, while 01777 is refused even with the sticky bit.
        bool safe;
    } cases[] = {
        { "private", 0700, true },
        { "readable", 0755, true },
        { "group-writable", 0770, false },
        { "other-writable", 0703, false },
        { "world-writable-sticky", 01777, false },
    };
    for (const Case& c : cases) {
        const QString path = Folder(QString::fromLatin1(c.name), c.mode) + QStringLiteral("/ui.sock");
        QString error;
        EXPECT_EQ(Driver::IsSafeSocketFolder(path, &error), c.safe) << c.name;
        Driver::CUiDriver driver;
        EXPECT_EQ(driver.Listen(path, &error), c.safe) << c.name;
        if (!c.safe) {
            EXPECT_TRUE(error.contains(QStringLiteral("writable by other users"))) << error.toStdString();
            // A refused folder is left without any socket file.
            EXPECT_FALSE(QFile::exists(path)) << c.name;
        }
    }
    QString error;
    // The folder itself is missing, so the failure is about existence and not about permissions.
    EXPECT_FALSE(Driver::IsSafeSocketFolder(m_root.filePath(QStringLiteral("missing/ui.sock")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist")));
    // A link in place of the folder is not followed to a folder that would pass.
    const QString target = Folder(QStringLiteral("target"), 0700);
    ASSERT_TRUE(QFile::link(target, m_root.filePath(QStringLiteral("link"))));
    // The link's target is a 0700 folder that passes the check, yet the path through the link is
    // still refused.
    EXPECT_FALSE(Driver::IsSafeSocketFolder(m_root.filePath(QStringLiteral("link/ui.sock")), &error));
}

TEST_F(DriverSocket, RefusesAFolderOfAnotherUser)
{
    // Changing a folder's owner needs root, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString folder = Folder(QStringLiteral("nobody"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    QString error;
    Driver::CUiDriver driver;
    EXPECT_FALSE(driver.Listen(folder + QStringLiteral("/ui.sock"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("belongs to another user"))) << error.toStdString();
}

TEST_F(DriverSocket, ReplacesItsOwnStaleSocketButNoOtherFile)
{
    const QString folder = Folder(QStringLiteral("own"), 0700);
    const QString file = folder + QStringLiteral("/notes.txt");
    {
        QFile notes(file);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("keep me");
    }
    QString error;
    Driver::CUiDriver refused;
    // A regular file at the socket path makes Listen fail, and the file is still there afterwards.
    EXPECT_FALSE(refused.Listen(file, &error));
    EXPECT_TRUE(QFile::exists(file));

    // A socket left behind by a program that did not close it.
    const QString stale = folder + QStringLiteral("/ui.sock");
    {
        QLocalServer left;
        left.setSocketOptions(QLocalServer::UserAccessOption);
        // The rename below moves the socket file out of the way, so closing the server at the end
        // of the block finds nothing to remove under this name.
        ASSERT_TRUE(left.listen(stale));
        // Forget the socket without removing its file, as a crashed program would.
        ASSERT_EQ(::rename(QFile::encodeName(stale).constData(), QFile::encodeName(stale + ".keep").constData()), 0);
    }
    // Moving it back leaves a socket file with no process listening on it.
    ASSERT_EQ(::rename(QFile::encodeName(stale + ".keep").constData(), QFile::encodeName(stale).constData()), 0);
    ASSERT_TRUE(S_ISSOCK(ModeOf(stale)));
    Driver::CUiDriver driver;
    EXPECT_TRUE(driver.Listen(stale, &error)) << error.toStdString();
}

TEST_F(DriverSocket, StartsFromTheEnvironmentOrSaysWhyNot)
{
    qunsetenv(Driver::kDriverVariable);
    // Without the variable no driver is started.
    EXPECT_EQ(Driver::StartDriverFromEnvironment(), nullptr);

    const QString unsafe = Folder(QStringLiteral("shared"), 0777) + QStringLiteral("/ui.sock");
    qputenv(Driver::kDriverVariable, QFile::encodeName(unsafe));
    // Standard error is captured so the test can check that the refusal is said in exactly one
    // line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Driver::StartDriverFromEnvironment(), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the UI driver stays off"), std::string::npos) << said;
    // A single newline means the reason fits on one line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    const QString safe = Folder(QStringLiteral("own"), 0700) + QStringLiteral("/ui.sock");
    qputenv(Driver::kDriverVariable, QFile::encodeName(safe));
    Driver::CUiDriver* driver = Driver::StartDriverFromEnvironment();
    ASSERT_NE(driver, nullptr);
    // The driver is owned by the application object, so it lives as long as the program does.
    EXPECT_EQ(driver->parent(), QCoreApplication::instance());
    EXPECT_TRUE(S_ISSOCK(ModeOf(safe)));
    delete driver;
    // Deleting the driver also removes its socket file.
    EXPECT_FALSE(QFile::exists(safe));
    qunsetenv(Driver::kDriverVariable);
}

} // namespace
