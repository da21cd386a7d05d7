/*
 * Tests the product removal against a FakeInstallTree and the test environment's registry. SetUp
 * resets the registry, builds the tree and registers the agent and browser host through their own
 * registration functions, so their class keys exist. It also adds product keys for the current
 * user and the machine. Environment assembles a RemovalEnvironment from the passwd homes, the
 * running user's folders, the system desktop entries, the registry root and this process as the
 * process scope. Each test runs RunRemoval or UnregisterComponents, then checks which files and
 * keys are gone and which remain.
 */
#include "FakeInstallTree.h"

#include "setup/ComponentUnregistration.h"
#include "setup/ProductLayout.h"
#include "setup/Removal.h"

#include "agent/app/AgentModule.h"
#include "browserhost/HostRegistration.h"
#include "platform/messages/CrossProcess.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace Platform;
using SetupTest::FakeInstallTree;

// The class, program-id, type-library and app keys that the two registrations write.
// ExpectClassesGone requires all seven to be gone.
const QString kAgentClass = QStringLiteral("CLSID\\{40EE5CD2-A490-41CE-A3FE-CA3A96830083}");
const QString kAgentProgId = QStringLiteral("VTRSocialPrivacy.SocialPrivacyApp");
const QString kAgentTypeLib = QStringLiteral("TypeLib\\{DF9E23DB-4C5A-4CE8-94D4-1BE4D2003177}");
const QString kAgentAppId = QStringLiteral("AppID\\{519F2912-0C82-4DC6-8358-3DB0DE1C4FF8}");
const QString kHostClass = QStringLiteral("CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
const QString kHostProgId = QStringLiteral("VTRSocialPrivacyQuery.BrowserHost");
// The message name that the peer tray window listens for and that the removal sends.
const QString kRemoveTrayIcon = QStringLiteral("F757128AF4318B487EAEA09920393A6B");
const QString kHostAppId = QStringLiteral("AppID\\{F4C32DC8-3675-4435-B302-94E85FA4D870}");

bool KeyExists(HKEY root, const QString& path)
{
    CRegKey key;
    return key.Open(root, path, KEY_READ) == ERROR_SUCCESS;
}

// The key gets a value, so the removal has to delete keys that have content.
void CreateKey(HKEY root, const QString& path)
{
    CRegKey key;
    ASSERT_EQ(key.Create(root, path), ERROR_SUCCESS) << path.toStdString();
    ASSERT_EQ(key.SetStringValue(QStringLiteral("Test"), QStringLiteral("x")), ERROR_SUCCESS);
}

QString ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class RemovalTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first drops keys left by earlier tests before the tree writes its install
        // keys.
        RegistryResetForTesting();
        m_tree = std::make_unique<FakeInstallTree>(m_environment);
        // The components registered as their own registrations write them.
        ASSERT_TRUE(Platform::Com::SUCCEEDED(
            CFacebookModule::RegisterServer(m_tree->InstallFolder() + QStringLiteral("/Lumiveil.so"))));
        ASSERT_TRUE(Platform::Com::SUCCEEDED(
            BrowserHost::RegisterHost(m_tree->InstallFolder() + QStringLiteral("/LumiveilQuery"))));
        CreateKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil\\Profiles"));
        CreateKey(HKEY_CURRENT_USER, QStringLiteral("Software\\AppDataLow\\Software\\Vantorel\\Lumiveil"));
        // A machine key with a subkey below the maker's key. RemovesEverything expects its parent
        // to be gone.
        CreateKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Facebook\\Sub"));
    }
    void TearDown() override { RegistryResetForTesting(); }

    Setup::RemovalEnvironment Environment() const
    {
        Setup::RemovalEnvironment environment;
        // One entry per home in the tree's passwd file, plus the running user's own folders taken
        // from the environment.
        for (const QString& home : Setup::HomesFromPasswd(ReadPasswd()))
            environment.users.append(Setup::UserFolders::BelowHome(home));
        environment.users.append(Setup::UserFolders::FromEnvironment());
        environment.systemDesktopEntries = {
            { m_tree->SystemData(), QStringLiteral("applications/lumiveil.desktop") },
            { m_tree->SystemData(), QStringLiteral("applications/lumiveil-setup.desktop") },
            { m_tree->SystemConfig(), QStringLiteral("autostart/lumiveil.desktop") },
        };
        environment.registryRoot = m_environment.systemRoot();
        // The scope is limited to descendants of this test process, so the removal ends none of
        // the machine's other processes.
        environment.processScope.ancestor = ::getpid();
        return environment;
    }

    QByteArray ReadPasswd() const
    {
        QFile file(m_tree->PasswdFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void ExpectOthersUntouched() const
    {
        // QFile::exists follows links. A file reached only through one of the second home's links
        // is still found at its real path under outside.
        for (const QString& file : m_tree->OtherFiles())
            EXPECT_TRUE(QFile::exists(m_tree->Root() + QLatin1Char('/') + file)) << "lost " << file.toStdString();
    }

    void ExpectProductFilesGone() const
    {
        // FakeInstallTree::Exists is used so that a leftover dangling link also counts as left
        // behind.
        for (const QString& file : m_tree->ProductFiles())
            EXPECT_FALSE(FakeInstallTree::Exists(m_tree->Root() + QLatin1Char('/') + file))
                << "left " << file.toStdString();
    }

    void ExpectClassesGone() const
    {
        for (const QString& key :
            { kAgentClass, kAgentProgId, kAgentTypeLib, kAgentAppId, kHostClass, kHostProgId, kHostAppId })
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key.toStdString();
    }

    LumiveilTest::TestEnvironment m_environment;
    std::unique_ptr<FakeInstallTree> m_tree;
};

TEST_F(RemovalTest, RemovesEverythingOfTheProductAndNothingElse)
{
    // The running user's own files, below the test environment's XDG folders.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A product file of the running user below XDG_DATA_HOME. The whole maker folder there must
    // go.
    FakeInstallTree::MakeFile(data + QStringLiteral("/Vantorel/Lumiveil/Reports/r.html"));
    ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kAgentClass));
    // Per-user hives are folders under the system root's users folder. At least one must exist
    // before the removal.
    const QString userHives = m_environment.systemRoot() + QStringLiteral("/users");
    ASSERT_FALSE(QDir(userHives).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    EXPECT_EQ(Setup::RunRemoval(Environment()), Setup::kRemovalSucceeded);

    ExpectProductFilesGone();
    ExpectOthersUntouched();
    EXPECT_FALSE(QFileInfo::exists(m_tree->InstallFolder()));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Vantorel")));
    // Ann's maker folder keeps another product; her emptied registry folder goes.
    EXPECT_TRUE(QFileInfo::exists(m_tree->Homes().at(0) + QStringLiteral("/.local/share/Vantorel")));
    // The lowercase folder held only the registry file and goes once it is empty. The uppercase
    // one stays because another product's data remains in it.
    EXPECT_FALSE(QFileInfo::exists(m_tree->Homes().at(0) + QStringLiteral("/.local/share/vantorel")));
    // Bob's links stay where they are: they are his, not the product's.
    EXPECT_TRUE(QFileInfo(m_tree->Homes().at(1) + QStringLiteral("/.local/share/Vantorel")).isSymLink());

    ExpectClassesGone();
    // After the registry is reset, the users' hive folder must hold no folders at all.
    RegistryResetForTesting();
    EXPECT_TRUE(QDir(userHives).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, Setup::UninstallRootPath() + QLatin1Char('\\') + Setup::UninstallEntryName()));
    // The machine key made in SetUp goes, together with its subkey.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Facebook")));
    // The product key itself stays, as it always has.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Setup::ProductKeyPath()));
}

