// Which system roots and hive files the registry believes: machine hives written only by
// the root's owner, nothing reached through a link, untrusted layouts refused with a warning.
#include "RegistryTestSupport.h"

#include "platform/registry/HiveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <functional>
#include <mutex>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(local(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects what the registry says in the log while it lives.
class WarningCapture {
public:
    WarningCapture()
    {
        std::lock_guard lock(s_mutex);
        s_texts.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QString text() const
    {
        std::lock_guard lock(s_mutex);
        return s_texts.join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("lumiveil.registry")) {
            std::lock_guard lock(s_mutex);
            s_texts << message;
        }
    }
    QtMessageHandler m_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_texts;
};

// Becomes `nobody` for good (the child of a fork).
bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
        && ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Lets an unprivileged child reach the test's system root, which stays root's.
void openPathForOthers(const LumiveilTest::TestEnvironment& env)
{
    ::chmod(local(env.root()).constData(), 0755);
    ::chmod(local(env.systemRoot()).constData(), 0755);
}

// Writes one value into each hive (HKLM and HKCR by their administrator, HKCU by the caller)
// and drops the connections, so that the files are all on disk.
void makeAllHives()
{
    for (HKEY root : { HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER }) {
        CRegKey key;
        ASSERT_EQ(key.Create(root, QStringLiteral("Software")), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(QStringLiteral("Made"), 1), ERROR_SUCCESS);
    }
    RegistryResetForTesting();
}

// Moves `path` into `elsewhere` and leaves a symbolic link to it in its place.
bool replaceWithLink(const QString& path, const QString& elsewhere)
{
    const QString moved = elsewhere + QLatin1Char('/') + QFileInfo(path).fileName();
    return QDir().mkpath(elsewhere) && ::rename(local(path).constData(), local(moved).constData()) == 0
        && ::symlink(local(moved).constData(), local(path).constData()) == 0;
}

struct Layout {
    QString system; // the system root
    QString users; // its users' folder
    QString elsewhere; // a folder outside the root, for moved files
};

struct RefusedLayout {
    const char* name;
    bool needsRoot; // changes an owner
    HKEY hive;
    const char* keyFile; // below the root: must be left as it was
    std::function<bool(const Layout&)> spoil;
    const char* named; // what the warning names
};

const RefusedLayout kRefusedLayouts[] = {
    { "machine hive of another user", true, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chown(local(l.system + "/HKLM.db").constData(), kNobody, kNobody) == 0; },
        "HKLM.db" },
    { "group-writable machine hive", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chmod(local(l.system + "/HKLM.db").constData(), 0664) == 0; }, "HKLM.db" },
    { "machine key of another user", true, HKEY_CLASSES_ROOT, "HKCR.key",
        [](const Layout& l) { return ::chown(local(l.system + "/HKCR.key").constData(), kNobody, kNobody) == 0; },
        "HKCR.key" },
    { "group-writable machine key", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chmod(local(l.system + "/HKLM.key").constData(), 0664) == 0; }, "HKLM.key" },
    { "WAL of another user", true, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chown(local(l.system + "/HKLM.db-wal").constData(), kNobody, kNobody) == 0; },
        "HKLM.db-wal" },
    { "index file writable by others", false, HKEY_CLASSES_ROOT, "HKCR.key",
        [](const Layout& l) { return ::chmod(local(l.system + "/HKCR.db-shm").constData(), 0646) == 0; },
        "HKCR.db-shm" },
    { "machine hive through a link", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return replaceWithLink(l.system + "/HKLM.db", l.elsewhere); }, "HKLM.db" },
    { "machine key through a link", false, HKEY_CLASSES_ROOT, "HKCR.db",
        [](const Layout& l) { return replaceWithLink(l.system + "/HKCR.key", l.elsewhere); }, "HKCR.key" },
    { "WAL through a link", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return replaceWithLink(l.system + "/HKLM.db-wal", l.elsewhere); }, "HKLM.db-wal" },
    { "users folder through a link", false, HKEY_CURRENT_USER, "HKLM.key",
        [](const Layout& l) { return replaceWithLink(l.users, l.elsewhere); }, "users" },
    { "users folder writable by others, not sticky", false, HKEY_CURRENT_USER, "HKLM.key",
        [](const Layout& l) { return ::chmod(local(l.users).constData(), 0777) == 0; }, "users" },
    { "world-writable system root", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chmod(local(l.system).constData(), 0777) == 0; },
        "system: the system root is not safe: group or others may write it" },
    { "system root of another user", true, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chown(local(l.system).constData(), kNobody, kNobody) == 0; },
        "system: the system root belongs to uid 65534" },
    { "system root through a link", false, HKEY_CURRENT_USER, "HKLM.key",
        [](const Layout& l) {
            const QString link = l.elsewhere + "/linked-system";
            return QDir().mkpath(l.elsewhere) && ::symlink(local(l.system).constData(), local(link).constData()) == 0
                && ::setenv("LUMIVEIL_SYSTEM_ROOT", local(link).constData(), 1) == 0;
        },
        "linked-system" },
    { "folder above the root writable by others", false, HKEY_LOCAL_MACHINE, "HKLM.key",
        [](const Layout& l) { return ::chmod(local(QFileInfo(l.system).absolutePath()).constData(), 0777) == 0; },
        "above it" },
};

} // namespace

