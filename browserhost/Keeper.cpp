#include "browserhost/Keeper.h"

#include "browserhost/ChromiumLauncher.h"
#include "browserhost/KeeperRelay.h"
#include "platform/com/Peer.h"
#include "platform/paths/Paths.h"

#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BrowserHost {

using Platform::Com::EnsurePrivateFolder;

QString KeeperSocketPath(QString* error)
{
    const QString runtime = Platform::Com::RuntimeFolder(error);
    if (runtime.isEmpty())
        return QString();
    const QString folder = runtime + QStringLiteral("/lumiveil-browser");
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return folder + QStringLiteral("/keeper");
}

bool BrowserRunsHeadless()
{
    return qEnvironmentVariableIsEmpty("LUMIVEIL_BROWSER_VISIBLE")
        || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

QString BrowserProfileFolder(QString* error)
{
    const QString data = Platform::DataFolder();
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return QString();
    }
    const QString folder = data + QStringLiteral("/BrowserProfile");
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return folder;
}

QString KeeperProgram()
{
    const QByteArray configured = qgetenv("LUMIVEIL_BROWSER_KEEPER");
    if (!configured.isEmpty())
        return QFile::decodeName(configured);
    const QString exe = Platform::ExecutablePath();
    return exe.left(exe.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/LumiveilBrowserKeeper");
}

namespace {

// The previous keeper may still be closing the browser on this profile: it gives the browser
// five seconds and then kills it. A new keeper waits for that rather than leave the host that
// started it without a browser.
constexpr int kProfileWaitMs = 15000;

// Takes the profile's lock, waiting up to timeoutMs for the keeper that holds it. On a time-out
// the waiting thread stays blocked until the process ends, which a keeper then does at once.
bool lockProfile(int fd, int timeoutMs)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        return false;
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> locked = done->get_future();
    std::thread([fd, done] {
        int result;
        do
            result = ::flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        done->set_value(result == 0);
    }).detach();
    return locked.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready && locked.get();
}

} // namespace

int RunKeeper(const KeeperOptions& options)
{
    ::signal(SIGPIPE, SIG_IGN);
    QString error;
    const QString socketPath = KeeperSocketPath(&error);
    const QString profile = BrowserProfileFolder(&error);
    if (socketPath.isEmpty() || profile.isEmpty())
        return 1;
    // One browser per profile: a keeper that is still ending holds it a few seconds more.
    const int lockFd
        = ::open(QFile::encodeName(profile + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return 1;
    if (!lockProfile(lockFd, kProfileWaitMs))
        return 1; // the lock stays with the waiting thread until the process ends
    const int listenFd = Platform::Com::ListenUnix(socketPath, &error);
    if (listenFd < 0) {
        ::close(lockFd);
        return 1;
    }
    ChromiumOptions chromium;
    chromium.profileFolder = profile;
    chromium.headless = options.headless;
    ChromiumProcess browser;
    if (!LaunchChromium(chromium, &browser, &error)) {
        ::unlink(QFile::encodeName(socketPath).constData());
        ::close(listenFd);
        ::close(lockFd);
        return 1;
    }
    Platform::Com::SignalReady();
    {
        // Removes the socket file, and closes its socket and the browser's command pipe.
        CKeeperRelay relay(options, browser.commandFd, browser.replyFd, listenFd, socketPath);
        relay.Run();
    }
    // Give the browser a moment to close its profile cleanly before the lock goes.
    for (int i = 0; i < 50 && ::waitpid(browser.pid, nullptr, WNOHANG) == 0; ++i)
        ::usleep(100 * 1000);
    ::kill(browser.pid, SIGKILL);
    ::waitpid(browser.pid, nullptr, 0);
    ::close(browser.replyFd);
    if (options.beforeProfileRelease)
        options.beforeProfileRelease();
    ::close(lockFd);
    return 0;
}

int ConnectKeeper(QString* error)
{
    const QString socketPath = KeeperSocketPath(error);
    if (socketPath.isEmpty())
        return -1;
    int fd = Platform::Com::ConnectUnix(socketPath);
    if (fd >= 0)
        return fd;
    const int lockFd = ::open(
        QFile::encodeName(socketPath + QStringLiteral(".start")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    fd = Platform::Com::ConnectUnix(socketPath);
    if (fd < 0) {
        int readyFd = -1;
        if (Platform::Com::SpawnDetached(KeeperProgram(), {}, {}, &readyFd, error)) {
            if (Platform::Com::WaitReady(readyFd, 20000))
                fd = Platform::Com::ConnectUnix(socketPath);
            ::close(readyFd);
        }
    }
    if (lockFd >= 0)
        ::close(lockFd);
    if (fd < 0 && error && error->isEmpty())
        *error = QStringLiteral("the browser keeper did not start");
    return fd;
}

} // namespace BrowserHost
