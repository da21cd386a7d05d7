/*
 * Prepares the machine for the desktop program the way a person would. RunBuiltProgram starts a
 * program from the build's bin folder, merges its two output streams and reports its exit code.
 * RegisterAgentForSandbox uses it twice in a fixed order: it first writes the sandbox's Facebook
 * address into the Sites key, then runs the register step. NoonTimeZone makes a POSIX time zone in
 * which the local hour is about twelve.
 */
#include "DesktopSetup.h"

#include "../sandbox/SandboxProcess.h"

#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QProcess>

namespace DesktopTest {

namespace {

// Registering writes a few keys; it never waits for a site.
constexpr int kRegisterMs = 60000;

} // namespace

int RunBuiltProgram(
    const QString& program, const QStringList& args, const QByteArray& input, QString* out, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(LumiveilTest::TestEnvironment::buildBinDir() + QLatin1Char('/') + program, args);
    if (!process.waitForStarted(10000))
        return -1;
    // The write channel is closed even when there is no input, so a program that reads its
    // standard input sees its end instead of waiting.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    *out = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool RegisterAgentForSandbox(const SandboxTest::SandboxProcess& sandbox, QString* error)
{
    const QString facebook = sandbox.facebookAddress();
    if (facebook.isEmpty()) {
        *error = QStringLiteral("the sandbox printed no Facebook address");
        return false;
    }
    // The && stops after a failed first step, so *error holds the output of whichever program
    // failed.
    return RunBuiltProgram(QStringLiteral("lumiveil-reg"),
               { QStringLiteral("set"), QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Sites"),
                   QStringLiteral("Facebook"), QStringLiteral("--type"), QStringLiteral("sz"), QStringLiteral("--data"),
                   facebook },
               {}, error, kRegisterMs)
        == 0
        && RunBuiltProgram(QStringLiteral("lumiveilctl"), { QStringLiteral("register") }, {}, error, kRegisterMs) == 0;
}

QString NoonTimeZone()
{
    // Hours east of UTC that put the local hour at 12; for example, at 20:00 UTC east is -8 and
    // the result is "LMV8", eight hours west, which is noon locally.
    int east = 12 - QDateTime::currentDateTimeUtc().time().hour();
    if (east > 12)
        east -= 24;
    // POSIX counts hours west of UTC.
    return QStringLiteral("LMV%1").arg(-east);
}

} // namespace DesktopTest
