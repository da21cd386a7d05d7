/*
 * Sends one registered message, by name, to every window of a class in other processes and counts
 * the answers. BroadcastToClass encodes the request once, then walks each folder from
 * WindowFoldersToSearch in name order and hands each matching socket file to SendOne, one at a
 * time. SendOne connects, checks the peer's user id, writes the request and waits up to timeoutMs
 * for a fixed-size reply. A refused connection marks the file as left behind, and RemoveStale
 * unlinks it.
 */
#include "platform/messages/CrossProcess.h"

#include "platform/messages/RuntimeFolder.h"
#include "platform/messages/WindowWire.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Stale means the connect was refused, so no process listens behind the socket file and the caller
// may delete it; NotAnswered leaves the file alone.
enum class Outcome { Answered, NotAnswered, Stale };

class Socket {
public:
    explicit Socket(int fd)
        : m_fd(fd)
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads the connected peer's credentials with SO_PEERCRED and refuses when the call fails or
// returns a short structure.
bool ReceiverTrusted(int fd)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    const uid_t self = ::geteuid();
    // root talks to every user's windows; anyone else only to its own (or root's).
    return self == 0 || WindowWire::PeerAllowed(peer.uid, self);
}

// One round trip to one socket; *result is written only on Answered. A path of sizeof(sun_path)
// bytes or more is refused, so the zeroed last byte stays as the terminator.
Outcome SendOne(const QByteArray& path, const QByteArray& request, DWORD timeoutMs, LRESULT* result)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<int>(sizeof(address.sun_path)))
        return Outcome::NotAnswered;
    std::memcpy(address.sun_path, path.constData(), path.size());

    // Nonblocking, so neither connect nor recv can stall past the deadline; Socket closes the
    // descriptor on every return below.
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return Outcome::NotAnswered;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return errno == ECONNREFUSED ? Outcome::Stale : Outcome::NotAnswered; // EAGAIN: backlog full
    if (!ReceiverTrusted(socket.fd()))
        return Outcome::NotAnswered;
    // A partial send counts as failure; MSG_NOSIGNAL turns a closed peer into an error instead of
    // SIGPIPE.
    if (::send(socket.fd(), request.constData(), request.size(), MSG_NOSIGNAL) != request.size())
        return Outcome::NotAnswered;

    // The time limit covers only the wait for the reply, not the connect or the send.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray reply;
    while (reply.size() < WindowWire::kReplyBytes) {
        // Rounding up keeps a fraction of time: with 0.3 ms left this gives 1, not 0, so the loop
        // polls once more instead of giving up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Outcome::NotAnswered;
        pollfd entry { socket.fd(), POLLIN, 0 };
        // poll takes an int, so each wait is capped at 60000 ms and the loop recomputes; a
        // timeoutMs of 150000 becomes waits of 60000, 60000 and 30000.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue; // re-check the time left
        char chunk[WindowWire::kReplyBytes];
        // Asks only for the bytes still missing, so it never reads past the fixed-size reply.
        const ssize_t got = ::recv(socket.fd(), chunk, WindowWire::kReplyBytes - reply.size(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return Outcome::NotAnswered; // refused or hung up
        reply.append(chunk, static_cast<int>(got));
    }
    WindowWire::Reply decoded;
    // The receiver also replies with statuses such as Hung or NoWindow; those count as not
    // answered.
    if (!WindowWire::DecodeReply(reply, &decoded) || decoded.status != WindowWire::Status::Answered)
        return Outcome::NotAnswered;
    *result = decoded.result;
    return Outcome::Answered;
}

// lstat does not follow a link, and only a socket file is unlinked.
void RemoveStale(const QByteArray& path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(path.constData());
}

} // namespace

// *error is set only on the two early returns; answers are appended to *results, which is never
// cleared here.
int BroadcastToClass(const QString& className, const QString& messageName, WPARAM wParam, LPARAM lParam,
    DWORD timeoutMs, QList<LRESULT>* results, QString* error)
{
    if (className.isEmpty()) {
        if (error)
            *error = QStringLiteral("No window class given");
        return 0;
    }
    const QByteArray request = WindowWire::EncodeRequest({ messageName, wParam, lParam });
    if (request.isEmpty()) {
        if (error)
            *error = QStringLiteral("The message name is empty or too long");
        return 0;
    }

    int answered = 0;
    for (const QString& folder : WindowFoldersToSearch()) {
        const QDir dir(folder);
        // QDir::System is needed because socket files are neither regular files nor folders to
        // QDir.
        const QStringList entries = dir.entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : entries) {
            if (!WindowWire::IsSocketOfClass(name, className))
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(name));
            LRESULT result = 0;
            switch (SendOne(path, request, timeoutMs, &result)) {
            case Outcome::Answered:
                ++answered;
                if (results)
                    results->append(result);
                break;
            case Outcome::Stale:
                RemoveStale(path);
                break;
            case Outcome::NotAnswered:
                break;
            }
        }
    }
    return answered;
}

} // namespace Platform