TEST_F(RemovalTest, RunningAgentsAreAskedToRemoveTheirIcon)
{
    // An agent's tray window in another process; it answers 10 x (messages received so far).
    QProcess agent;
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The peer answers the message with ten times the number of messages it has received, and
    // prints "ready" once listening.
    agent.start(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/lumiveil_window_peer"),
        { QStringLiteral("LumiveilTray"), kRemoveTrayIcon });
    ASSERT_TRUE(agent.waitForReadyRead(10000));
    ASSERT_EQ(agent.readLine().trimmed(), "ready");

    EXPECT_EQ(Setup::RunRemoval(Environment()), Setup::kRemovalSucceeded);

    QList<LRESULT> answers;
    // The test's broadcast is the peer's second message, so the answer 20 shows that exactly one
    // message came before it, the removal's. The result 1 is the number of windows reached.
    EXPECT_EQ(BroadcastToClass(QStringLiteral("LumiveilTray"), kRemoveTrayIcon, 0, 0, 5000, &answers), 1);
    EXPECT_EQ(answers, QList<LRESULT> { 20 }) << "the removal's message was the first";
    agent.closeWriteChannel();
    agent.waitForFinished();
}

TEST_F(RemovalTest, ComponentsThatRunUnregisterThemselves)
{
    const QString record = m_environment.root() + QStringLiteral("/unregistered.txt");
    // Both names become recording scripts. The fake agent library writes DllUnregisterServer to
    // the same file through the marker variable.
    m_tree->AddRecordingProgram(QStringLiteral("LumiveilQuery"), record);
    m_tree->AddRecordingProgram(QStringLiteral("LumiveilService"), record);
    const QString library = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/setup_fake_agent.so");
    ASSERT_TRUE(QFile::copy(library, m_tree->InstallFolder() + QStringLiteral("/Lumiveil.so")));
    qputenv("LUMIVEIL_TEST_UNREGISTER_MARKER", QFile::encodeName(record));

    const Setup::UnregistrationReport report = Setup::UnregisterComponents(m_tree->InstallFolder());
    // Unset straight away so that no later test leaves a record.
    qunsetenv("LUMIVEIL_TEST_UNREGISTER_MARKER");

    EXPECT_EQ(report.browserHost, Setup::UnregisteredBy::Component);
    EXPECT_EQ(report.service, Setup::UnregisteredBy::Component);
    EXPECT_EQ(report.agent, Setup::UnregisteredBy::Component);
    const QString folder = m_tree->InstallFolder();
    // The expected order is browser host, then service, then agent library. Each script is called
    // with /unregserver.
    EXPECT_EQ(ReadFile(record).toStdString(),
        (folder + QStringLiteral("/LumiveilQuery /unregserver\n") + folder
            + QStringLiteral("/LumiveilService /unregserver\nDllUnregisterServer\n"))
            .toStdString());
}

