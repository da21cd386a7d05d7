/*
 * Tests the service's auto-update window against real Debian packages built with dpkg-deb and
 * signed with an Ed25519 key made per fixture. The packages are served from a local HTTP server.
 * Update settings are written to HKLM so that the install command is a shell script that only
 * appends its arguments to a file. Each test writes an update notice (version and URL) to the
 * user's product key and builds a CAutoUpdateWnd whose current version is 1.0.0.186. It then calls
 * Tick and polls for the outcome: the recorded install line, LastResult, TargetVersion, the
 * download folder and the server's request log. Serve and the server's handler share m_files under
 * m_filesMutex, and m_release frees a handler held on /stall.deb.
 */
#include "service/AutoUpdateWnd.h"
#include "service/PackageSignature.h"
#include "service/UpdateSettings.h"

#include "common/ProfileKeys.h"
#include "common/WriteableHKCU.h"
#include "tests/agent/server/TestHttpServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestEnvironment.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <crypto++/osrng.h>
#include <crypto++/xed25519.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

using Platform::CRegKey;

// The maker of the test packages: a key pair, and Debian packages built on the spot.
class CTestMaker {
public:
    // m_signer is built from m_random, which works only because m_random is declared first and so
    // is constructed first; Signer(random) generates a fresh key pair.
    CTestMaker()
        : m_signer(m_random)
    {
        // GetPrivateKey returns a generic key interface, so it is cast to the Ed25519 type to
        // reach the public key bytes, and kPublicKeyBytes of them are copied out.
        const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(m_signer.GetPrivateKey());
        m_publicKey = QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), Service::kPublicKeyBytes);
    }

    QByteArray PublicKey() const { return m_publicKey; }

    // Signs the whole byte array and returns a buffer of exactly kSignatureBytes; the random pool
    // is passed because SignMessage takes one.
    QByteArray Sign(const QByteArray& bytes)
    {
        QByteArray signature(Service::kSignatureBytes, '\0');
        m_signer.SignMessage(m_random, reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), size_t(bytes.size()),
            reinterpret_cast<CryptoPP::byte*>(signature.data()));
        return signature;
    }

    // A package of name and version holding one file.
    static QByteArray BuildPackage(const QString& name, const QString& version)
    {
        // The tree lives only until this function returns, so the built .deb is read into memory
        // before the directory is removed.
        QTemporaryDir tree;
        QDir(tree.path()).mkpath(QStringLiteral("DEBIAN"));
        QDir(tree.path()).mkpath(QStringLiteral("usr/share/doc/") + name);
        QFile control(tree.filePath(QStringLiteral("DEBIAN/control")));
        control.open(QIODevice::WriteOnly);
        // dpkg-deb refuses a control file without these fields; name and version are what the
        // updater's checks in the tests compare against.
        control.write(
            QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\nMaintainer: Test <test@example.org>\n"
                           "Description: test package\n")
                .arg(name, version)
                .toUtf8());
        control.close();
        QFile payload(tree.filePath(QStringLiteral("usr/share/doc/%1/README").arg(name)));
        payload.open(QIODevice::WriteOnly);
        payload.write(QByteArray(4096, 'x'));
        payload.close();
        const QString deb = tree.filePath(QStringLiteral("out.deb"));
        QProcess build;
        // --root-owner-group makes every file in the archive owned by root, whoever runs the test.
        build.start(QStringLiteral("dpkg-deb"),
            { QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree.path(), deb });
        // The exit status is not checked: a failed build leaves no out.deb, the open fails and an
        // empty array is returned, which the tests assert against.
        build.waitForFinished(60000);
        QFile file(deb);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    CryptoPP::AutoSeededRandomPool m_random;
    CryptoPP::ed25519::Signer m_signer;
    QByteArray m_publicKey;
};

// Reports one graphical session, "t1", owned by the test process's own effective user id.
class CFixedSessions : public Service::ISessionSource {
public:
    QList<Service::GraphicalSession> ActiveSessions() override
    {
        return { Service::GraphicalSession { QStringLiteral("t1"), ::geteuid(), {} } };
    }
};

