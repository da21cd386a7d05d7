// Hive files on disk: where they are, who may read them, and the per-user hives.
#include "RegistryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

namespace {

// Used as both the uid and the gid that the children switch to.
constexpr uid_t kOtherUid = 65534; // nobody

// Uses lstat, so a link reports its own mode and not its target's. A failed lstat is recorded as a
// test failure, and the zeroed st then gives mode 0.
mode_t modeOf(const QString& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Walks HKEY_USERS by index until RegEnumKeyEx stops returning ERROR_SUCCESS. chars is reset to
// the buffer size on each pass because it comes back holding the length of the name just read.
QStringList enumUsers()
{
    QStringList sids;
    for (DWORD i = 0;; ++i) {
        char16_t buffer[64];
        DWORD chars = 64;
        if (RegEnumKeyEx(HKEY_USERS, i, buffer, &chars) != ERROR_SUCCESS)
            break;
        sids << QString::fromUtf16(buffer, chars);
    }
    return sids;
}

// Lets the unprivileged child reach the test's system root.
void openPathForOthers(const LumiveilTest::TestEnvironment& env)
{
    ::chmod(QFile::encodeName(env.root()).constData(), 0755);
    ::chmod(QFile::encodeName(env.systemRoot()).constData(), 0755);
}

// Runs lumiveil-reg in a new process. This process keeps its connections: the child execs at
// once and never touches the inherited ones.
int runTool(std::vector<const char*> args)
{
    // tool outlives the fork, so the constData pointer placed in args stays valid for execv in the
    // child.
    const QByteArray tool
        = QFile::encodeName(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/lumiveil-reg"));
    // argv[0] is the tool's own path, and the list ends with the nullptr that execv requires.
    args.insert(args.begin(), tool.constData());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(tool.constData(), const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal death maps to 128; a failed exec shows up as 127 from the child.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool dropToOtherUser()
{
    // The group is changed first, because once the uid is no longer root the process could not
    // change its gid.
    return ::setgid(kOtherUid) == 0 && ::setuid(kOtherUid) == 0;
}

} // namespace

TEST_F(RegistryTest, SystemRootFollowsTheEnvironment)
{
    EXPECT_EQ(SystemRoot(), m_env.systemRoot());
    ::unsetenv("LUMIVEIL_SYSTEM_ROOT");
    // The reset makes the next call choose the root again without LUMIVEIL_SYSTEM_ROOT.
    RegistryResetForTesting();
    // The per-user fallback under data/vantorel/system is expected only when /var/lib/vantorel is
    // absent on this machine.
    if (!QFileInfo::exists(QStringLiteral("/var/lib/vantorel"))) {
        EXPECT_EQ(SystemRoot(), m_env.root() + QStringLiteral("/data/vantorel/system"));
    }
    EXPECT_EQ(CurrentUserSid(), QStringLiteral("S-1-22-1-%1").arg(::geteuid()));
}

TEST_F(RegistryTest, UserHiveIsPrivateAndMachineHiveIsReadable)
{
    CRegKey key;
    // Creating a key under each hive puts both hive files on disk, so their modes can be checked.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, QStringLiteral("Software")), ERROR_SUCCESS);
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, QStringLiteral("Software")), ERROR_SUCCESS);

    const QString userHive = HiveFilePath(CurrentUserSid());
    ASSERT_TRUE(userHive.startsWith(m_env.systemRoot()));
    // The user hive is 0600 inside a 0700 folder named after the user's SID.
    EXPECT_EQ(modeOf(userHive), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(userHive).absolutePath()), 0700u);
    EXPECT_EQ(QFileInfo(userHive).absoluteDir().dirName(), CurrentUserSid());
    const QStringList keyFiles = QFileInfo(userHive).absoluteDir().entryList({ QStringLiteral("*.key") });
    // Exactly one .key file sits beside the user hive, and it is 0600 as well.
    ASSERT_EQ(keyFiles.size(), 1);
    EXPECT_EQ(modeOf(QFileInfo(userHive).absolutePath() + QLatin1Char('/') + keyFiles.front()), 0600u);

    const QString machineHive = HiveFilePath(QStringLiteral("HKLM"));
    // The machine hive is readable by everyone but writable only by its owner.
    EXPECT_EQ(modeOf(machineHive), 0644u);

    // The file is encrypted: no SQLite header and no plain key names in it.
    QFile file(userHive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(16);
    // All 16 bytes are compared, including the trailing NUL of the header.
    EXPECT_NE(head, QByteArray("SQLite format 3\0", 16));
}

TEST_F(RegistryTest, UsersRootListsHivesAndOpensThem)
{
    // Before any user key is written, HKEY_USERS lists nothing.
    EXPECT_TRUE(enumUsers().isEmpty());
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("Mine"), 42), ERROR_SUCCESS);

    // A second user's hive, made by that user.
    openPathForOthers(m_env);
    // The child drops to the other user and makes its own hive. Exit codes 10 and 11 tell which
    // step failed.
    ASSERT_EQ(RunInChild([] {
        if (!dropToOtherUser())
            return 10;
        CRegKey own;
        return own.Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Other")) == ERROR_SUCCESS ? 0 : 11;
    }),
        0);

