/*
 * Starts a program detached, as a session's user, by a double fork. The first child makes a new
 * session, forks, reports the grandchild's pid through a close-on-exec pipe and exits at once. The
 * grandchild drops to the user's groups, gid and uid, changes folder, sends its standard streams
 * to /dev/null and execs with an environment built before the fork. The caller reaps only the
 * first child, so the grandchild is re-parented and never waited for.
 */
#include "service/UserLaunch.h"

#include "common/ErrorText.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Service {

namespace {

struct UserRecord {
    QByteArray name;
    QByteArray home;
    QByteArray shell;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// An unknown uid makes the lookup fail, as does a passwd entry that does not fit the fixed
// 16384-byte buffer.
bool ReadUser(uid_t uid, UserRecord* user)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    user->name = entry.pw_name;
    user->home = entry.pw_dir;
    user->shell = entry.pw_shell && *entry.pw_shell ? QByteArray(entry.pw_shell) : QByteArray("/bin/sh");
    user->gid = entry.pw_gid;
    int count = 32;
    user->groups.resize(count);
    // getgrouplist returns -1 when 32 slots are too few and sets count to the number needed, so
    // the list is grown and read again. The final resize trims it to the count actually filled.
    if (::getgrouplist(entry.pw_name, entry.pw_gid, user->groups.data(), &count) < 0) {
        user->groups.resize(count);
        ::getgrouplist(entry.pw_name, entry.pw_gid, user->groups.data(), &count);
    }
    user->groups.resize(count);
    return true;
}

// The child's whole environment: the user's basics, then the session's values over them.
QList<QByteArray> ChildEnvironment(const UserRecord& user, const GraphicalSession& session)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QFile::decodeName(user.home));
    environment.insert(QStringLiteral("USER"), QFile::decodeName(user.name));
    environment.insert(QStringLiteral("LOGNAME"), QFile::decodeName(user.name));
    environment.insert(QStringLiteral("SHELL"), QFile::decodeName(user.shell));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    // Session values replace the basics: a session HOME overrides the passwd home, and the fixed
    // PATH stays only if the session has none.
    environment.insert(session.environment);
    QList<QByteArray> entries;
    for (const QString& entry : environment.toStringList())
        entries.append(entry.toLocal8Bit());
    return entries;
}

// Writes all of data to fd from the forked child (only async-signal-safe calls there).
void WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        // After a short write the rest is written, and EINTR retries. Any other error gives up
        // silently.
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            bytes += written;
            size -= size_t(written);
        }
    }
}

} // namespace

bool LaunchInSession(const QString& program, const GraphicalSession& session, qint64* pid, QString* error)
{
    if (session.uid == 0)
        return Common::Fail(error, QStringLiteral("session %1 is root's; nothing is started there").arg(session.id));
    UserRecord user;
    if (!ReadUser(session.uid, &user))
        return Common::Fail(
            error, QStringLiteral("the user %1 of session %2 is unknown").arg(session.uid).arg(session.id));
    const bool switchUser = ::geteuid() != session.uid;
    const QByteArray path = QFile::encodeName(program);
    const QString home = session.environment.value(QStringLiteral("HOME"), QFile::decodeName(user.home));
    const QByteArray workingFolder = QFile::encodeName(home);
    const QList<QByteArray> environmentEntries = ChildEnvironment(user, session);
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv { const_cast<char*>(path.constData()), nullptr };
    std::vector<char*> envp;
    for (const QByteArray& entry : environmentEntries)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);

    // The pipe reports the grandchild's pid, then either nothing (the exec succeeded and
    // closed it) or the errno of the step that failed.
    int report[2];
    // O_CLOEXEC closes the write end when execve succeeds, so the parent's read meets end of file
    // instead of an errno.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return Common::Fail(
            error, QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return Common::Fail(
            error, QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The intermediate child writes the grandchild's pid, or -1 when this fork failed, and
        // exits. Only the grandchild goes on below.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            const pid_t reported = grandchild > 0 ? grandchild : -1;
            WriteAll(report[1], &reported, sizeof reported);
            ::_exit(0);
        }
        // Groups are set first, then the gid, then the uid, because after setuid the others can no
        // longer be changed. The uid checks set no errno, so EPERM is reported when errno is zero.
        int failure = 0;
        // Root becomes the user; a service that already runs as the user (a test) stays as it is.
        if (switchUser
            && (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0
                || ::setuid(session.uid) != 0 || ::getuid() != session.uid || ::geteuid() != session.uid))
            failure = errno ? errno : EPERM;
        // The home folder is tried first and "/" after it. The launch fails only when both fail.
        if (!failure && ::chdir(workingFolder.constData()) != 0 && ::chdir("/") != 0)
            failure = errno;
        if (!failure) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
                // When /dev/null opened as 0, 1 or 2, it is itself a standard descriptor and stays
                // open.
                if (null > 2)
                    ::close(null);
            }
            ::execve(argv[0], argv.data(), envp.data());
            // This line is reached only when execve returned, which happens only on failure.
            // execve does no PATH search, so program must be a path.
            failure = errno;
        }
        WriteAll(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Only the intermediate child is waited for. It exits right after its one write, so this wait
    // is short.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    pid_t started = -1;
    int failure = 0;
    const auto readValue = [&](void* value, size_t size) {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(report[0], static_cast<char*>(value) + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    };
    // The errno read blocks until the grandchild execs or exits, since it holds the write end
    // until then. End of file there means the exec succeeded.
    const bool havePid = readValue(&started, sizeof started);
    const bool failed = havePid && readValue(&failure, sizeof failure);
    ::close(report[0]);
    // A missing pid, or -1, means the second fork or the intermediate child failed.
    if (!havePid || started <= 0)
        return Common::Fail(error, QStringLiteral("cannot start %1: the launcher failed").arg(program));
    if (failed)
        return Common::Fail(error,
            QStringLiteral("cannot start %1 as user %2: %3")
                .arg(program, QFile::decodeName(user.name), QString::fromLocal8Bit(std::strerror(failure))));
    if (pid)
        *pid = started;
    return true;
}

} // namespace Service
