/*
 * Prepares a Chromium profile and starts the browser with the DevTools protocol on two pipes.
 * LaunchChromium first rewrites the profile's preferences through WriteProfilePreferences, then
 * builds the command line from ChromiumProgram and ChromiumArguments. It forks a child that moves
 * the pipe ends to descriptors 3 and 4 and execs the browser. The parent keeps the other two ends
 * and returns them with the child's pid.
 */
#include "browserhost/ChromiumLauncher.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace BrowserHost {

QString ChromiumProgram()
{
    const QByteArray configured = qgetenv("LUMIVEIL_CHROMIUM");
    // The variable's bytes are decoded as a file name; an unset or empty variable falls back to
    // the fixed path.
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
    // Extra arguments come after the built-in switches. The address comes last, so the first tab
    // opens blank.
    args << options.extraArgs;
    args << QStringLiteral("about:blank");
    return args;
}

namespace {

// Sets the value at a dotted path ("autofill.profile_enabled"), making the dictionaries on the
// way as Chromium keeps them.
void SetPreference(QJsonObject& root, const QString& dottedPath, const QJsonValue& value)
{
    const qsizetype dot = dottedPath.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        root[dottedPath] = value;
        return;
    }
    const QString head = dottedPath.left(dot);
    // Example: "autofill.profile_enabled" takes the existing "autofill" object, or an empty one,
    // sets profile_enabled inside it and stores it back. The store is needed because value()
    // returns a copy.
    QJsonObject child = root.value(head).toObject();
    SetPreference(child, dottedPath.mid(dot + 1), value);
    root[head] = child;
}

} // namespace

bool WriteProfilePreferences(const QString& profileFolder, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString folder = profileFolder + QStringLiteral("/Default");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the browser profile folder %1").arg(folder));
    const QString path = folder + QStringLiteral("/Preferences");
    QJsonObject preferences;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // A file Chromium could not read either starts over, as Chromium itself would.
        preferences = QJsonDocument::fromJson(existing.readAll()).object();
        existing.close();
    }
    static const char* const kOff[] = {
        "credentials_enable_service",
        "credentials_enable_autosignin",
        "profile.password_manager_leak_detection",
        "autofill.profile_enabled",
        "autofill.credit_card_enabled",
    };
    for (const char* name : kOff)
        SetPreference(preferences, QLatin1String(name), false);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    ::fchmod(out.handle(), S_IRUSR | S_IWUSR);
    out.write(QJsonDocument(preferences).toJson(QJsonDocument::Compact));
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    return true;
}

bool LaunchChromium(const ChromiumOptions& options, ChromiumProcess* process, QString* error)
{
    // With no profile folder, no preferences are written.
    if (!options.profileFolder.isEmpty() && !WriteProfilePreferences(options.profileFolder, error))
        return false;
    int commands[2]; // we write [1], Chromium reads [0] as 3
    int replies[2]; // Chromium writes [1] as 4, we read [0]
    // Close-on-exec keeps these ends out of any other program this process starts. In the child,
    // dup2 makes copies without that flag, so only 3 and 4 survive the exec.
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    const QString program = options.program.isEmpty() ? ChromiumProgram() : options.program;
    // The strings and argv are built before fork, so the child only makes system calls. argv
    // points into store, which must outlive execve.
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
        // The parent may have died before the death signal was armed; in that case the signal
        // would never come.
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
    // The parent has already closed the child's ends. When the browser exits, the reply pipe then
    // reads end-of-file and the command pipe fails to write.
    process->pid = pid;
    process->commandFd = commands[1];
    process->replyFd = replies[0];
    return true;
}

} // namespace BrowserHost
