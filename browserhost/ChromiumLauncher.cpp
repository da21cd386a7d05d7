#include "browserhost/ChromiumLauncher.h"

#include <QFile>

#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

namespace BrowserHost {

QString ChromiumProgram()
{
    const QByteArray configured = qgetenv("LUMIVEIL_CHROMIUM");
    return configured.isEmpty() ? QStringLiteral("/usr/bin/chromium") : QFile::decodeName(configured);
}

QStringList ChromiumArguments(const ChromiumOptions& options, bool runningAsRoot)
{
    QStringList args {
        QStringLiteral("--remote-debugging-pipe"),
        QStringLiteral("--user-data-dir=") + options.profileFolder,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--mute-audio"),
    };
    if (options.headless)
        args << QStringLiteral("--headless=new");
    if (runningAsRoot)
        args << QStringLiteral("--no-sandbox");
    args << options.extraArgs;
    args << QStringLiteral("about:blank");
    return args;
}

bool LaunchChromium(const ChromiumOptions& options, ChromiumProcess* process, QString* error)
{
    int commands[2]; // we write [1], Chromium reads [0] as 3
    int replies[2]; // Chromium writes [1] as 4, we read [0]
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    const QString program = options.program.isEmpty() ? ChromiumProgram() : options.program;
    std::vector<QByteArray> store { QFile::encodeName(program) };
    for (const QString& a : ChromiumArguments(options, ::geteuid() == 0))
        store.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const bool keepStderr = !qgetenv("LUMIVEIL_CHROMIUM_STDERR").isEmpty();

    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : { commands[0], commands[1], replies[0], replies[1] })
            ::close(fd);
        if (error)
            *error = QStringLiteral("fork failed");
        return false;
    }
    if (pid == 0) {
        // The browser must not outlive the process that holds its pipe.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        // Move the ends out of the way of 3 and 4 first, then into place.
        const int in = ::fcntl(commands[0], F_DUPFD, 10);
        const int out = ::fcntl(replies[1], F_DUPFD, 10);
        if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0)
            ::_exit(127);
        ::close_range(5, ~0u, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            if (!keepStderr)
                ::dup2(devNull, 2);
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(commands[0]);
    ::close(replies[1]);
    process->pid = pid;
    process->commandFd = commands[1];
    process->replyFd = replies[0];
    return true;
}

} // namespace BrowserHost