TEST_F(RegistryTest, UntrustedLayoutsAreRefusedAndLeftAlone)
{
    for (const RefusedLayout& row : kRefusedLayouts) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0)
            continue; // changing an owner needs root; CI runs as root
        LumiveilTest::TestEnvironment env;
        const Layout layout { env.systemRoot(), Detail::UsersFolder(env.systemRoot()), env.root() + "/elsewhere" };
        RegistryResetForTesting();
        makeAllHives();
        const QString keyFile = layout.system + QLatin1Char('/') + QLatin1String(row.keyFile);
        const QByteArray keyBefore = contentsOf(keyFile);
        ASSERT_FALSE(keyBefore.isEmpty());
        ASSERT_TRUE(row.spoil(layout));
        RegistryResetForTesting();

        WarningCapture warnings;
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyEx(row.hive, QStringLiteral("Software"), 0, KEY_READ, &opened), ERROR_ACCESS_DENIED);
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(
            RegCreateKeyEx(row.hive, QStringLiteral("Software\\New"), 0, KEY_ALL_ACCESS, &opened), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(warnings.text().contains(QLatin1String(row.named))) << warnings.text().toStdString();
        EXPECT_EQ(contentsOf(keyFile), keyBefore) << "a refused hive must be left as it was";
        EXPECT_FALSE(QFileInfo::exists(env.root() + "/data/vantorel")) << "no other root may stand in";
        RegistryResetForTesting();
    }
}

// An ordinary user never creates machine hives in a root owned by root: not in an installed
// root (0755), and not in one that anybody may write (refused outright). When root has made
// them, the user reads them and cannot change them.
TEST_F(RegistryTest, OrdinaryUserOnlyReadsTheMachineHivesOfARootOwnedRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    struct Row {
        const char* name;
        mode_t rootMode;
        LSTATUS openMissing; // RegOpenKeyEx on a machine hive nobody made yet
    };
    const Row rows[] = {
        { "installed root", 0755, ERROR_FILE_NOT_FOUND },
        { "root anybody may write", 01777, ERROR_ACCESS_DENIED },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LumiveilTest::TestEnvironment env;
        openPathForOthers(env);
        ASSERT_EQ(::chmod(local(env.systemRoot()).constData(), row.rootMode), 0);
        const LSTATUS openMissing = row.openMissing;
        EXPECT_EQ(RunInChild([openMissing] {
            if (!becomeNobody())
                return 10;
            HKEY key = nullptr;
            if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel"), 0, KEY_ALL_ACCESS, &key)
                != ERROR_ACCESS_DENIED)
                return 11;
            if (RegCreateKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"), 0, KEY_ALL_ACCESS, &key)
                != ERROR_ACCESS_DENIED)
                return 12;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), 0, KEY_READ, &key) != openMissing)
                return 13;
            return 0;
        }),
            0)
            << "11/12: a machine hive was created or opened for writing, 13: wrong status on a missing hive";
        for (const char* file : { "/HKLM.db", "/HKLM.key", "/HKCR.db", "/HKCR.key" })
            EXPECT_FALSE(QFileInfo::exists(env.systemRoot() + QLatin1String(file))) << file;
    }

    // Root makes them in the installed-like root; the ordinary user reads and cannot write.
    LumiveilTest::TestEnvironment env;
    RegistryResetForTesting();
    makeAllHives();
    openPathForOthers(env);
    EXPECT_EQ(RunInChild([] {
        if (!becomeNobody())
            return 10;
        CRegKey key;
        DWORD made = 0;
        if (key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), KEY_READ) != ERROR_SUCCESS
            || key.QueryDWORDValue(QStringLiteral("Made"), &made) != ERROR_SUCCESS || made != 1)
            return 11;
        if (key.Open(HKEY_CLASSES_ROOT, QStringLiteral("Software")) != ERROR_SUCCESS)
            return 12;
        if (key.SetDWORDValue(QStringLiteral("Made"), 2) != ERROR_ACCESS_DENIED)
            return 13;
        if (key.Create(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\New")) != ERROR_ACCESS_DENIED)
            return 14;
        return 0;
    }),
        0)
        << "11: could not read, 12: could not open, 13/14: could write";
    for (const char* file : { "/HKLM.db", "/HKLM.db-wal", "/HKLM.db-shm", "/HKLM.key" }) {
        const struct stat st = statOf(env.systemRoot() + QLatin1String(file));
        EXPECT_EQ(st.st_uid, 0u) << file;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << file;
    }
}

