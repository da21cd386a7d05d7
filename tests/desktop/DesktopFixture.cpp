/*
 * Builds the fixture behind the desktop end-to-end tests. SetUp skips the test unless the X tools
 * and every built program are found, then starts the private X session, the sandbox seeded with a
 * wide-open demo account, points the agent's service settings at that sandbox, registers the agent
 * and saves an administrator profile, in that order, since later steps use the sandbox's address.
 * StartProgram launches Lumiveil in a session of its own with the driver socket named in its
 * environment, then connects the UI client. StopProgram signals that whole process group. Window
 * and screen pictures share one counter, so file names keep the order taken.
 */
#include "DesktopFixture.h"

#include "DesktopSetup.h"

#include "common/Admin.h"
#include "platform/registry/Registry.h"
#include "support/ServiceEndpoint.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace DesktopTest {

namespace {

// The demo account starts wide open. Its posts' audience menus offer close friends, as the
// site's do for a person who has a close-friends list (the maximum level asks for it).
QJsonObject WideOpen()
{
    // Each wrapped setting carries its current value and the options its audience menu offers; the
    // plain entries below carry only a value.
    const auto withCloseFriends = [](const char* value, QJsonArray options) {
        return QJsonObject { { "value", value }, { "control", "selector" }, { "options", options } };
    };
    return QJsonObject {
        { "composer", withCloseFriends("public", { "public", "friends", "close_friends", "only_me", "custom" }) },
        { "tagging",
            withCloseFriends(
                "everyone", { "everyone", "friends_of_friends", "friends", "close_friends", "only_me", "custom" }) },
        { "follow", "public" },
        { "findemail", "everyone" },
        { "findphone", "everyone" },
        { "canfriend", "everyone" },
        { "publicSearch", true },
    };
}

// The agent's calls to the maker's service go to the sandbox's (never out of the machine), and
// its proxy-credentials check fetches the sandbox's primary service host.
bool PointServiceAtSandbox(const SandboxTest::SandboxProcess& sandbox, QString* error)
{
    const QString service = sandbox.serviceUrl();
    // Without an address there is nothing to point the agent at, so setup fails here with a
    // message.
    if (service.isEmpty()) {
        *error = QStringLiteral("the sandbox printed no service address");
        return false;
    }
    Platform::CRegKey key;
    if (!LumiveilTest::SetServiceEndpoint(service)
        || key.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service"))
            != Platform::ERROR_SUCCESS
        || key.SetStringValue(QStringLiteral("DefaultHost"), QUrl(service).host()) != Platform::ERROR_SUCCESS) {
        *error = QStringLiteral("the service settings cannot be written");
        return false;
    }
    return true;
}

} // namespace

QString ReadTail(const QString& path, int chars)
{
    QFile file(path);
    // An unreadable or missing log gives an empty string, so a failure message can still be built.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    // right() returns the whole text when it is shorter than chars.
    return text.right(chars);
}

QJsonObject DesktopEndToEnd::SandboxSeed() const
{
    // Starts from the sandbox's alice account and overwrites the identity fields and settings; any
    // other fields of that account stay as they are.
    QJsonObject account = SandboxTest::aliceAccount();
    account.insert("id", kDemoId);
    account.insert("email", kDemoEmail);
    account.insert("password", kDemoPassword);
    account.insert("name", "Demo User");
    account.insert("username", "demo.user");
    account.insert("settings", WideOpen());
    return SandboxTest::seedWith(account);
}

void DesktopEndToEnd::SetUp()
{
    QString missing;
    // A skip in SetUp still runs TearDown, which copes with members left null and a program never
    // started.
    if (!CXSession::ProgramsFound(&missing))
        GTEST_SKIP() << "needs " << missing.toStdString() << " (scripts/bootstrap installs xvfb, xauth, trayer)";
    m_bin = LumiveilTest::TestEnvironment::buildBinDir();
    for (const char* program : { "Lumiveil", "Lumiveil.so", "lumiveilctl", "lumiveil-reg", "LumiveilSandbox" }) {
        if (!QFile::exists(m_bin + QLatin1Char('/') + QLatin1String(program)))
            GTEST_SKIP() << program << " is not built in " << m_bin.toStdString();
    }
    m_env = std::make_unique<LumiveilTest::TestEnvironment>();
    Platform::RegistryResetForTesting();
    m_logs = m_env->root() + QStringLiteral("/logs");
    QDir().mkpath(m_logs);
    // The pictures go relative to the build's bin folder, not under the test environment's root.
    m_shots = QDir(m_bin + QStringLiteral("/../screenshots/desktop-e2e")).absolutePath();
    QDir().mkpath(m_shots);

    QString error;
    m_x = std::make_unique<CXSession>();
    // A fatal failure here ends SetUp and the test body does not run.
    ASSERT_TRUE(m_x->Start(&error)) << error.toStdString();

    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(SandboxSeed());
    ASSERT_TRUE(m_sandbox->started());
    ASSERT_TRUE(PointServiceAtSandbox(*m_sandbox, &error)) << error.toStdString();
    ASSERT_TRUE(RegisterAgentForSandbox(*m_sandbox, &error)) << error.toStdString();
    // The administrator profile as setup defines it, without a password: the agent's guarded
    // windows open without the lock's prompts (a missing profile would be asked for first).
    ASSERT_TRUE(CAdmin().Save());
}

