/*
 * Runs the built setup program as a child process against the made-up machine that FakeInstallTree
 * lays out. It then checks what the program leaves behind: files, processes, registry values and
 * its exit code. The fixture resets the registry around building the tree and after each test.
 * Environment() points the child at the tree's account list and XDG folders, with every display
 * variable removed. A separate test checks the command that PackageRemovalCommand builds for root
 * and for other users.
 */
#include "FakeInstallTree.h"

#include "setup/PackageRemoval.h"
#include "setup/ProductLayout.h"
#include "setup/SetupTexts.h"

#include "common/VersionInfo.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Platform;
using SetupTest::FakeInstallTree;

// The built program, run as a package's removal script runs it: "LumiveilSetup noui", here
// against the made-up machine through the environment (registry root, account list, XDG
// folders, process scope), with no display at all.
class SetupProgramTest : public testing::Test {
protected:
    // Resets both before and after the tree is built, so each test starts from a reset registry
    // whatever building the tree touched.
    void SetUp() override
    {
        RegistryResetForTesting();
        m_tree = std::make_unique<FakeInstallTree>(m_environment);
        RegistryResetForTesting();
    }
    void TearDown() override { RegistryResetForTesting(); }

    static QString Program() { return LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilSetup"); }

    // Starts from this process's environment, so a variable set with qputenv before Run, as in the
    // product key test, reaches the child.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these three variables removed the child has no display to open a window on, so noui
        // must carry the whole run.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("LUMIVEIL_PASSWD_FILE"), m_tree->PasswdFile());
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_tree->SystemData());
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_tree->SystemConfig());
        // This test's own pid is passed as the process ancestor, the process scope named in the
        // class comment.
        environment.insert(QStringLiteral("LUMIVEIL_SETUP_PROCESS_ANCESTOR"), QString::number(::getpid()));
        return environment;
    }

    // Returns the child's exit code. It returns -1 instead when the child runs past 60 seconds or
    // ends abnormally. The child's output goes straight to the test log.
    int Run(const QString& program, const QStringList& arguments)
    {
        QProcess setup;
        setup.setProcessEnvironment(Environment());
        setup.setProcessChannelMode(QProcess::ForwardedChannels);
        setup.start(program, arguments);
        if (!setup.waitForFinished(60000) || setup.exitStatus() != QProcess::NormalExit)
            return -1;
        return setup.exitCode();
    }

    LumiveilTest::TestEnvironment m_environment;
    std::unique_ptr<FakeInstallTree> m_tree;
};

