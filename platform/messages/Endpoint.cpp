// The receiving side of cross-process window messages (see WindowWire.h for the format).
//
// One thread per process serves every published window: it accepts connections, refuses
// callers of another user (root excepted), reads one request, and queues the message to the
// window's thread without waiting for it. The window's thread answers through a completion
// that wakes this thread, which writes the reply. A hung window therefore never stalls the
// other windows; its caller simply gives up at its own time limit and hangs up.

#include "platform/messages/Messages.h"
#include "platform/messages/Publication.h"
#include "platform/messages/RuntimeFolder.h"
#include "platform/messages/ThreadQueue.h"
#include "platform/messages/WindowWire.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Detail {

namespace {

using Clock = std::chrono::steady_clock;
using WindowWire::Reply;
using WindowWire::Status;

// A caller has this long to deliver its request after connecting.
constexpr auto kRequestTimeLimit = std::chrono::seconds(5);
constexpr int kBacklog = 16;

struct Listener {
    int fd = -1;
    HWND hwnd = nullptr;
    QByteArray path;
};

struct Connection {
    int fd = -1;
    HWND hwnd = nullptr;
    QByteArray buffer;
    Clock::time_point deadline;
    bool waitingForWindow = false;
};

struct Completion {
    quint64 connection;
    Reply reply;
};

class Endpoint {
public:
    int Publish(HWND hwnd, const QString& className, QString* error);
    void Withdraw(int id);

private:
    bool EnsureThread();
    void Signal();
    void Run();
    void Accept(const Listener& listener);
    void Read(quint64 id, Connection& connection);
    void Handle(quint64 id, Connection& connection, const WindowWire::Request& request);
    void Answer(quint64 id, const Reply& reply);
    void Drop(quint64 id);

    std::mutex m_mutex; // guards the members down to m_completions
    std::map<int, Listener> m_listeners;
    std::vector<int> m_closing;
    std::deque<Completion> m_completions;
    int m_wake = -1;
    bool m_started = false;
    int m_nextId = 1;
    quint64 m_serial = 0;

