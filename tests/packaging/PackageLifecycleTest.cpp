// The Debian package on this machine, as root: built from this build with cpack, checked with
// lintian, installed with dpkg (its scripts run without systemd), the service run in the
// foreground with a session made for the test under Xvfb (it starts the desktop program there
// as the session's user and starts it again when it is killed), an update to a signed newer
// package served by the sandbox and installed by the service, and the removal,
// which leaves no file, hive entry or process of the product.
//
// Skips unless it runs as root with dpkg, cpack, lintian and Xvfb at hand and no "lumiveil"
// package installed (it never replaces a real installation).

#include "tests/desktop/XSession.h"
#include "tests/sandbox/SandboxProcess.h"
#include "tests/support/RunUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <crypto++/osrng.h>
#include <crypto++/xed25519.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kSessionUid = 65534; // "nobody": the service never starts anything as root
constexpr char kProgramFolder[] = "/usr/lib/lumiveil";
constexpr char kAgentClsid[] = "{40EE5CD2-A490-41CE-A3FE-CA3A96830083}";

struct Ran {
    int code = -1;
    QString output;
};

Ran RunProgram(const QString& program, const QStringList& args, int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Ran ran;
    if (!process.waitForStarted(10000)) {
        ran.output = process.errorString();
        return ran;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
    ran.output = QString::fromUtf8(process.readAll());
    ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

QString InstalledVersion()
{
    const Ran ran = RunProgram(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"), QStringLiteral("-f=${Status} ${Version}"), QStringLiteral("lumiveil") });
    return ran.code == 0 && ran.output.startsWith(QLatin1String("install ok installed "))
        ? ran.output.section(QLatin1Char(' '), 3)
        : QString();
}

// The product's processes: every process whose program lies in the install folder.
QList<qint64> ProductProcesses(const QString& fileName = {})
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        if (exe.startsWith(QLatin1String(kProgramFolder) + QLatin1Char('/'))
            && (fileName.isEmpty() || QFileInfo(exe).fileName() == fileName))
            pids << pid;
    }
    return pids;
}

uid_t ProcessUid(qint64 pid)
{
    struct stat info { };
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &info) == 0 ? info.st_uid
                                                                                                  : uid_t(-1);
}

// dpkg --purge lumiveil; an update's package manager may still be finishing (its triggers) and
// hold dpkg's lock for a while.
Ran Purge()
{
    Ran purge;
    LumiveilTest::RunUntil(
        [&] {
            purge = RunProgram(QStringLiteral("dpkg"), { QStringLiteral("--purge"), QStringLiteral("lumiveil") });
            return !purge.output.contains(QLatin1String("lock"));
        },
        120000);
    return purge;
}

bool ChownTree(const QString& path, uid_t uid)
{
    return RunProgram(QStringLiteral("chown"), { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), path }).code
        == 0;
}

class PackageLifecycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "installs a package: runs as root only";
        QString missing;
        for (const char* program : { "dpkg", "dpkg-query", "cpack", "lintian", "chown" }) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                missing += QLatin1Char(' ') + QLatin1String(program);
        }
        if (!DesktopTest::CXSession::ProgramsFound(&missing) || !missing.isEmpty())
            GTEST_SKIP() << "missing:" << missing.toStdString();
        if (!InstalledVersion().isEmpty())
            GTEST_SKIP() << "a lumiveil package is installed on this machine; it is left alone";
        ASSERT_TRUE(m_work.isValid());
        ::chmod(QFile::encodeName(m_work.path()).constData(), 0755);
    }

    void TearDown() override
    {
        if (m_service.state() != QProcess::NotRunning) {
            m_service.terminate();
            m_service.waitForFinished(5000);
        }
        if (!InstalledVersion().isEmpty())
            Purge();
        for (const qint64 pid : ProductProcesses())
            ::kill(pid_t(pid), SIGKILL);
    }

    // Packs this build as version into the work folder.
    QString Pack(const QString& version)
    {
        const QString out = m_work.filePath(QStringLiteral("pack-") + version);
        const Ran ran = RunProgram(QStringLiteral("cpack"),
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QStringLiteral(LUMIVEIL_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out,
                QStringLiteral("-D"), QStringLiteral("CPACK_PACKAGE_VERSION=") + version },
            900000);
        EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
        const QStringList debs = QDir(out).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        return debs.size() == 1 ? QDir(out).filePath(debs.first()) : QString();
    }

    QString RegistryValue(const QString& key, const QString& name)
    {
        const Ran ran = RunProgram(
            QLatin1String(kProgramFolder) + QStringLiteral("/lumiveil-reg"), { QStringLiteral("get"), key, name });
        return ran.code == 0 ? ran.output.trimmed() : QString();
    }

    void SetMachineValue(const QString& key, const QString& name, const QString& data)
    {
        const Ran ran = RunProgram(QLatin1String(kProgramFolder) + QStringLiteral("/lumiveil-reg"),
            { QStringLiteral("set"), key, name, QStringLiteral("--type"), QStringLiteral("sz"),
                QStringLiteral("--data"), data });
        ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
    }

    QTemporaryDir m_work;
    QProcess m_service;
};

