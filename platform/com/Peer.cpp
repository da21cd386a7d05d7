/*
 * Provides the Unix-socket plumbing between clients and local servers. It covers a private
 * per-user folder, listening and connecting with a same-user check on each end, and starting a
 * server process fully detached. A one-byte pipe lets the server report that it listens. The
 * spawner passes the pipe's descriptor number in an environment variable; SignalReady reads it,
 * writes one byte and closes it, while the client blocks in WaitReady on the read end.
 */
#include "platform/com/Peer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Platform::Com {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool makeAddress(const QString& path, sockaddr_un* addr)
{
    const QByteArray native = QFile::encodeName(path);
    // sun_path needs room for a terminating zero, so a path filling the whole array is refused;
    // the memset supplies that zero.
    if (native.size() >= qsizetype(sizeof addr->sun_path))
        return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, native.constData(), size_t(native.size()));
    return true;
}
} // namespace

QString RuntimeFolder(QString* error)
{
    // A set runtime folder is used as given, without the private-folder check the fallback gets.
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return QFile::decodeName(xdg);
    // The fallback is named by the effective user id, so each user gets a separate folder.
    const QString fallback = QStringLiteral("/tmp/lumiveil-%1").arg(::geteuid());
    if (!EnsurePrivateFolder(fallback, error))
        return QString();
    return fallback;
}

bool EnsurePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is accepted here and checked below. A missing parent is created with
    // mkpath and the call repeats, so the leaf still gets mode 0700 and the checks.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno == ENOENT && QDir().mkpath(path))
            return EnsurePrivateFolder(path, error);
        setError(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    struct stat st { };
    // lstat does not follow links, so a symbolic link at the path fails as not a folder.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(path));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1 belongs to another user").arg(path));
        return false;
    }
    // Mode bits other than 0700 are corrected only after ownership by this user is confirmed.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        setError(error, QStringLiteral("cannot make %1 private").arg(path));
        return false;
    }
    return true;
}

bool IsAllowedPeer(uid_t peerUid, uid_t ownUid)
{
    // Only the same user id is accepted; root gets no exception.
    return peerUid == ownUid;
}

bool CheckPeer(int fd, pid_t* peerPid)
{
    ucred cred {};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the credentials the peer had when the connection was made. A short result
    // is refused.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    if (peerPid)
        *peerPid = cred.pid;
    return IsAllowedPeer(cred.uid, ::geteuid());
}

int ConnectUnix(const QString& path)
{
    sockaddr_un addr;
    if (!makeAddress(path, &addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The client checks the server too, so a socket bound by another user is never used.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !CheckPeer(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ListenUnix(const QString& path, QString* error)
{
    sockaddr_un addr;
    if (!makeAddress(path, &addr)) {
        setError(error, QStringLiteral("socket path too long: %1").arg(path));
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    // EADDRINUSE means a file already exists at the path; any other bind error ends here.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EADDRINUSE) {
            setError(error, QStringLiteral("bind: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
            return -1;
        }
        // A socket file is there: someone serves it, or it is left from a server that died.
        const int probe = ConnectUnix(path);
        // A successful connect means a live server. A failed one means a stale file, which is
        // removed before binding again.
        if (probe >= 0) {
            ::close(probe);
            setError(error, QStringLiteral("another server listens on %1").arg(path));
            ::close(fd);
            return -1;
        }
        ::unlink(addr.sun_path);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            setError(error, QStringLiteral("bind: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
            return -1;
        }
    }
    ::chmod(addr.sun_path, 0600);
    // The socket file has been made owner-only before listen starts accepting. The backlog of 64
    // bounds connections waiting for accept.
    if (::listen(fd, 64) != 0) {
        setError(error, QStringLiteral("listen: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SpawnDetached(
    const QString& program, const QStringList& args, const QStringList& extraEnv, int* readyFd, QString* error)
{
    int pipeFds[2] = { -1, -1 };
    // Both pipe ends are close-on-exec, so only the copy made for the server survives its exec.
    if (readyFd && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        setError(error, QStringLiteral("pipe failed"));
        return false;
    }
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls are allowed.
    std::vector<QByteArray> argStore { QFile::encodeName(program) };
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        // An inherited ready variable is dropped, so a server started by a server cannot pick up
        // its parent's descriptor number.
        if (!entry.startsWith("LUMIVEIL_READY_FD="))
            envStore.push_back(entry);
    }
    for (const QString& e : extraEnv)
        envStore.push_back(e.toLocal8Bit());
    int childReadyFd = -1;
    if (readyFd) {
        // The write end is duplicated to a descriptor without close-on-exec in the grandchild.
        childReadyFd = 200;
        // The server learns its ready descriptor's number from this variable.
        envStore.push_back(QByteArray("LUMIVEIL_READY_FD=") + QByteArray::number(childReadyFd));
    }
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray path = QFile::encodeName(program);
    // For diagnosing a server by hand, its errors can still go where the client's go.
    const bool keepStderr = !qEnvironmentVariableIsEmpty("LUMIVEIL_SERVER_STDERR");

    // The first child starts a new session and forks again before exiting. The server is therefore
    // orphaned rather than a child of the caller, and has no controlling terminal.
    const pid_t child = ::fork();
    if (child < 0) {
        if (readyFd) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        setError(error, QStringLiteral("fork failed"));
        return false;
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        // dup2 leaves the new descriptor without close-on-exec, so the write end stays open across
        // execve under that number.
        if (readyFd && ::dup2(pipeFds[1], childReadyFd) < 0)
            ::_exit(127);
        // A server outlives its client: holding the client's output streams would keep whoever
        // reads them (a terminal pipe, a test runner) waiting until the server ends.
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            if (!keepStderr)
                ::dup2(devNull, 2);
            // devNull is closed only if it is not one of the standard descriptors it was just
            // copied onto.
            if (devNull > 2)
                ::close(devNull);
        }
        // The server inherits nothing of ours but its ready pipe.
        if (readyFd) {
            ::close_range(3, unsigned(childReadyFd) - 1, 0);
            ::close_range(unsigned(childReadyFd) + 1, ~0u, 0);
        } else {
            ::close_range(3, ~0u, 0);
        }
        ::execve(path.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // Reaps the intermediate child, retrying on signal interruption. That child exits at once, so
    // this does not wait for the server.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // The parent's write end is closed so the read end sees end of file if the server exits
    // without signalling.
    if (readyFd) {
        ::close(pipeFds[1]);
        *readyFd = pipeFds[0];
    }
    // A failed intermediate child also closes the read end and resets *readyFd to -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (readyFd) {
            ::close(pipeFds[0]);
            *readyFd = -1;
        }
        setError(error, QStringLiteral("cannot start %1").arg(program));
        return false;
    }
    return true;
}

bool WaitReady(int readyFd, int timeoutMs)
{
    pollfd p { readyFd, POLLIN, 0 };
    for (;;) {
        // An interrupted poll starts over with the full timeout; a timeout or error gives false.
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char byte = 0;
        // A byte read means the server signalled; zero bytes means every write end closed first.
        return ::read(readyFd, &byte, 1) == 1;
    }
}

void SignalReady()
{
    const QByteArray value = qgetenv("LUMIVEIL_READY_FD");
    if (value.isEmpty())
        return;
    bool ok = false;
    const int fd = value.toInt(&ok);
    // Removed from the environment so processes the server starts do not inherit it.
    qunsetenv("LUMIVEIL_READY_FD");
    // Values below 3 are ignored, so a standard stream is never written to or closed.
    if (!ok || fd < 3)
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    ::close(fd);
}

} // namespace Platform::Com
