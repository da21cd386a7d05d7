/*
 * Builds the fake machine for the removal tests and restores the process environment afterwards.
 * The constructor creates every path listed by ProductFiles and OtherFiles under Root. It adds
 * symlinks to Outside where the removal walks, writes a passwd file, points HOME and
 * LUMIVEIL_RUNTIME_ROOTS into the tree, and records the install folder in the registry. The tests
 * check ProductFiles and OtherFiles after a removal, so the lists must match what the constructor
 * makes. Paths under the second home's linked folders are left out of both lists.
 */
#include "FakeInstallTree.h"

#include "setup/ProductLayout.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace SetupTest {

using namespace Platform;

namespace {

// Per home: the product's files (relative to the home).
const char* const kUserProductFiles[] = {
    ".local/share/Vantorel/Lumiveil/Reports/report 1.html",
    ".local/share/Vantorel/Lumiveil/BrowserProfile/Default/Cookies",
    ".local/share/Vantorel/Lumiveil.db3",
    ".local/share/vantorel/system/HKLM.db",
    ".local/state/LumiveilLog/actions.csv",
    ".config/Lumiveil/settings",
    ".cache/Lumiveil/cache.bin",
    ".local/share/applications/lumiveil.desktop",
    ".config/autostart/lumiveil.desktop",
    "Desktop/lumiveil.desktop",
};

// Per home: what is the person's own and stays.
const char* const kUserOtherFiles[] = {
    ".local/share/Vantorel/OtherProduct/data",
    ".local/share/applications/other.desktop",
    ".config/autostart/other.desktop",
    ".config/other/settings",
    "Desktop/notes.txt",
};

} // namespace

// Both variables are saved before the body overwrites them. m_hadRuntimeRoots tells an unset
// variable from one set to empty, since qgetenv returns an empty array in both cases.
FakeInstallTree::FakeInstallTree(const LumiveilTest::TestEnvironment& environment)
    : m_root(environment.root() + QStringLiteral("/machine"))
    , m_savedHome(qgetenv("HOME"))
    , m_savedRuntimeRoots(qgetenv("LUMIVEIL_RUNTIME_ROOTS"))
    , m_hadRuntimeRoots(qEnvironmentVariableIsSet("LUMIVEIL_RUNTIME_ROOTS"))
{
    // root/ becomes HOME for this process, and run/user is the runtime root, which is left empty.
    QDir().mkpath(m_root + QStringLiteral("/root"));
    QDir().mkpath(m_root + QStringLiteral("/run/user"));
    qputenv("HOME", QFile::encodeName(m_root + QStringLiteral("/root")));
    qputenv("LUMIVEIL_RUNTIME_ROOTS", QFile::encodeName(m_root + QStringLiteral("/run/user")));
    // The files come first. The link at the first home's escape path then has its parent folder
    // ready.
    for (const QString& file : ProductFiles())
        MakeFile(m_root + QLatin1Char('/') + file);
    for (const QString& file : OtherFiles())
        MakeFile(m_root + QLatin1Char('/') + file);

    // Links to the outside from everywhere the removal walks.
    MakeLink(Outside(), InstallFolder() + QStringLiteral("/to-outside"));
    // A link to a single outside file inside the install folder. Removing the folder may drop the
    // link, but outside/keep.txt must survive.
    MakeLink(Outside() + QStringLiteral("/keep.txt"), InstallFolder() + QStringLiteral("/lib/keep-link"));
    // The first home gets links inside product folders that are about to be deleted.
    const QString ann = Homes().at(0);
    MakeLink(Outside(), ann + QStringLiteral("/.local/share/Vantorel/Lumiveil/escape"));
    MakeLink(Outside() + QStringLiteral("/inner"), ann + QStringLiteral("/.local/state/LumiveilLog/inner"));
    // Bob's whole maker folder and his autostart folder are links to the outside: the removal
    // must neither follow them nor delete anything behind them.
    const QString bob = Homes().at(1);
    // symlink fails if the path already exists. So ProductFiles and OtherFiles leave out the
    // second home's paths below these two folders. The outside/maker and outside/autostart files
    // appear through the links instead.
    MakeLink(Outside() + QStringLiteral("/maker"), bob + QStringLiteral("/.local/share/Vantorel"));
    MakeLink(Outside() + QStringLiteral("/autostart"), bob + QStringLiteral("/.config/autostart"));
    MakeLink(Outside() + QStringLiteral("/keep.txt"),
        bob + QStringLiteral("/.local/share/applications/lumiveil-setup.desktop"));

    // Only the accounts with uid 1000 and 1001 point at homes in the tree. root's home is a path
    // that is never created, and daemon's is "/".
    QFile passwd(PasswdFile());
    EXPECT_TRUE(passwd.open(QIODevice::WriteOnly));
    passwd.write("root:x:0:0:root:" + QFile::encodeName(m_root) + "/nonexistent-root:/bin/sh\n");
    passwd.write("daemon:x:1:1:daemon:/:/usr/sbin/nologin\n");
    passwd.write("ann:x:1000:1000:Ann:" + QFile::encodeName(Homes().at(0)) + ":/bin/bash\n");
    passwd.write("bob:x:1001:1001:Bob:" + QFile::encodeName(Homes().at(1)) + ":/bin/bash\n");

    CRegKey product;
    // The keys go into the test environment's registry. InstallPath and InstallLocation both name
    // InstallFolder; RemovalTest deletes both to simulate an unknown install folder.
    EXPECT_EQ(product.Create(HKEY_LOCAL_MACHINE, Setup::ProductKeyPath()), ERROR_SUCCESS);
    EXPECT_EQ(product.SetStringValue(QStringLiteral("InstallPath"), InstallFolder()), ERROR_SUCCESS);
    CRegKey uninstall;
    EXPECT_EQ(uninstall.Create(
                  HKEY_LOCAL_MACHINE, Setup::UninstallRootPath() + QLatin1Char('\\') + Setup::UninstallEntryName()),
        ERROR_SUCCESS);
    EXPECT_EQ(uninstall.SetStringValue(QStringLiteral("InstallLocation"), InstallFolder()), ERROR_SUCCESS);
}