TEST_F(PackageLifecycleTest, InstallsRunsUpdatesItselfAndRemovesEverything)
{
    // The package, and a newer one signed by a key of the test's own.
    const QString package = Pack(QStringLiteral("1.0.0.186"));
    ASSERT_FALSE(package.isEmpty());
    const QString newer = Pack(QStringLiteral("1.0.0.187"));
    ASSERT_FALSE(newer.isEmpty());
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::ed25519::Signer signer(random);
    const auto& privateKey = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    const QByteArray publicKey(reinterpret_cast<const char*>(privateKey.GetPublicKeyBytePtr()), 32);
    const QString updates = m_work.filePath(QStringLiteral("updates"));
    ASSERT_TRUE(QDir().mkpath(updates));
    // What the sandbox serves: the signed newer package, and the ones the service must refuse.
    const auto bytesOf = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const auto sign = [&](CryptoPP::ed25519::Signer& by, const QByteArray& bytes) {
        QByteArray signature(64, '\0');
        by.SignMessage(random, reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), size_t(bytes.size()),
            reinterpret_cast<CryptoPP::byte*>(signature.data()));
        return signature;
    };
    const auto serve = [&](const QString& name, const QByteArray& bytes, const QByteArray& signature) {
        QFile file(updates + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (signature.isEmpty())
            return;
        QFile sig(updates + QLatin1Char('/') + name + QStringLiteral(".sig"));
        ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
        sig.write(signature);
    };
    const QByteArray good = bytesOf(newer);
    const QByteArray older = bytesOf(package);
    ASSERT_FALSE(good.isEmpty() || older.isEmpty());
    CryptoPP::ed25519::Signer stranger(random);
    serve(QStringLiteral("lumiveil_1.0.0.187.deb"), good, sign(signer, good));
    serve(QStringLiteral("unsigned.deb"), good, QByteArray());
    serve(QStringLiteral("stranger.deb"), good, sign(stranger, good));
    serve(QStringLiteral("truncated.deb"), good.left(good.size() / 2), sign(signer, good));
    serve(QStringLiteral("older.deb"), older, sign(signer, older));

    // lintian finds no error; dpkg installs it without systemd and its scripts register the agent.
    const Ran lintian
        = RunProgram(QStringLiteral("lintian"), { QStringLiteral("--fail-on"), QStringLiteral("error"), package });
    EXPECT_EQ(lintian.code, 0) << lintian.output.toStdString();
    const Ran install = RunProgram(QStringLiteral("dpkg"), { QStringLiteral("-i"), package });
    ASSERT_EQ(install.code, 0) << install.output.toStdString();
    EXPECT_EQ(InstalledVersion(), QStringLiteral("1.0.0.186"));
    EXPECT_EQ(
        RegistryValue(QStringLiteral("HKCR\\CLSID\\") + QLatin1String(kAgentClsid) + QStringLiteral("\\InprocServer32"),
            QString()),
        QLatin1String(kProgramFolder) + QStringLiteral("/Lumiveil.so"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/xdg/autostart/lumiveil.desktop")));

    // The sandbox serves the newer package (and announces it); the machine trusts the test's key.
    SandboxTest::SandboxProcess sandbox(QJsonObject {}, { QStringLiteral("--updates"), updates });
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    const QString link
        = QStringLiteral("http://ws.vantorel.localhost:%1/updates/lumiveil_1.0.0.187.deb").arg(sandbox.port());
    const QJsonObject service { { "validate", QJsonObject { { "Version", "1.0.0.187" }, { "DownloadLink", link } } } };
    const auto put = sandbox.adminClient()->Put(
        "/__sandbox/service", QJsonDocument(service).toJson().toStdString(), "application/json");
    ASSERT_TRUE(put && put->status == 200) << (put ? put->body : std::string("no answer"));
    SetMachineValue(QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Service"), QStringLiteral("Endpoint"),
        sandbox.serviceUrl());
    SetMachineValue(QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Service"), QStringLiteral("DefaultHost"),
        QStringLiteral("ws.vantorel.localhost"));
    SetMachineValue(QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Update"), QStringLiteral("PublicKey"),
        QString::fromLatin1(publicKey.toHex()));
    SetMachineValue(QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Update"), QStringLiteral("DownloadFolder"),
        m_work.filePath(QStringLiteral("downloads")));

    // A graphical session of "nobody" on a private X server, its cookie readable by that user.
    DesktopTest::CXSession x;
    QString error;
    ASSERT_TRUE(x.Start(&error)) << error.toStdString();
    QProcessEnvironment display;
    x.AddTo(&display);
    const QString home = m_work.filePath(QStringLiteral("home"));
    const QString runtime = m_work.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::copy(display.value(QStringLiteral("XAUTHORITY")), home + QStringLiteral("/.Xauthority")));
    ASSERT_TRUE(ChownTree(home, kSessionUid) && ChownTree(runtime, kSessionUid));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QJsonObject session { { "id", "pkg1" }, { "uid", int(kSessionUid) },
        { "environment",
            QJsonObject { { "DISPLAY", display.value(QStringLiteral("DISPLAY")) },
                { "XAUTHORITY", home + QStringLiteral("/.Xauthority") }, { "HOME", home },
                { "XDG_RUNTIME_DIR", runtime } } } };
    const QString sessions = m_work.filePath(QStringLiteral("sessions.json"));
    {
        QFile file(sessions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject { { "sessions", QJsonArray { session } } }).toJson());
    }

    // The service starts the desktop program in the session as its user, and again when killed.
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    m_service.start(
        QLatin1String(kProgramFolder) + QStringLiteral("/LumiveilService"), { QStringLiteral("--sessions"), sessions });
    ASSERT_TRUE(m_service.waitForStarted(10000));
    const auto desktopProgram = [] { return ProductProcesses(QStringLiteral("Lumiveil")); };
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return desktopProgram().size() == 1; }, 30000)) << "never started";
    const qint64 first = desktopProgram().first();
    EXPECT_EQ(ProcessUid(first), kSessionUid);
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(LumiveilTest::RunUntil(
        [&] { return desktopProgram().size() == 1 && desktopProgram().first() != first; }, 30000))
        << "not started again";

    // The notice, as the program's check-in leaves it in the person's hive (the desktop program
    // of a person without accounts sits in its account chooser, before its first check-in). The
    // address goes first: a tick of the service between the two writes takes (and deletes) an
    // address without a version, and the notice is written again.
    QString serviceLog;
    const auto announce = [&](const QString& name, const QString& expected) {
        const qsizetype before = serviceLog.count(expected);
        const QString url = QStringLiteral("http://ws.vantorel.localhost:%1/updates/%2").arg(sandbox.port()).arg(name);
        for (int round = 0; round < 3; ++round) {
            for (const auto& [value, data] : { std::pair { QStringLiteral("UpdateURL"), url },
                     std::pair { QStringLiteral("UpdateVersion"), QStringLiteral("1.0.0.187") } }) {
                const Ran written = RunProgram(QStringLiteral("runuser"),
                    { QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("env"),
                        QStringLiteral("HOME=") + home, QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                        QLatin1String(kProgramFolder) + QStringLiteral("/lumiveil-reg"), QStringLiteral("set"),
                        QStringLiteral("HKCU\\Software\\AppDataLow\\Software\\Vantorel\\Lumiveil"), value,
                        QStringLiteral("--type"), QStringLiteral("sz"), QStringLiteral("--data"), data });
                EXPECT_EQ(written.code, 0) << written.output.toStdString();
            }
            if (LumiveilTest::RunUntil(
                    [&] {
                        serviceLog += QString::fromUtf8(m_service.readAll());
                        return serviceLog.count(expected) > before;
                    },
                    30000))
                return true;
        }
        return false;
    };

    // Each bad package is refused and deleted, and nothing is installed.
    const QString downloads = m_work.filePath(QStringLiteral("downloads"));
    const std::pair<const char*, const char*> refused[] = {
        { "unsigned.deb", "it is not signed" },
        { "stranger.deb", "does not match the maker's key" },
        { "truncated.deb", "does not match the maker's key" },
        { "older.deb", "is not the announced 1.0.0.187" },
    };
    for (const auto& [name, reason] : refused) {
        EXPECT_TRUE(announce(QLatin1String(name), QLatin1String(reason)))
            << name << " was not refused: " << serviceLog.toStdString();
        EXPECT_EQ(InstalledVersion(), QStringLiteral("1.0.0.186")) << name;
        EXPECT_FALSE(QFileInfo::exists(downloads + QStringLiteral("/lumiveil-update.deb"))) << name;
    }

    // The signed newer package: downloaded, accepted and installed by the service.
    EXPECT_TRUE(announce(QStringLiteral("lumiveil_1.0.0.187.deb"), QStringLiteral("update: installing 1.0.0.187")))
        << serviceLog.toStdString();
    EXPECT_TRUE(LumiveilTest::RunUntil([] { return InstalledVersion() == QLatin1String("1.0.0.187"); }, 240000))
        << "installed: " << InstalledVersion().toStdString();

    // The removal: nothing of the product stays.
    const Ran purge = Purge();
    ASSERT_EQ(purge.code, 0) << purge.output.toStdString();
    EXPECT_TRUE(InstalledVersion().isEmpty());
    EXPECT_TRUE(LumiveilTest::RunUntil([] { return ProductProcesses().isEmpty(); }, 20000));
    EXPECT_TRUE(m_service.waitForFinished(20000)) << "the service outlived the removal";
    for (const QString& path : { QStringLiteral("/usr/lib/lumiveil"), QStringLiteral("/var/lib/vantorel"),
             QStringLiteral("/etc/xdg/autostart/lumiveil.desktop"),
             QStringLiteral("/usr/share/applications/lumiveil.desktop"), QStringLiteral("/usr/bin/lumiveilctl"),
             home + QStringLiteral("/.local/share/Vantorel") }) {
        EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink()) << path.toStdString();
    }
}

} // namespace
