#include "setup/ProcessEnding.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Setup {

namespace {

constexpr int kTermWaitMs = 5000;
constexpr int kKillWaitMs = 5000;

QString ProcPath(pid_t pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The fields of /proc/<pid>/stat after the command name: state and parent.
bool ReadStat(pid_t pid, char* state, pid_t* parent)
{
    QFile file(ProcPath(pid, "stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The name is in parentheses and may itself hold ")" and blanks: the last ")" ends it.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = text.mid(close + 1).trimmed().split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return false;
    *state = fields[0].at(0);
    bool ok = false;
    *parent = pid_t(fields[1].toInt(&ok));
    return ok;
}

QList<pid_t> AllProcesses()
{
    QList<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid_t(pid));
    }
    return pids;
}

bool DescendsFrom(pid_t pid, pid_t ancestor)
{
    // Bounded: a parent chain is never longer than the number of processes, and a process
    // that ends meanwhile stops the walk.
    for (int steps = 0; steps < 4096 && pid > 1; ++steps) {
        char state = 0;
        pid_t parent = 0;
        if (!ReadStat(pid, &state, &parent))
            return false;
        if (parent == ancestor)
            return true;
        pid = parent;
    }
    return false;
}

bool NameMatches(pid_t pid, const QString& name)
{
    const QString exe = QFile::symLinkTarget(ProcPath(pid, "exe"));
    if (!exe.isEmpty()) {
        QString fileName = QFileInfo(exe).fileName();
        const QString deleted = QStringLiteral(" (deleted)");
        if (fileName.endsWith(deleted))
            fileName.chop(deleted.size());
        return fileName.compare(name, Qt::CaseInsensitive) == 0;
    }
    QFile comm(ProcPath(pid, "comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    const QString kernelName = QString::fromLocal8Bit(comm.readAll()).trimmed();
    return !kernelName.isEmpty() && kernelName.compare(name.left(15), Qt::CaseInsensitive) == 0;
}

bool InScope(pid_t pid, const QString& name, const ProcessScope& scope)
{
    if (pid <= 1 || pid == ::getpid())
        return false;
    char state = 0;
    pid_t parent = 0;
    if (!ReadStat(pid, &state, &parent) || state == 'Z' || state == 'X')
        return false;
    if (scope.ancestor > 0 && !DescendsFrom(pid, scope.ancestor))
        return false;
    return NameMatches(pid, name);
}

QList<pid_t> Descendants(pid_t root)
{
    QList<pid_t> found;
    const QList<pid_t> all = AllProcesses();
    QList<pid_t> frontier { root };
    while (!frontier.isEmpty()) {
        const pid_t parentPid = frontier.takeFirst();
        for (pid_t pid : all) {
            char state = 0;
            pid_t parent = 0;
            if (pid != root && !found.contains(pid) && ReadStat(pid, &state, &parent) && parent == parentPid) {
                found.append(pid);
                frontier.append(pid);
            }
        }
    }
    return found;
}

// A process to be ended, held by a pidfd so that its id cannot be taken by another meanwhile.
struct Target {
    pid_t pid = 0;
    int fd = -1;
};

int OpenPidFd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool Signal(const Target& target, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, target.fd, signal, nullptr, 0) == 0;
}

// Waits until every target has ended or the time is over; returns those still running.
QList<Target> WaitForEnd(QList<Target> targets, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!targets.isEmpty()) {
        QList<pollfd> fds;
        for (const Target& target : targets)
            fds.append({ target.fd, POLLIN, 0 });
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), int(left));
        if (ready < 0 && errno != EINTR)
            break;
        QList<Target> running;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                ::close(targets[i].fd);
            else
                running.append(targets[i]);
        }
        targets = running;
    }
    return targets;
}

} // namespace

QList<pid_t> FindProcesses(const QString& name, const ProcessScope& scope)
{
    QList<pid_t> found;
    for (pid_t pid : AllProcesses()) {
        if (InScope(pid, name, scope))
            found.append(pid);
    }
    return found;
}

QList<pid_t> EndProcesses(const QStringList& names, const ProcessScope& scope)
{
    QList<pid_t> signalled;
    for (const QString& name : names) {
        QList<Target> targets;
        for (pid_t pid : FindProcesses(name, scope)) {
            Target target { pid, OpenPidFd(pid) };
            if (target.fd < 0)
                continue;
            // Checked again now that the id is held: the first look may have seen another.
            if (!InScope(pid, name, scope) || !Signal(target, SIGTERM)) {
                ::close(target.fd);
                continue;
            }
            signalled.append(pid);
            targets.append(target);
        }
        QList<Target> stubborn = WaitForEnd(targets, kTermWaitMs);
        for (const Target& target : stubborn) {
            // The tree is listed first (its members are re-parented once the process has gone)
            // and the process is killed first, so that it cannot react to its children's end.
            const QList<pid_t> tree = Descendants(target.pid);
            Signal(target, SIGKILL);
            for (pid_t child : tree)
                ::kill(child, SIGKILL);
        }
        for (const Target& target : WaitForEnd(stubborn, kKillWaitMs))
            ::close(target.fd);
    }
    return signalled;
}

} // namespace Setup