    EXPECT_EQ(enumUsers(), (QStringList { CurrentUserSid(), UserSid(kOtherUid) }));
    CRegKey viaUsers;
    ASSERT_EQ(
        viaUsers.Open(HKEY_USERS, CurrentUserSid() + QStringLiteral("\\software\\VANTOREL"), KEY_READ), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(viaUsers.QueryDWORDValue(QStringLiteral("Mine"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    // An unknown SID or a name that is not a SID reads as not found. Creating keys or setting
    // values directly under HKEY_USERS is denied.
    EXPECT_EQ(viaUsers.Open(HKEY_USERS, QStringLiteral("S-1-22-1-99999\\Software"), KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(viaUsers.Open(HKEY_USERS, QStringLiteral("NotASid"), KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(viaUsers.Create(HKEY_USERS, QStringLiteral("S-1-22-1-99999")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueEx(HKEY_USERS, QStringLiteral("X"), REG_DWORD, &value, 4), ERROR_ACCESS_DENIED);

    // The other user cannot see into ours.
    ASSERT_EQ(RunInChild([] {
        if (!dropToOtherUser())
            return 10;
        CRegKey theirs;
        // Reaching another user's hive is denied, not reported as missing, while the child's own
        // hive still opens. Codes 12 and 13 tell the two cases apart.
        if (theirs.Open(HKEY_USERS, UserSid(0) + QStringLiteral("\\Software"), KEY_READ) != ERROR_ACCESS_DENIED)
            return 12;
        return theirs.Open(HKEY_USERS, UserSid(kOtherUid) + QStringLiteral("\\Software\\Other"), KEY_READ)
                == ERROR_SUCCESS
            ? 0
            : 13;
    }),
        0);
}

TEST_F(RegistryTest, MachineHiveIsReadOnlyForUsersWhoCannotWriteIt)
{
    // Becoming the other user requires root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("Language"), QStringLiteral("en")), ERROR_SUCCESS);
    key.Close();
    openPathForOthers(m_env);

    EXPECT_EQ(RunInChild([] {
        if (!dropToOtherUser())
            return 10;
        CRegKey machine;
        // The child reads through a lower-case path, showing that the read works without regard to
        // case.
        if (machine.Open(HKEY_LOCAL_MACHINE, QStringLiteral("software\\vantorel\\lumiveil"), KEY_READ) != ERROR_SUCCESS)
            return 11;
        QString language;
        if (machine.QueryStringValue(QStringLiteral("Language"), &language) != ERROR_SUCCESS
            || language != QStringLiteral("en"))
            return 12;
        CRegKey writer;
        // Opening without KEY_READ succeeds; the denial comes only at the write itself.
        if (writer.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")) != ERROR_SUCCESS)
            return 13;
        if (writer.SetStringValue(QStringLiteral("Language"), QStringLiteral("de")) != ERROR_ACCESS_DENIED)
            return 14;
        CRegKey created;
        if (created.Create(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\New")) != ERROR_ACCESS_DENIED)
            return 15;
        // Deleting the tree is refused too, so the parent still finds "en" afterwards.
        if (RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("Software")) != ERROR_ACCESS_DENIED)
            return 16;
        return 0;
    }),
        0);
    QString language;
    // The parent reopens the key and checks that none of the child's attempts changed the value.
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil"), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryStringValue(QStringLiteral("Language"), &language), ERROR_SUCCESS);
    EXPECT_EQ(language, QStringLiteral("en"));
}

TEST_F(RegistryTest, HiveWithTheWrongKeyIsReportedNotReplaced)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, QStringLiteral("Software")), ERROR_SUCCESS);
    key.Close();
    // The reset makes the next open read the key file from disk again instead of using the open
    // connection.
    RegistryResetForTesting();
    const QString hive = HiveFilePath(CurrentUserSid());
    const QString keyFile = QFileInfo(hive).absolutePath() + QStringLiteral("/NTUSER.key");
    const qint64 size = QFileInfo(hive).size();
    {
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 64 bytes of 'a' replace the real key, so the hive cannot be decrypted and Open reports
        // ERROR_BADDB.
        file.write(QByteArray(64, 'a'));
    }
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, QStringLiteral("Software"), KEY_READ), ERROR_BADDB);
    ASSERT_TRUE(QFile::remove(keyFile));
    RegistryResetForTesting();
    // With the key file gone, Create must still refuse. It may not write a new key or a new empty
    // hive, as the unchanged size and the missing key file show.
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, QStringLiteral("Software")), ERROR_BADDB)
        << "a lost key must not make an empty hive in place of the old one";
    EXPECT_FALSE(QFileInfo::exists(keyFile));
    EXPECT_EQ(QFileInfo(hive).size(), size);
}

TEST_F(RegistryTest, WritesOfAnotherProcessAreSeenThroughCachedPaths)
{
    const QString path = QStringLiteral("Software\\Shared\\Leaf");
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("V"), 1), ERROR_SUCCESS);
    key.Close();
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path, KEY_READ), ERROR_SUCCESS); // path now cached
    key.Close();

    // Another process replaces the key with a new one of the same name.
    ASSERT_EQ(runTool({ "delete", "HKCU\\Software\\Shared" }), 0) << "lumiveil-reg must be built next to the tests";
    ASSERT_EQ(runTool({ "set", "HKCU\\Software\\Shared\\Leaf", "V", "--type", "dword", "--data", "2" }), 0);
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path, KEY_READ), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(key.QueryDWORDValue(QStringLiteral("V"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}