TEST_F(SetupProgramTest, NoUiRemovesTheProductWithoutAWindow)
{
    // A product process still running from the install folder.
    const QString serviceCopy = m_tree->InstallFolder() + QStringLiteral("/LumiveilService");
    QFile::remove(serviceCopy);
    // A copy of /bin/sleep named LumiveilService runs from the install folder for 60 seconds. The
    // removal has to end it, which waitForFinished checks within 5 seconds.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), serviceCopy));
    QProcess service;
    service.start(serviceCopy, { QStringLiteral("60") });
    ASSERT_TRUE(service.waitForStarted());

    EXPECT_EQ(Run(Program(), { QStringLiteral("noui"), QStringLiteral("homepage=http://home.example/") }), 0);

    EXPECT_TRUE(service.waitForFinished(5000));
    EXPECT_FALSE(QFileInfo::exists(m_tree->InstallFolder()));
    // Every product file must be gone, while every other file of the tree must still be there.
    for (const QString& file : m_tree->ProductFiles())
        EXPECT_FALSE(FakeInstallTree::Exists(m_tree->Root() + QLatin1Char('/') + file)) << file.toStdString();
    for (const QString& file : m_tree->OtherFiles())
        EXPECT_TRUE(QFile::exists(m_tree->Root() + QLatin1Char('/') + file)) << file.toStdString();

    // The home page given on the command line must be in the maker key after the removal, while
    // the product's uninstall entry must no longer open.
    RegistryResetForTesting();
    CRegKey maker;
    ASSERT_EQ(maker.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel"), KEY_READ), ERROR_SUCCESS);
    QString home;
    EXPECT_EQ(maker.QueryStringValue(QStringLiteral("SafeSearchHomePage"), &home), ERROR_SUCCESS);
    EXPECT_EQ(home, QStringLiteral("http://home.example/"));
    CRegKey uninstall;
    EXPECT_NE(uninstall.Open(HKEY_LOCAL_MACHINE,
                  Setup::UninstallRootPath() + QLatin1Char('\\') + Setup::UninstallEntryName(), KEY_READ),
        ERROR_SUCCESS);
}

TEST_F(SetupProgramTest, TheProductKeyFailingGivesCodeOne)
{
    // A folder with mode 0777, writable by anyone, becomes LUMIVEIL_SYSTEM_ROOT for the child's
    // run only, and the variable is restored right after. With it the program exits with 1 and the
    // install folder stays.
    const QString untrusted = m_environment.root() + QStringLiteral("/untrusted");
    ASSERT_TRUE(QDir().mkpath(untrusted));
    ::chmod(QFile::encodeName(untrusted).constData(), 0777);
    const QByteArray saved = qgetenv("LUMIVEIL_SYSTEM_ROOT");
    qputenv("LUMIVEIL_SYSTEM_ROOT", QFile::encodeName(untrusted));
    const int code = Run(Program(), { QStringLiteral("/noui") });
    qputenv("LUMIVEIL_SYSTEM_ROOT", saved);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(QFileInfo::exists(m_tree->InstallFolder()));
}

TEST_F(SetupProgramTest, ItNeverEndsItselfUnderAProductName)
{
    // The setup program's file named like the host program (whose processes the removal
    // ends), run from the install folder it deletes.
    const QString copy = m_tree->InstallFolder() + QStringLiteral("/Lumiveil");
    // The copy named Lumiveil is the setup program itself, running from the folder it deletes.
    // Exit code 0 with the folder gone shows it finished the removal rather than being ended with
    // the host program's processes.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(Program(), copy));
    EXPECT_EQ(Run(copy, { QStringLiteral("noui") }), 0);
    EXPECT_FALSE(QFileInfo::exists(m_tree->InstallFolder()));
}

TEST_F(SetupProgramTest, CarriesItsVersionNote)
{
    // Reads the version strings and file version built into the setup binary.
    CVersionInfoEx info;
    ASSERT_TRUE(info.Load(Program()));
    EXPECT_EQ(info.GetString(QStringLiteral("InternalName")), QStringLiteral("LumiveilSetup"));
    EXPECT_EQ(info.GetString(QStringLiteral("ProductName")), QStringLiteral("Lumiveil"));
    CFileVersion version;
    ASSERT_TRUE(info.GetFileVersion(&version));
    EXPECT_EQ(version.ToString(), QStringLiteral("1.0.0.186"));
}

} // namespace

namespace {

TEST(PackageRemoval, RootPurgesDirectlyAnyoneElseThroughPkexec)
{
    // Root runs dpkg --purge directly; any other user goes through pkexec, with the same dpkg
    // command after it.
    EXPECT_EQ(Setup::PackageRemovalCommand(true),
        (QStringList { QStringLiteral("/usr/bin/dpkg"), QStringLiteral("--purge"), QStringLiteral("lumiveil") }));
    EXPECT_EQ(Setup::PackageRemovalCommand(false),
        (QStringList { QStringLiteral("/usr/bin/pkexec"), QStringLiteral("/usr/bin/dpkg"), QStringLiteral("--purge"),
            QStringLiteral("lumiveil") }));
    // The package removal failure code must map to a text that can be shown.
    EXPECT_FALSE(Setup::RemovalErrorText(Setup::kPackageRemovalFailed).isEmpty());
}

} // namespace
