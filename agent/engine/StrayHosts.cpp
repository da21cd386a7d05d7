// Ending browser host processes left over from earlier attempts (a host that hung, or one
// whose client died), before a new host is created and when the agent goes away.
//
// Processes are found through /proc, by the name the kernel records for the program (at most
// 15 characters) and, for longer names, the file name of the command's first word, compared
// without regard to case. Only processes of this user are looked at, so the clean-up can
// never reach another user's hosts, and of those only hosts that no other live process
// started: a host started for another run (the desktop program's, another lumiveilctl) is
// that run's, not stray. Waiting for processes to end uses pidfds, not sleeps.
//
// Hosts hold passwords and make themselves non-dumpable; the kernel then hides their
// environment from other processes of the same user, but not their directory's owner, name,
// state or command line. So everything here reads only those, and the starting client comes
// from the command line.

#include "agent/engine/BrowserHostClient.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"

#include "platform/com/Peer.h"
#include "platform/com/Registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Engine {

namespace {

constexpr int kKernelNameChars = 15;

QString StripName(QString command)
{
    // Spaces and double quotes off both ends, then the directory part.
    while (!command.isEmpty() && (command.front() == u' ' || command.front() == u'"'))
        command.remove(0, 1);
    while (!command.isEmpty() && (command.back() == u' ' || command.back() == u'"'))
        command.chop(1);
    const qsizetype slash = command.lastIndexOf(u'/');
    return slash >= 0 ? command.mid(slash + 1) : command;
}

bool IsOurs(const QString& procDir)
{
    struct stat info { };
    if (::stat(QFile::encodeName(procDir).constData(), &info) != 0)
        return false;
    return info.st_uid == ::geteuid();
}

QString ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(4096));
}

// A process that has ended but not been reaped yet (state Z or X) runs no more.
bool HasEnded(const QString& procDir)
{
    const QString stat = ReadSmallFile(procDir + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(u')');
    if (close < 0 || close + 2 >= stat.size())
        return true;
    const QChar state = stat.at(close + 2);
    return state == u'Z' || state == u'X';
}

// The process that started the host (its command line names it); 0 when it does not say.
qint64 StartingClient(const QString& procDir)
{
    QFile file(procDir + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix(Platform::Com::kClientPidArgument);
    const QList<QByteArray> words = file.readAll().split('\0');
    // The program's own name comes first and is never the argument.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i].startsWith(prefix))
            return words[i].mid(prefix.size()).toLongLong();
    }
    return 0;
}

// Whether another live process (not this one) started the host: then it belongs to that
// process's run.
bool OwnedByAnotherLiveProcess(const QString& procDir)
{
    const qint64 client = StartingClient(procDir);
    if (client <= 0 || client == ::getpid())
        return false;
    const QString clientDir = QStringLiteral("/proc/%1").arg(client);
    return QFileInfo::exists(clientDir) && !HasEnded(clientDir);
}

bool ProgramMatches(const QString& procDir, const QString& exeName)
{
    const QString comm = ReadSmallFile(procDir + QStringLiteral("/comm")).trimmed();
    if (comm.compare(exeName.left(kKernelNameChars), Qt::CaseInsensitive) != 0)
        return false;
    if (exeName.size() <= kKernelNameChars)
        return true;
    // The kernel's name is cut short: confirm by the file name of the command's first word.
    const QString command = ReadSmallFile(procDir + QStringLiteral("/cmdline")).section(QChar(0), 0, 0);
    return QFileInfo(command).fileName().compare(exeName, Qt::CaseInsensitive) == 0;
}

int OpenPidFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits until none of the processes runs any more or timeoutMs passed. True when all ended.
bool WaitForExit(const QList<qint64>& pids, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (qint64 pid : pids) {
        const int fd = OpenPidFd(pid);
        if (fd < 0)
            continue; // gone already (or pidfds unavailable: the final scan decides)
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd entry { fd, POLLIN, 0 };
            const int ready = ::poll(&entry, 1, static_cast<int>(left));
            if (ready != 0 && !(ready < 0 && errno == EINTR))
                break;
        }
        ::close(fd);
    }
    return true;
}

} // namespace

QString HostExecutableName()
{
    QString& cached = State().hostExecutableName;
    if (cached.isEmpty()) {
        Platform::Com::ClassLookup lookup;
        if (Platform::Com::SUCCEEDED(Platform::Com::LookupClass(CLSID_BrowserHost, &lookup))
            && lookup.server == Platform::Com::ServerKind::Local)
            cached = StripName(lookup.command.left(260));
    }
    return cached;
}

QList<qint64> FindHostProcesses(const QString& exeName)
{
    QList<qint64> pids;
    if (exeName.isEmpty())
        return pids;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        if (IsOurs(procDir) && ProgramMatches(procDir, exeName) && !HasEnded(procDir)
            && !OwnedByAnotherLiveProcess(procDir))
            pids.append(pid);
    }
    return pids;
}

int EndStrayHosts(const QString& exeName)
{
    if (exeName.isEmpty())
        return 0;
    QList<qint64> pids = FindHostProcesses(exeName);
    if (pids.isEmpty())
        return 0;
    // A host whose last client just went away ends by itself shortly; give it the chance.
    WaitForExit(pids, kStrayWaitMs);
    pids = FindHostProcesses(exeName);
    for (qint64 pid : pids) {
        // SIGKILL is what TerminateProcess is. When even that is refused (the process changed
        // its identity), nothing stronger is available to this user; the final count says so.
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    if (!pids.isEmpty())
        WaitForExit(pids, kStrayAfterKillWaitMs);
    return static_cast<int>(FindHostProcesses(exeName).size());
}

} // namespace Engine
