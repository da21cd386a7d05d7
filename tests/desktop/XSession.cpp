/*
 * Starts a private Xvfb display guarded by a random cookie, then trayer on that display, and keeps
 * the authority files and logs in its own temporary folder. Start runs StartServer before
 * StartTray, because the tray's environment from AddTo needs the display number and the client
 * cookie file that StartServer writes. AddTo gives an empty DISPLAY until the server has reported
 * its number. The destructor stops the tray first, while its server is still running, and then the
 * server.
 */
#include "XSession.h"

#include <QRandomGenerator>
#include <QStandardPaths>

namespace DesktopTest {

namespace {

// Limits xauth's run, each process start and each wait for Xvfb's output.
constexpr int kStartMs = 15000;

// StartServer writes this file and AddTo points XAUTHORITY at it.
QString ClientAuthority(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("client.xauth"));
}

// xauth -f file add display MIT-MAGIC-COOKIE-1 cookie.
bool AddCookie(const QString& file, const QString& display, const QString& cookie, QString* error)
{
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"),
        { QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"), display,
            QStringLiteral("MIT-MAGIC-COOKIE-1"), cookie });
    // A timeout, a crash or a nonzero exit code all count as failure, and xauth's error output
    // goes into the message.
    if (!xauth.waitForFinished(kStartMs) || xauth.exitStatus() != QProcess::NormalExit || xauth.exitCode() != 0) {
        *error = QStringLiteral("xauth failed: %1").arg(QString::fromLocal8Bit(xauth.readAllStandardError()));
        return false;
    }
    return true;
}

// Asks the process to end, then kills it if it is still running after 5 s, and waits up to 5 s
// more.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

CXSession::CXSession() = default;

CXSession::~CXSession()
{
    Stop(m_tray);
    Stop(m_server);
}

bool CXSession::ProgramsFound(QString* missing)
{
    QStringList absent;
    // Looks each program up in PATH; missing may be null when only the result is wanted.
    for (const char* program : { "Xvfb", "trayer", "xauth" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            absent << QString::fromLatin1(program);
    }
    if (missing)
        *missing = absent.join(QStringLiteral(", "));
    return absent.isEmpty();
}

bool CXSession::Start(QString* error)
{
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The && means the tray is never started when the server fails.
    return StartServer(error) && StartTray(error);
}

bool CXSession::StartServer(QString* error)
{
    // 16 random bytes become a 32-character hex cookie.
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString cookie = QString::fromLatin1(bytes.toHex());
    // The server accepts the cookies of its file whatever display they name; the display is
    // known only once the server has chosen it.
    const QString serverAuthority = m_folder.filePath(QStringLiteral("server.xauth"));
    if (!AddCookie(serverAuthority, QStringLiteral(":0"), cookie, error))
        return false;
    // Standard output stays a pipe so the display number can be read from it, while the server's
    // errors go to xvfb.log.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(m_folder.filePath(QStringLiteral("xvfb.log")));
    // -displayfd: the server takes the first free display and writes its number to standard
    // output once it accepts clients; no number is guessed, and no race with another server.
    m_server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-auth"),
            serverAuthority });
    if (!m_server.waitForStarted(kStartMs)) {
        *error = QStringLiteral("Xvfb does not start: %1").arg(m_server.errorString());
        return false;
    }
    QByteArray number;
    // Output is gathered until a newline arrives; for example, "99\n" becomes ":99". Each wait may
    // take the full kStartMs, so the total time can be longer.
    while (!number.contains('\n')) {
        if (!m_server.waitForReadyRead(kStartMs)) {
            *error = QStringLiteral("Xvfb told no display number");
            return false;
        }
        number += m_server.readAllStandardOutput();
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    // The client's cookie names the display that the server actually chose.
    return AddCookie(ClientAuthority(m_folder), m_display, cookie, error);
}

bool CXSession::StartTray(QString* error)
{
    // The full system environment is kept, with only DISPLAY and XAUTHORITY set for this display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    AddTo(&environment);
    m_tray.setProcessEnvironment(environment);
    m_tray.setStandardOutputFile(m_folder.filePath(QStringLiteral("trayer.log")));
    // Both streams go to trayer.log, and errors are appended so they do not truncate what standard
    // output writes.
    m_tray.setStandardErrorFile(m_folder.filePath(QStringLiteral("trayer.log")), QIODevice::Append);
    m_tray.start(QStringLiteral("trayer"),
        { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("160"),
            QStringLiteral("--height"), QStringLiteral("28"), QStringLiteral("--transparent"), QStringLiteral("true"),
            QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"), QStringLiteral("0x3c3c3c"),
            QStringLiteral("--SetDockType"), QStringLiteral("true") });
    // Only the process start is awaited, not the tray being ready to take icons.
    if (!m_tray.waitForStarted(kStartMs)) {
        *error = QStringLiteral("trayer does not start: %1").arg(m_tray.errorString());
        return false;
    }
    return true;
}

void CXSession::AddTo(QProcessEnvironment* environment) const
{
    environment->insert(QStringLiteral("DISPLAY"), m_display);
    environment->insert(QStringLiteral("XAUTHORITY"), ClientAuthority(m_folder));
}

} // namespace DesktopTest