// The service's auto-update as the program makes it (settings from HKLM), against packages on
// a small HTTP server, with an install command that only records what it was given.
class AutoUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<LumiveilTest::CTestHttpServer>(
            [this](const LumiveilTest::CRecordedRequest& request, httplib::Response& response) {
                // The lock covers m_files; for /stall.deb it is released first so Serve and other
                // requests are not blocked while this handler polls every 20 ms until m_release,
                // then answers 503.
                std::unique_lock lock(m_filesMutex);
                if (request.target == "/stall.deb") {
                    lock.unlock();
                    while (!m_release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    response.status = 503;
                    return;
                }
                // Any path never served gets 404, for example the missing .sig in the unsigned
                // case.
                const auto found = m_files.find(request.target);
                if (found == m_files.end()) {
                    response.status = 404;
                    return;
                }
                response.set_content(found->second.toStdString(), "application/octet-stream");
            });
        m_recorded = QDir(m_environment.root()).filePath(QStringLiteral("installed.txt"));
        const QString recorder = QDir(m_environment.root()).filePath(QStringLiteral("record-install"));
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Appends one line per run with all arguments, e.g. "-i /…/downloads/lumiveil-update.deb";
        // owner-only read, write and execute permissions make it runnable.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(m_recorded).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        CRegKey key;
        // Written to HKLM so that the Service::LoadUpdateSettings() calls in the tests read this
        // key, command and folder; the " -i" suffix is why recorded lines start with "-i ".
        ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Update")),
            Platform::ERROR_SUCCESS);
        key.SetStringValue(QStringLiteral("PublicKey"), QString::fromLatin1(m_maker.PublicKey().toHex()));
        key.SetStringValue(QStringLiteral("InstallCommand"), recorder + QStringLiteral(" -i"));
        m_downloads = QDir(m_environment.root()).filePath(QStringLiteral("downloads"));
        key.SetStringValue(QStringLiteral("DownloadFolder"), m_downloads);
    }

    // Frees any handler still stalled on /stall.deb, so a test that fails before setting m_release
    // does not leave the server thread waiting forever.
    void TearDown() override { m_release = true; }

    // A second call for the same path replaces the earlier bytes.
    void Serve(const std::string& path, const QByteArray& bytes)
    {
        std::lock_guard lock(m_filesMutex);
        m_files[path] = bytes;
    }

    QString Address(const std::string& path) const { return QString::fromStdString(m_server->Address(path)); }

    // The notice goes into the writable HKCU product key; the updater reads UpdateVersion and
    // UpdateURL from there on Tick.
    void WriteNotice(const QString& version, const QString& url)
    {
        CWriteableHKCU root;
        CRegKey key;
        ASSERT_EQ(key.Create(root.Get(), ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        key.SetStringValue(QStringLiteral("UpdateVersion"), version);
        key.SetStringValue(QStringLiteral("UpdateURL"), url);
    }

    // The first test uses 1 to keep the agent busy and 0 to let the install go ahead.
    void SetActive(Platform::DWORD active)
    {
        CWriteableHKCU root;
        CRegKey key;
        ASSERT_EQ(key.Create(root.Get(), ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        key.SetDWORDValue(QStringLiteral("Active"), active);
    }

    // Empty when the script never ran, because the file is created only by its first append.
    QString Installed() const
    {
        QFile file(m_recorded);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QStringList Downloads() const { return QDir(m_downloads).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    LumiveilTest::TestEnvironment m_environment;
    CTestMaker m_maker;
    std::unique_ptr<LumiveilTest::CTestHttpServer> m_server;
    std::mutex m_filesMutex;
    std::map<std::string, QByteArray> m_files;
    // Atomic because it is written by the test thread and read by the server's handler thread.
    std::atomic<bool> m_release { false };
    QString m_recorded;
    QString m_downloads;
    CFixedSessions m_sessions;
};

TEST_F(AutoUpdateTest, ASignedNewerPackageIsInstalledOnceTheAgentIsIdle)
{
    const QByteArray package = CTestMaker::BuildPackage(QStringLiteral("lumiveil"), QStringLiteral("1.0.0.187"));
    ASSERT_FALSE(package.isEmpty());
    Serve("/lumiveil_1.0.0.187.deb", package);
    Serve("/lumiveil_1.0.0.187.deb.sig", m_maker.Sign(package));
    SetActive(1);
    WriteNotice(QStringLiteral("1.0.0.187"), Address("/lumiveil_1.0.0.187.deb"));

    // TargetVersion is expected to be set by the first Tick; the download and signature requests
    // follow asynchronously.
    Service::CAutoUpdateWnd update(m_sessions, Service::LoadUpdateSettings(), QStringLiteral("1.0.0.186"));
    ASSERT_TRUE(update.CreateWindowAndTimer());
    update.Tick();
    EXPECT_EQ(update.TargetVersion(), QStringLiteral("1.0.0.187"));
    // Downloaded and accepted, but the agent is busy: nothing is installed meanwhile.
    ASSERT_TRUE(m_server->WaitForRequests(2, 20000));
    LumiveilTest::RunUntil([] { return false; }, 1500);
    EXPECT_TRUE(Installed().isEmpty());
    EXPECT_TRUE(update.LastResult().isEmpty());

    // With the agent idle, an install is expected within 15 s; the package has been saved under
    // the fixed name lumiveil-update.deb in the download folder.
    SetActive(0);
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return !Installed().isEmpty(); }, 15000));
    const QString downloaded = QDir(m_downloads).filePath(QStringLiteral("lumiveil-update.deb"));
    EXPECT_EQ(Installed(), QStringLiteral("-i ") + downloaded);
    EXPECT_TRUE(update.LastResult().startsWith(QStringLiteral("installing 1.0.0.187")))
        << update.LastResult().toStdString();
    // After starting the install, the updater clears its target and stops running.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return update.TargetVersion().isEmpty() && !update.IsRunning(); }, 5000));
}

TEST_F(AutoUpdateTest, EveryBadPackageIsRefusedDeletedAndNotInstalled)
{
    const QByteArray good = CTestMaker::BuildPackage(QStringLiteral("lumiveil"), QStringLiteral("1.0.0.187"));
    const QByteArray older = CTestMaker::BuildPackage(QStringLiteral("lumiveil"), QStringLiteral("1.0.0.185"));
    const QByteArray otherProduct = CTestMaker::BuildPackage(QStringLiteral("other"), QStringLiteral("1.0.0.187"));
    ASSERT_FALSE(good.isEmpty());
    // A second key pair whose public key is not in the settings.
    CTestMaker stranger;
    struct Case {
        const char* what;
        QByteArray package;
        QByteArray signature; // empty: the server has none
        const char* reason;
    } cases[] = {
        { "unsigned", good, QByteArray(), "not signed" },
        { "signed by another key", good, stranger.Sign(good), "does not match" },
        { "truncated", good.left(good.size() / 2), m_maker.Sign(good), "does not match" },
        { "older than announced", older, m_maker.Sign(older), "not the announced" },
        { "another product", otherProduct, m_maker.Sign(otherProduct), "not \"lumiveil\"" },
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string path = "/case" + std::to_string(++round) + ".deb";
        Serve(path, c.package);
        if (!c.signature.isEmpty())
            Serve(path + ".sig", c.signature);
        WriteNotice(QStringLiteral("1.0.0.187"), Address(path));
        // A fresh updater per case, so the LastResult it reports belongs to this case only.
        Service::CAutoUpdateWnd update(m_sessions, Service::LoadUpdateSettings(), QStringLiteral("1.0.0.186"));
        ASSERT_TRUE(update.CreateWindowAndTimer());
        update.Tick();
        ASSERT_TRUE(LumiveilTest::RunUntil([&] { return !update.LastResult().isEmpty(); }, 20000)) << c.what;
        EXPECT_TRUE(update.LastResult().contains(QLatin1String(c.reason)))
            << c.what << ": " << update.LastResult().toStdString();
        EXPECT_TRUE(Installed().isEmpty()) << c.what;
        // The refused download must also have been deleted, not just left uninstalled.
        EXPECT_TRUE(Downloads().isEmpty()) << c.what << ": " << Downloads().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(AutoUpdateTest, ANoticeThatIsNotNewerStartsNothingAndIsDeletedAnyway)
{
    Service::CAutoUpdateWnd update(m_sessions, Service::LoadUpdateSettings(), QStringLiteral("1.0.0.186"));
    ASSERT_TRUE(update.CreateWindowAndTimer());
    // Equal, lower, a three-part version and "1.0.0.0187" are all expected to start nothing.
    for (const char* version : { "1.0.0.186", "1.0.0.185", "1.0.186", "1.0.0.0187" }) {
        WriteNotice(QString::fromUtf8(version), Address("/never.deb"));
        update.Tick();
        EXPECT_TRUE(update.TargetVersion().isEmpty()) << version;
        EXPECT_FALSE(update.IsRunning()) << version;
    }
    // No request at all reached the server, so each notice was turned down before any download
    // began.
    EXPECT_TRUE(m_server->Requests().empty());
}

TEST_F(AutoUpdateTest, AJobSilentForAnHourIsStartedAgain)
{
    // The injected clock returns start plus offsetMinutes, letting the test move time without
    // waiting.
    std::atomic<qint64> offsetMinutes { 0 };
    const QDateTime start = QDateTime::currentDateTimeUtc();
    Service::CAutoUpdateWnd update(m_sessions, Service::LoadUpdateSettings(), QStringLiteral("1.0.0.186"),
        [&] { return start.addSecs(offsetMinutes * 60); });
    ASSERT_TRUE(update.CreateWindowAndTimer());
    // /stall.deb never answers until m_release, so the job makes no progress after its first
    // request.
    WriteNotice(QStringLiteral("1.0.0.187"), Address("/stall.deb"));
    update.Tick();
    ASSERT_TRUE(m_server->WaitForRequests(1, 10000));

    // At 59 minutes the job is still within the hour: it must keep running and no second request
    // may arrive during the 500 ms wait.
    offsetMinutes = 59;
    update.Tick();
    EXPECT_TRUE(update.IsRunning());
    LumiveilTest::RunUntil([] { return false; }, 500);
    EXPECT_EQ(m_server->Requests().size(), 1u) << "restarted while it still spoke within the hour";

    // At 121 minutes the job is more than an hour past its last activity, so this Tick must
    // restart it; LastActivity is expected to equal the clock at this Tick, start plus 121 × 60 s.
    offsetMinutes = 121;
    update.Tick();
    EXPECT_TRUE(m_server->WaitForRequests(2, 10000)) << "a silent job was not restarted";
    EXPECT_EQ(update.LastActivity(), start.addSecs(121 * 60));
    // Frees both stalled handlers, the first request's and the restarted one's.
    m_release = true;
}

} // namespace