void DesktopEndToEnd::TearDown()
{
    StopProgram();
    m_sandbox.reset();
    m_x.reset();
    if (m_env) {
        Platform::RegistryResetForTesting();
        m_env.reset();
    }
}

int DesktopEndToEnd::AddDemoAccount(const QString& preset, QString* out)
{
    return Run(QStringLiteral("lumiveilctl"),
        { QStringLiteral("add"), QStringLiteral("Facebook"), kDemoEmail, QStringLiteral("--preset"), preset },
        QByteArray(kDemoPassword) + '\n', out);
}

int DesktopEndToEnd::Run(const QString& program, const QStringList& args, const QByteArray& input, QString* out)
{
    return RunBuiltProgram(program, args, input, out, kRunMs);
}

bool DesktopEndToEnd::StartProgram(QString* error, const std::function<void(QProcessEnvironment&)>& adjust)
{
    const QString folder = m_env->root() + QStringLiteral("/ui");
    QDir().mkpath(folder);
    // Owner-only permissions keep the driver socket's folder to this user.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = folder + QStringLiteral("/driver.sock");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    m_x->AddTo(&environment);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TZ"), NoonTimeZone());
    environment.insert(QStringLiteral("LUMIVEIL_UI_DRIVER"), socket);
    if (adjust)
        adjust(environment);
    m_program.setProcessEnvironment(environment);
    m_program.setStandardOutputFile(m_logs + QStringLiteral("/lumiveil.out"));
    m_program.setStandardErrorFile(m_logs + QStringLiteral("/lumiveil.err"));
    // setsid makes the child a session and group leader, so its pid is also the group id
    // StopProgram signals, reaching its browser too.
    m_program.setChildProcessModifier([] { ::setsid(); });
    m_program.start(m_bin + QStringLiteral("/Lumiveil"), {});
    // Ten seconds cover only the process start; the driver connection waits up to kWindowMs.
    if (!m_program.waitForStarted(10000)) {
        *error = QStringLiteral("Lumiveil does not start: ") + m_program.errorString();
        return false;
    }
    return m_ui.Connect(socket, m_program, kWindowMs, error);
}

void DesktopEndToEnd::StopProgram()
{
    if (m_program.state() == QProcess::NotRunning)
        return;
    // A negative pid sends the signal to the whole group: SIGTERM with 15 seconds' grace, then
    // SIGKILL and 5 seconds more.
    const pid_t group = pid_t(m_program.processId());
    ::kill(-group, SIGTERM);
    if (!m_program.waitForFinished(15000)) {
        ::kill(-group, SIGKILL);
        m_program.waitForFinished(5000);
    }
}

QString DesktopEndToEnd::ProgramLog()
{
    QString windows;
    // Windows and controls are asked for only while the program runs; otherwise the message holds
    // just the stderr tail.
    if (m_program.state() != QProcess::NotRunning)
        windows = Text(m_ui.Ask(QJsonObject { { "cmd", "windows" } }, 5000)) + QLatin1Char('\n')
            + Text(m_ui.Ask(QJsonObject { { "cmd", "controls" }, { "window", "active" } }, 5000));
    return QStringLiteral("\n--- windows ---\n") + windows + QStringLiteral("\n--- Lumiveil stderr ---\n")
        + ReadTail(m_logs + QStringLiteral("/lumiveil.err"));
}

QString DesktopEndToEnd::ShotPath(const QString& name)
{
    // The counter is incremented first and padded to two digits: the third picture
    // "a-policy-dialog" becomes <shots>/a-03-policy-dialog.png, the leg before the first '-' and
    // the rest after the number.
    const QString number = QStringLiteral("%1").arg(++m_shotCount, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1/%2-%3-%4.png")
        .arg(m_shots, name.section(QLatin1Char('-'), 0, 0), number, name.section(QLatin1Char('-'), 1));
}

bool DesktopEndToEnd::Shot(const QString& name, const QString& window, QString* failure)
{
    const QString path = ShotPath(name);
    // The driver writes the picture itself; a refusal returns false with the reason in failure.
    return m_ui.Do(QJsonObject { { "cmd", "grab" }, { "window", window }, { "path", path } }, failure);
}

bool DesktopEndToEnd::ScreenShot(const QString& name, QString* failure)
{
    const QString path = ShotPath(name);
    return m_ui.Do(QJsonObject { { "cmd", "grab-screen" }, { "path", path } }, failure);
}

} // namespace DesktopTest