TEST_F(RemovalTest, ComponentsThatCannotRunAreRemovedDirectly)
{
    // The install folder holds no programs: every entry goes through the registration calls.
    const Setup::UnregistrationReport report = Setup::UnregisterComponents(m_tree->InstallFolder());
    // With nothing to run, the browser host and agent entries are deleted by the setup itself.
    EXPECT_EQ(report.browserHost, Setup::UnregisteredBy::Directly);
    EXPECT_EQ(report.agent, Setup::UnregisteredBy::Directly);
    ExpectClassesGone();
}

TEST_F(RemovalTest, WithoutAnInstallFolderTheRestIsStillRemoved)
{
    {
        CRegKey product;
        ASSERT_EQ(product.Open(HKEY_LOCAL_MACHINE, Setup::ProductKeyPath()), ERROR_SUCCESS);
        // The results are not checked. The block closes both keys before RunRemoval opens them.
        product.DeleteValue(QStringLiteral("InstallPath"));
        CRegKey uninstall;
        ASSERT_EQ(uninstall.Open(
                      HKEY_LOCAL_MACHINE, Setup::UninstallRootPath() + QLatin1Char('\\') + Setup::UninstallEntryName()),
            ERROR_SUCCESS);
        uninstall.DeleteValue(QStringLiteral("InstallLocation"));
    }
    EXPECT_EQ(Setup::RunRemoval(Environment()), Setup::kRemovalSucceeded);

    // Nothing in or of the install folder was touched...
    EXPECT_TRUE(QFile::exists(m_tree->InstallFolder() + QStringLiteral("/LumiveilService")));
    // Without a known install folder the components are not unregistered, so their class key
    // remains.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kAgentClass));
    // ...but the users' files and keys and the uninstall entry are gone.
    EXPECT_FALSE(QFileInfo::exists(m_tree->Homes().at(0) + QStringLiteral("/.local/share/Vantorel/Lumiveil")));
    EXPECT_FALSE(QFileInfo::exists(m_tree->Root() + QStringLiteral("/usr/share/applications/lumiveil.desktop")));
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, Setup::UninstallRootPath() + QLatin1Char('\\') + Setup::UninstallEntryName()));
    ExpectOthersUntouched();
}