// A root the caller owns is that caller's own machine: it makes and writes its machine hives
// there, and the users' folder is private to it. As root, the case runs as `nobody` in a root
// that nobody owns; otherwise as the test's own user in the test's root.
TEST_F(RegistryTest, PerUserRootHoldsTheCallersOwnMachineHives)
{
    QString system = m_env.systemRoot();
    if (::geteuid() == 0) {
        openPathForOthers(m_env);
        system = m_env.root() + QStringLiteral("/nobody-system");
        ASSERT_TRUE(QDir().mkpath(system));
        ASSERT_EQ(::chown(local(system).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(local(system).constData(), 0700), 0);
        ::setenv("LUMIVEIL_SYSTEM_ROOT", local(system).constData(), 1);
    }
    const bool dropUser = ::geteuid() == 0;
    const uid_t user = dropUser ? kNobody : ::geteuid();
    EXPECT_EQ(RunInChild([dropUser] {
        if (dropUser && !becomeNobody())
            return 10;
        for (HKEY root : { HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER }) {
            CRegKey key;
            if (key.Create(root, QStringLiteral("Software\\Mine")) != ERROR_SUCCESS)
                return 11;
            if (key.SetStringValue(QStringLiteral("Name"), QStringLiteral("mine")) != ERROR_SUCCESS)
                return 12;
        }
        RegistryResetForTesting();
        CRegKey key;
        QString name;
        if (key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Mine"), KEY_READ) != ERROR_SUCCESS
            || key.QueryStringValue(QStringLiteral("Name"), &name) != ERROR_SUCCESS || name != QStringLiteral("mine"))
            return 13;
        return 0;
    }),
        0)
        << "11/12: could not write its own hives, 13: could not read them back";
    for (const char* file : { "/HKLM.db", "/HKLM.key", "/HKCR.db", "/HKCR.key" }) {
        const struct stat st = statOf(system + QLatin1String(file));
        EXPECT_EQ(st.st_uid, user) << file;
        EXPECT_EQ(st.st_mode & 022, 0u) << file;
    }
    const struct stat users = statOf(Detail::UsersFolder(system));
    EXPECT_EQ(users.st_uid, user);
    EXPECT_EQ(users.st_mode & 07777, 0700u) << "the users' folder of a per-user root is private";
}

// The installed root, once it exists in any form, is the root: an untrusted one is refused,
// never passed over for the per-user root the caller could fill in.
TEST_F(RegistryTest, InstalledRootIsChosenWheneverItExists)
{
    const QString installed = m_env.root() + QStringLiteral("/installed");
    const QString dataHome = m_env.root() + QStringLiteral("/data");
    const QString perUser = dataHome + QStringLiteral("/vantorel/system");
    EXPECT_EQ(Detail::ChooseSystemRoot(QString(), installed, dataHome), perUser);
    EXPECT_EQ(Detail::ChooseSystemRoot(m_env.systemRoot(), installed, dataHome), m_env.systemRoot());

    ASSERT_TRUE(QDir().mkpath(installed));
    ASSERT_EQ(::chmod(local(installed).constData(), 0777), 0);
    EXPECT_EQ(Detail::ChooseSystemRoot(QString(), installed, dataHome), installed);
    Detail::TrustedRoot trusted;
    WarningCapture warnings;
    EXPECT_EQ(Detail::TrustSystemRoot(installed, &trusted), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(warnings.text().contains(installed)) << warnings.text().toStdString();

    // A dangling link at the installed root's name still takes the place.
    ASSERT_TRUE(QDir(installed).removeRecursively());
    ASSERT_EQ(::symlink("/nonexistent-lumiveil-root", local(installed).constData()), 0);
    EXPECT_EQ(Detail::ChooseSystemRoot(QString(), installed, dataHome), installed);
    EXPECT_EQ(Detail::TrustSystemRoot(installed, &trusted), ERROR_ACCESS_DENIED);
}
