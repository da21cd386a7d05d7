// Every program that holds passwords protects its memory before it does anything else: it is
// not dumpable and can write no core file. Each program is run for real and stopped by the
// test just before it ends (a ptrace exit stop), where /proc still shows its state:
//   - a non-dumpable process's /proc files belong to root, whoever runs it. So the program
//     runs as uid 65534 when the test runs as root (root's own files are root's anyway);
//   - /proc/<pid>/limits shows the core file limits.
// /bin/true, which protects nothing, shows that the check tells the two apart.

#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

struct Observed {
    bool stoppedAtExit = false;
    std::string name; // the kernel's name for it (is it the program, not a failed exec?)
    uid_t procOwner = uid_t(-1); // owner of /proc/<pid>/status
    std::string coreLimits; // "soft hard" from /proc/<pid>/limits
};

std::string ReadProcFile(pid_t pid, const char* file)
{
    QFile in(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
}

void Inspect(pid_t pid, Observed* seen)
{
    seen->stoppedAtExit = true;
    seen->name = ReadProcFile(pid, "comm");
    if (!seen->name.empty() && seen->name.back() == '\n')
        seen->name.pop_back();
    struct stat info { };
    if (::stat(QStringLiteral("/proc/%1/status").arg(pid).toLocal8Bit().constData(), &info) == 0)
        seen->procOwner = info.st_uid;
    const std::string limits = ReadProcFile(pid, "limits");
    const std::size_t line = limits.find("Max core file size");
    if (line != std::string::npos) {
        char soft[32] = {};
        char hard[32] = {};
        if (std::sscanf(limits.c_str() + line + 18, "%31s %31s", soft, hard) == 2)
            seen->coreLimits = std::string(soft) + " " + hard;
    }
}

// Runs program (as runAs when that is not our own uid) in a private environment and looks at
// it at its exit stop. A program that does not end within a minute is killed, which ends it
// through the same stop.
Observed RunToExit(const QString& program, const QStringList& args, uid_t runAs, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "LUMIVEIL_SYSTEM_ROOT", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME",
             "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME" })
        env.insert(QLatin1String(name), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMIVEIL_HOST_IDLE_MS"), QStringLiteral("50"));
    env.insert(QStringLiteral("LUMIVEIL_KEEPER_IDLE_MS"), QStringLiteral("50"));
    env.insert(QStringLiteral("LUMIVEIL_CHROMIUM"), QStringLiteral("/bin/false"));
    // LeakSanitizer's own tracer cannot attach to a traced process.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
        env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    std::vector<QByteArray> store { QFile::encodeName(program) };
    for (const QString& a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (const QString& e : env.toStringList())
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Observed seen;
    const pid_t pid = ::fork();
    if (pid < 0)
        return seen;
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (runAs != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(runAs) != 0 || ::setuid(runAs) != 0))
            ::_exit(126);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    std::atomic<bool> ended { false };
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ended)
            ::kill(pid, SIGKILL);
    });
    int status = 0;
    bool first = true;
    while (::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (!WIFSTOPPED(status))
            continue;
        if (first) {
            // Stopped by the exec: from here on, stop it again when it ends.
            first = false;
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
            continue;
        }
        if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            Inspect(pid, &seen);
            ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
            continue;
        }
        // Any other signal goes on to the program as it would have without us.
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
    }
    ended = true;
    watchdog.join();
    return seen;
}

// Whether uid may run the program at path: a build tree below a private folder (a clone in
// mktemp -d's 0700 folder) is out of another user's reach.
bool RunnableBy(uid_t uid, const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (uid != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        ::_exit(::access(file.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Program {
    const char* file; // in the build's bin folder, or an absolute path
    QStringList args;
    bool hardened;
};

TEST(ProgramHardening, ProgramsThatHoldPasswordsAreNotDumpableAndWriteNoCore)
{
    const uid_t runAs = ::geteuid() == 0 ? kNobody : ::geteuid();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ::chmod(QFile::encodeName(home.path()).constData(), 0777);
    // As root the programs run as another user, whose /proc files tell whether it is dumpable.
    const QString probe = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/lumiveilctl");
    if (!RunnableBy(runAs, probe))
        GTEST_SKIP() << "uid " << runAs << " cannot reach " << probe.toStdString()
                     << ": the build tree lies below a folder private to its owner";

    const Program programs[] = {
        { "/bin/true", {}, false },
        { "Lumiveil", {}, true },
        { "lumiveilctl", { "add", "Facebook", "someone@example.com" }, true },
        { "LumiveilQuery", { "-Embedding" }, true },
        { "LumiveilBrowserKeeper", {}, true },
        { "lumiveil-reg", { "query", "HKCU\\Software" }, true },
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.file);
        const QString file = QLatin1String(p.file);
        const QString path
            = file.startsWith(QLatin1Char('/')) ? file : LumiveilTest::TestEnvironment::buildBinDir() + QLatin1Char('/') + file;
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        const Observed seen = RunToExit(path, p.args, runAs, home);
        ASSERT_TRUE(seen.stoppedAtExit);
        ASSERT_EQ(seen.name, file.section(QLatin1Char('/'), -1).left(15).toStdString()) << "it ran the program";
        if (p.hardened) {
            EXPECT_EQ(seen.procOwner, 0u) << "not dumpable: its /proc files are root's";
            EXPECT_EQ(seen.coreLimits, "0 0");
        } else {
            EXPECT_EQ(seen.procOwner, runAs);
        }
    }
}

} // namespace
