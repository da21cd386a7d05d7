/*
 * Entry point of the service program. It parses the command line, then either runs one
 * registration switch and exits, or runs the session launcher and the auto-update on the Qt event
 * loop until a stop signal arrives. The stop signals are first blocked in every thread and then
 * read through a signalfd that the loop watches. systemd is told through sd_notify when the
 * service is ready and when it stops.
 */
#include "service/ServiceMain.h"

#include "service/AutoUpdateWnd.h"
#include "service/HostProgram.h"
#include "service/LogindSessions.h"
#include "service/ServiceRegistration.h"
#include "service/ServiceWindow.h"
#include "service/SessionFile.h"
#include "service/UpdateSettings.h"
#include "service/UpdateVersion.h"

#include "platform/paths/Paths.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/signalfd.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace Service {

namespace {

enum class Command { Run, RegServer, Service, UnregServer, Usage };

struct CommandLine {
    Command command = Command::Run;
    QString sessionsFile;
};

// Tokens are read left to right and the last switch wins; tokens not starting with '-' or '/' are
// ignored. A "--sessions" with no value after it falls through and, as the unknown name
// "-sessions", selects Usage.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& token = arguments[i];
        if (token == QLatin1String("--sessions") && i + 1 < arguments.size()) {
            line.sessionsFile = arguments[++i];
            continue;
        }
        if (!token.startsWith(QLatin1Char('-')) && !token.startsWith(QLatin1Char('/')))
            continue;
        // Only the first character is dropped. "-Service" and "/Service" both become "Service",
        // while "--Service" becomes "-Service" and selects Usage.
        const QString name = token.mid(1);
        if (name.compare(QLatin1String("RegServer"), Qt::CaseInsensitive) == 0)
            line.command = Command::RegServer;
        else if (name.compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0)
            line.command = Command::Service;
        else if (name.compare(QLatin1String("UnregServer"), Qt::CaseInsensitive) == 0)
            line.command = Command::UnregServer;
        else
            line.command = Command::Usage;
    }
    return line;
}

int ExitCodeOf(Platform::Com::HRESULT hr)
{
    if (Platform::Com::SUCCEEDED(hr))
        return 0;
    // A failed result exits with its low byte, so 0x80070005 gives 5. A failure whose low byte is
    // 0 exits with 1 so that it never reads as success.
    const int low = int(std::uint32_t(hr) & 0xFF);
    return low == 0 ? 1 : low;
}

// SIGTERM (systemd's stop) and SIGINT end the event loop through a signalfd, so the loop
// ends between two of its jobs' steps, never inside one.
std::unique_ptr<QSocketNotifier> WatchStopSignals(QCoreApplication& app)
{
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    const int fd = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [fd, &app] {
        signalfd_siginfo info {};
        // The descriptor is non-blocking, so this loop drains every queued signal and stops when
        // none is left.
        while (::read(fd, &info, sizeof info) == sizeof info) { }
        sd_notify(0, "STOPPING=1");
        app.quit();
    });
    return notifier;
}

int Run(QCoreApplication& app, const CommandLine& line)
{
    std::unique_ptr<ISessionSource> sessions;
    if (!line.sessionsFile.isEmpty())
        sessions = std::make_unique<CSessionFile>(line.sessionsFile);
    else
        sessions = std::make_unique<CLogindSessions>();
    // An empty result still runs the service: the launcher then starts nothing, while the
    // auto-update keeps working.
    const QString hostProgram = FindHostProgram(Platform::InstallFolder());
    if (hostProgram.isEmpty())
        qWarning(
            "session launcher: no host program in %s; nothing will be started", qPrintable(Platform::InstallFolder()));
    // The notifier is made before the loop runs and held until Run returns, since it must exist
    // while exec() waits.
    const std::unique_ptr<QSocketNotifier> stopSignals = WatchStopSignals(app);
    CAutoUpdateWnd autoUpdate(*sessions, LoadUpdateSettings(), BaselineVersion());
    QString error;
    // If the auto-update cannot be set up, the program ends with 1 before readiness is ever
    // reported.
    if (!autoUpdate.CreateWindowAndTimer(&error)) {
        std::fprintf(stderr, "LumiveilService: the auto-update window cannot be made: %s\n", qPrintable(error));
        return 1;
    }
    CServiceWindow launcher(*sessions, hostProgram);
    launcher.Start();
    // Readiness is reported only after both jobs exist, so systemd counts the service as started
    // only once they are set up.
    sd_notify(0, "READY=1");
    std::fprintf(stderr, "LumiveilService: running (host program %s)\n", qPrintable(hostProgram));
    const int code = app.exec();
    // The launcher's timer is stopped after the loop ends, before the launcher and the session
    // source are destroyed.
    launcher.Stop();
    return code;
}

} // namespace

int RunServiceProgram(int argc, char** argv)
{
    // The stop signals go to the signalfd only: blocked before any thread exists, so every
    // thread inherits the mask.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const CommandLine line = ParseCommandLine(app.arguments());
    // The registration switches return their exit code without starting the event loop, and Usage
    // exits with 2.
    switch (line.command) {
    case Command::RegServer:
        return ExitCodeOf(RegisterServiceServer());
    case Command::Service:
        return ExitCodeOf(RegisterAsService());
    case Command::UnregServer:
        return ExitCodeOf(UnregisterServiceServer());
    case Command::Usage:
        std::fprintf(stderr, "usage: LumiveilService [--sessions FILE] | -RegServer | -Service | -UnregServer\n");
        return 2;
    case Command::Run:
        break;
    }
    return Run(app, line);
}

} // namespace Service