// The runtime roots variable is unset again if it was unset at construction, so later tests do not
// see the tree's path.
FakeInstallTree::~FakeInstallTree()
{
    qputenv("HOME", m_savedHome);
    if (m_hadRuntimeRoots)
        qputenv("LUMIVEIL_RUNTIME_ROOTS", m_savedRuntimeRoots);
    else
        qunsetenv("LUMIVEIL_RUNTIME_ROOTS");
}

QStringList FakeInstallTree::ProductFiles() const
{
    QStringList files = {
        QStringLiteral("opt/Lumiveil/LumiveilService"),
        QStringLiteral("opt/Lumiveil/lib/libsomething.so"),
        QStringLiteral("usr/share/applications/lumiveil.desktop"),
        QStringLiteral("usr/share/applications/lumiveil-setup.desktop"),
        QStringLiteral("etc/xdg/autostart/lumiveil.desktop"),
    };
    // The first home gets all ten per-home product files.
    for (const char* file : kUserProductFiles)
        files.append(QStringLiteral("home/ann/") + QLatin1String(file));
    // Bob's maker folder and autostart folder are links (see the constructor).
    for (const char* file : kUserProductFiles) {
        // startsWith is case-sensitive. So the lowercase-named registry folder is kept, and the
        // second home gets 6 of the 10 files: three below the maker folder and one autostart entry
        // are dropped.
        const QString relative = QLatin1String(file);
        if (!relative.startsWith(QStringLiteral(".local/share/Vantorel/"))
            && !relative.startsWith(QStringLiteral(".config/autostart/")))
            files.append(QStringLiteral("home/bob/") + relative);
    }
    return files;
}

QStringList FakeInstallTree::OtherFiles() const
{
    QStringList files = {
        QStringLiteral("outside/keep.txt"),
        QStringLiteral("outside/inner/keep.txt"),
        QStringLiteral("outside/maker/Lumiveil/not-yours.txt"),
        QStringLiteral("outside/maker/Lumiveil.db3"),
        QStringLiteral("outside/autostart/lumiveil.desktop"),
        QStringLiteral("opt/Other/LumiveilQuery"),
        QStringLiteral("usr/share/applications/other.desktop"),
        QStringLiteral("etc/xdg/autostart/other.desktop"),
    };
    // The same two prefixes are left out here. The second home gets 3 of the 5 other files, while
    // the first home gets all 5.
    for (const char* file : kUserOtherFiles) {
        files.append(QStringLiteral("home/ann/") + QLatin1String(file));
        if (!QLatin1String(file).startsWith(QLatin1String(".local/share/Vantorel/"))
            && !QLatin1String(file).startsWith(QLatin1String(".config/autostart/")))
            files.append(QStringLiteral("home/bob/") + QLatin1String(file));
    }
    return files;
}

void FakeInstallTree::AddRecordingProgram(const QString& name, const QString& record) const
{
    const QString path = InstallFolder() + QLatin1Char('/') + name;
    // The script appends "$0 $*", its own path followed by its arguments, as one line per run. The
    // record path is single-quoted so that spaces in it survive.
    MakeFile(path, "#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(record) + "'\n");
    // The owner execute bit is added so the removal can run the script as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

void FakeInstallTree::MakeFile(const QString& path, const QByteArray& content)
{
    // A failed ASSERT here only returns from this helper. The failure is still recorded for the
    // test.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

void FakeInstallTree::MakeLink(const QString& target, const QString& link)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    // Fails if anything already exists at link, which is why the lists avoid paths that are
    // replaced by links.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

bool FakeInstallTree::Exists(const QString& path)
{
    // QFileInfo::exists follows links, so a dangling link reports false. The isSymLink check makes
    // a leftover link still count as existing.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace SetupTest