TEST_F(RemovalTest, OnlyAFolderNamedAfterTheProductIsDeleted)
{
    // Only a path whose last part equals the product name, ignoring case, is accepted. A trailing
    // slash, a subfolder, a suffix or an empty text are refused.
    struct Case {
        const char* folder;
        bool deleted;
    } const cases[] = {
        { "/opt/Lumiveil", true },
        { "/opt/LUMIVEIL", true },
        { "Lumiveil", true },
        { "/opt/Lumiveil/", false },
        { "/opt/Vantorel", false },
        { "/opt/Lumiveil/bin", false },
        { "/opt/Lumiveil Old", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Setup::IsProductFolder(QString::fromUtf8(c.folder)), c.deleted) << c.folder;
}

TEST_F(RemovalTest, AFreelyChosenInstallFolderStaysButItsComponentsAreUnregistered)
{
    // opt/Other already holds LumiveilQuery as someone else's plain file from OtherFiles. The
    // folder must stay because it is not named after the product.
    const QString chosen = m_tree->Root() + QStringLiteral("/opt/Other");
    {
        CRegKey product;
        ASSERT_EQ(product.Open(HKEY_LOCAL_MACHINE, Setup::ProductKeyPath()), ERROR_SUCCESS);
        ASSERT_EQ(product.SetStringValue(QStringLiteral("InstallPath"), chosen), ERROR_SUCCESS);
    }
    const QString record = m_environment.root() + QStringLiteral("/unregistered.txt");
    FakeInstallTree::MakeFile(
        chosen + QStringLiteral("/LumiveilService"), "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(record) + "'\n");
    QFile::setPermissions(chosen + QStringLiteral("/LumiveilService"), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_EQ(Setup::RunRemoval(Environment()), Setup::kRemovalSucceeded);

    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral("/LumiveilQuery")));
    // Only the service script ran, and the classes were still removed. The other file there stays
    // because the folder is kept.
    EXPECT_EQ(ReadFile(record), QStringLiteral("/unregserver\n"));
    ExpectClassesGone();
}

TEST_F(RemovalTest, AProductKeyThatCannotBeOpenedStopsEverything)
{
    // A registry root that anyone may write is refused: no hive opens.
    const QString untrusted = m_environment.root() + QStringLiteral("/untrusted");
    ASSERT_TRUE(QDir().mkpath(untrusted));
    // Every permission bit is set, first through Qt and then with chmod 0777. This makes the root
    // writable by anyone.
    QFile::setPermissions(untrusted, QFileDevice::Permissions(0x7777));
    ::chmod(QFile::encodeName(untrusted).constData(), 0777);
    const QByteArray saved = qgetenv("LUMIVEIL_SYSTEM_ROOT");
    // After the root is repointed, the registry must be reset before it uses the new root.
    qputenv("LUMIVEIL_SYSTEM_ROOT", QFile::encodeName(untrusted));
    RegistryResetForTesting();

    // The removal stops with kProductKeyFailed. The old root is then restored for TearDown.
    EXPECT_EQ(Setup::RunRemoval(Environment()), Setup::kProductKeyFailed);

    qputenv("LUMIVEIL_SYSTEM_ROOT", saved);
    RegistryResetForTesting();
    // Every product file is still present, so the removal stopped before touching any file.
    for (const QString& file : m_tree->ProductFiles())
        EXPECT_TRUE(FakeInstallTree::Exists(m_tree->Root() + QLatin1Char('/') + file)) << file.toStdString();
}

} // namespace
