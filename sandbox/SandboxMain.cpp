/*
 * Turns the command line into options, loads the state from a state file and then an optional
 * seed, binds the server, prints its addresses on stdout and serves until SIGINT or SIGTERM.
 * parseOptions fills an Options value, readSeed reads the seed from a file or standard input, and
 * runMain runs these steps in a fixed order. State is loaded before binding, the signal mask is
 * set before the server's threads exist, and the address lines are printed only once binding has
 * worked. Start-up errors go to stderr with exit code 2; a failed serve gives 1.
 */
#include "sandbox/SandboxMain.h"

#include "sandbox/FacebookModel.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StateStore.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>

namespace Sandbox {

namespace {

const char* const kUsage = R"(Usage: LumiveilSandbox [options]
Serves simulated social sites on 127.0.0.1 for tests and benchmarks.

  --port N           port to listen on (0, the default: any free port)
  --state FILE       state file: loaded when it exists, rewritten after every change
  --seed FILE        initial state as JSON, read from FILE, or from standard input when
                     FILE is "-" (replaces what --state loaded). The accounts in it carry
                     passwords, so they are never taken from the command line.
  --proxy-port N     port of the service's forward proxy (0, the default: any free port)
  --hang-limit SEC   longest time a faulted request is held (default 120)
  --updates DIR      the service hosts serve the files of DIR as update packages at
                     /updates/NAME (names of letters, digits, ".", "_", "-" and "+")
  --exit-with-parent stop when the parent process ends
  --verbose          log each request (host, method, path, status) on stderr
  --help             this text

The first line on stdout is "listening on http://127.0.0.1:PORT", the second
"admin token TOKEN": the admin endpoints (/__sandbox/...) answer only requests that
carry it, in the header X-Sandbox-Token or the query parameter "token". Then come
"site Service <address>" (the maker's SOAP endpoint), "proxy http://127.0.0.1:PORT"
(its forward proxy) and the sites, one per line as "site <network> <base address>",
the Facebook line last.
)";

// The parsed command line. server is handed to SandboxServer unchanged; the other fields are used
// by runMain alone.
struct Options {
    ServerOptions server;
    QString stateFile;
    QString seedFile; // a file name, or "-" for standard input
    bool exitWithParent = false;
    bool help = false;
};

// A state given inline, as --seed once took it: refused with the reason, rather than looked
// for as a file of that name.
bool looksLikeInlineJson(const QString& value)
{
    // Trimming first means " {...}" is refused too, and any value starting with { or [ counts,
    // even when a file of that name exists.
    const QString text = value.trimmed();
    return text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['));
}

// Returns false when opening or reading fails, with the source and Qt's reason in error; json then
// holds whatever was read.
bool readSeed(const QString& source, QByteArray* json, QString* error)
{
    QFile in;
    bool opened = false;
    if (source == QLatin1String("-")) {
        // "-" wraps the process's stdin stream, so a caller can pipe the seed in instead of
        // leaving it in a file.
        opened = in.open(stdin, QIODevice::ReadOnly);
    } else {
        in.setFileName(source);
        opened = in.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    *json = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    return true;
}

bool parseOptions(const QStringList& args, Options& options, QString* error)
{
    // Starts after the program name. Later options override earlier ones, so "--port 1 --port 2"
    // keeps 2. --help does not stop parsing, so a later unknown option still fails.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Takes the argument after arg and moves i past it, so the loop resumes after the value;
        // at the end of the list it fails with e.g. "--port needs a value".
        const auto value = [&](QString& out) {
            if (i + 1 >= args.size()) {
                *error = arg + QStringLiteral(" needs a value");
                return false;
            }
            out = args.at(++i);
            return true;
        };
        QString text;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--port")) {
            bool ok = false;
            if (!value(text))
                return false;
            options.server.port = text.toInt(&ok);
            // toInt leaves ok false for text such as "80x". 0 is allowed and means any free port.
            if (!ok || options.server.port < 0 || options.server.port > 65535) {
                *error = QStringLiteral("--port takes 0 to 65535");
                return false;
            }
        } else if (arg == QLatin1String("--proxy-port")) {
            bool ok = false;
            if (!value(text))
                return false;
            options.server.proxyPort = text.toInt(&ok);
            if (!ok || options.server.proxyPort < 0 || options.server.proxyPort > 65535) {
                *error = QStringLiteral("--proxy-port takes 0 to 65535");
                return false;
            }
        } else if (arg == QLatin1String("--state")) {
            if (!value(options.stateFile))
                return false;
        } else if (arg == QLatin1String("--seed")) {
            if (!value(options.seedFile))
                return false;
            if (looksLikeInlineJson(options.seedFile)) {
                *error = QStringLiteral("--seed takes a file name, or - for standard input: accounts and their "
                                        "passwords never go on the command line, where every local user can read them");
                return false;
            }
        } else if (arg == QLatin1String("--hang-limit")) {
            bool ok = false;
            if (!value(text))
                return false;
            const int seconds = text.toInt(&ok);
            // Whole seconds from 1 up; 5 becomes 5000 ms, because hangLimit is held in
            // milliseconds.
            if (!ok || seconds < 1) {
                *error = QStringLiteral("--hang-limit takes a number of seconds");
                return false;
            }
            options.server.hangLimit = std::chrono::seconds(seconds);
        } else if (arg == QLatin1String("--updates")) {
            if (!value(options.server.updatesFolder))
                return false;
        } else if (arg == QLatin1String("--exit-with-parent")) {
            options.exitWithParent = true;
        } else if (arg == QLatin1String("--verbose")) {
            options.server.verbose = true;
        } else {
            *error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    return true;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "LumiveilSandbox: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int runMain(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    QString error;
    if (!parseOptions(args, options, &error))
        return fail(error + QStringLiteral(" (see --help)"));
    // Checked only after the whole list has parsed, so --help together with a bad option still
    // fails with exit code 2.
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The kernel sends SIGTERM when the parent ends; once the mask below is set, that signal
    // reaches sigwait like one sent by a user.
    if (options.exitWithParent)
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    StateStore store(Facebook::normaliseAccount);
    // The state file is opened before the seed is read, so a seed replaces what the file loaded.
    if (!options.stateFile.isEmpty() && !store.open(options.stateFile, &error))
        return fail(error);
    if (!options.seedFile.isEmpty()) {
        QByteArray seed;
        if (!readSeed(options.seedFile, &seed, &error) || !store.replaceFromJson(seed, &error))
            return fail(QStringLiteral("--seed: ") + error);
    }

    // Signals are taken by one thread with sigwait, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server is built because new threads inherit the mask: the pool and proxy
    // threads never take SIGINT or SIGTERM, and the signals stay pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SandboxServer server(store, options.server);
    if (!server.bind(&error))
        return fail(error);
    std::printf("listening on %s\n", qPrintable(server.rootUrl()));
    std::printf("admin token %s\n", qPrintable(server.adminToken()));
    std::printf("site Service %s\n", qPrintable(server.serviceUrl()));
    std::printf("proxy %s\n", qPrintable(server.proxyUrl()));
    for (const auto& site : server.sites())
        std::printf("site %s %s\n", qPrintable(site->network()), qPrintable(server.siteUrl(*site)));
    // Stdout to a pipe is fully buffered; flushing lets a reader see the address lines as soon as
    // binding is done.
    std::fflush(stdout);

    // server is captured by reference; it outlives the thread because join comes before runMain
    // returns.
    std::thread signalWaiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool served = server.run();
    // Wake the signal thread if the server ended on its own.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return served ? 0 : 1;
}

} // namespace Sandbox