    // Endpoint thread only.
    std::map<quint64, Connection> m_connections;
    quint64 m_nextConnection = 1;
};

Endpoint& TheEndpoint()
{
    // Its thread runs until the process ends, so the object is never destroyed.
    static auto* endpoint = new Endpoint;
    return *endpoint;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

void SendAll(int fd, const QByteArray& bytes)
{
    // A fresh socket's buffer takes a reply whole; a caller that vanished is no concern.
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
}

int Endpoint::Publish(HWND hwnd, const QString& className, QString* error)
{
    QString folder;
    if (!EnsureOwnWindowFolder(&folder, error))
        return 0;

    std::lock_guard lock(m_mutex);
    const QString path = folder + QLatin1Char('/') + WindowWire::SocketFileName(className, ::getpid(), ++m_serial);
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (native.size() >= static_cast<int>(sizeof(address.sun_path))) {
        SetError(error, QStringLiteral("The socket path %1 is too long").arg(path));
        return 0;
    }
    std::memcpy(address.sun_path, native.constData(), native.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetError(error, QStringLiteral("Cannot create a socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
    // The name holds our pid: a file of that name is a leftover of an earlier process.
    ::unlink(native.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::chmod(native.constData(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
        SetError(
            error, QStringLiteral("Cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        ::unlink(native.constData());
        return 0;
    }
    const int id = m_nextId++;
    m_listeners[id] = Listener { fd, hwnd, native };
    if (!EnsureThread()) {
        SetError(error, QStringLiteral("Cannot start the window endpoint"));
        m_listeners.erase(id);
        ::close(fd);
        ::unlink(native.constData());
        return 0;
    }
    Signal();
    return id;
}

void Endpoint::Withdraw(int id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end())
        return;
    // Gone from the folder at once; the endpoint thread closes the socket (it alone closes
    // descriptors it may be polling).
    ::unlink(it->second.path.constData());
    m_closing.push_back(it->second.fd);
    m_listeners.erase(it);
    Signal();
}

bool Endpoint::EnsureThread()
{
    if (m_started)
        return true;
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        return false;
    std::thread([this] { Run(); }).detach();
    m_started = true;
    return true;
}

void Endpoint::Signal()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof(one));
}

void Endpoint::Run()
{
    std::vector<pollfd> fds;
    std::vector<std::pair<bool, quint64>> owners; // (is listener, id) per entry after the first
    for (;;) {
        std::vector<Listener> listeners;
        std::deque<Completion> completions;
        {
            std::lock_guard lock(m_mutex);
            for (const int fd : m_closing)
                ::close(fd);
            m_closing.clear();
            completions.swap(m_completions);
            for (const auto& [id, listener] : m_listeners)
                listeners.push_back(listener);
        }
        for (const Completion& done : completions)
            Answer(done.connection, done.reply);

        fds.clear();
        owners.clear();
        fds.push_back({ m_wake, POLLIN, 0 });
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            fds.push_back({ listeners[i].fd, POLLIN, 0 });
            owners.emplace_back(true, i);
        }
        auto nearest = Clock::time_point::max();
        for (const auto& [id, connection] : m_connections) {
            fds.push_back({ connection.fd, POLLIN, 0 });
            owners.emplace_back(false, id);
            if (!connection.waitingForWindow)
                nearest = std::min(nearest, connection.deadline);
        }
        int timeout = -1;
        if (nearest != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }

        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof(count));
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const auto [isListener, id] = owners[i - 1];
            if (isListener) {
                Accept(listeners[id]);
            } else if (const auto it = m_connections.find(id); it != m_connections.end()) {
                Read(id, it->second);
            }
        }
        const auto now = Clock::now();
        std::vector<quint64> expired;
        for (const auto& [id, connection] : m_connections) {
            if (!connection.waitingForWindow && connection.deadline <= now)
                expired.push_back(id);
        }
        for (const quint64 id : expired)
            Drop(id);
    }
}

void Endpoint::Accept(const Listener& listener)
{
    for (;;) {
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred peer {};
        socklen_t size = sizeof(peer);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)
            || !WindowWire::PeerAllowed(peer.uid, ::geteuid())) {
            ::close(fd);
            continue;
        }
        Connection connection;
        connection.fd = fd;
        connection.hwnd = listener.hwnd;
        connection.deadline = Clock::now() + kRequestTimeLimit;
        m_connections.emplace(m_nextConnection++, std::move(connection));
    }
}

void Endpoint::Read(quint64 id, Connection& connection)
{
    char chunk[WindowWire::kMaxRequestBytes + 1];
    const ssize_t got = ::recv(connection.fd, chunk, sizeof(chunk), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // End of stream, an error, or anything after the request: the caller is done or talks
    // nonsense.
    if (got <= 0 || connection.waitingForWindow) {
        Drop(id);
        return;
    }
    connection.buffer.append(chunk, static_cast<int>(got));
    WindowWire::Request request;
    switch (WindowWire::DecodeRequest(connection.buffer, &request)) {
    case WindowWire::Parse::Invalid:
        Drop(id);
        return;
    case WindowWire::Parse::NeedMore:
        return;
    case WindowWire::Parse::Complete:
        Handle(id, connection, request);
        return;
    }
}

void Endpoint::Handle(quint64 id, Connection& connection, const WindowWire::Request& request)
{
    if (!IsWindow(connection.hwnd)) {
        Answer(id, Reply { Status::NoWindow, 0 });
        return;
    }
    // A name this process never registered means nothing to its windows: they answer 0, as
    // a window procedure does with a message it does not handle. Registering it here would
    // let callers grow the process's table without bound.
    const UINT message = FindRegisteredWindowMessage(request.messageName);
    if (message == 0) {
        Answer(id, Reply { Status::Answered, 0 });
        return;
    }
    if (IsHungAppWindow(connection.hwnd)) {
        Answer(id, Reply { Status::Hung, 0 });
        return;
    }
    connection.waitingForWindow = true;
    const bool queued = SendMessageAsync(
        connection.hwnd, message, request.wParam, request.lParam, [this, id](bool delivered, LRESULT result) {
            std::lock_guard lock(m_mutex);
            m_completions.push_back({ id, Reply { delivered ? Status::Answered : Status::NoWindow, result } });
            Signal();
        });
    if (!queued)
        Answer(id, Reply { Status::NoWindow, 0 });
}

void Endpoint::Answer(quint64 id, const Reply& reply)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return; // the caller gave up already
    SendAll(it->second.fd, WindowWire::EncodeReply(reply));
    Drop(id);
}

void Endpoint::Drop(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    ::close(it->second.fd);
    m_connections.erase(it);
}

} // namespace

int PublishWindow(HWND hwnd, const QString& className, QString* error)
{
    return TheEndpoint().Publish(hwnd, className, error);
}

void WithdrawWindow(int publication)
{
    TheEndpoint().Withdraw(publication);
}

} // namespace Platform::Detail
