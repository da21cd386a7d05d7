/*
 * Runs a local server's accept-and-serve loop on one thread, polling a listening Unix socket, an
 * eventfd for wake-ups and every client socket together. Each readable client decodes framed calls
 * and answers them. Each client's stub keeps the objects it handed out under numeric ids with a
 * per-id reference count, so a release or a dropped connection frees the server's references. When
 * the module lock count reaches zero, the module listener wakes the loop, which ends after the
 * idle or start grace unless a lock reappears. RequestLocalServerExit sets a flag and wakes the
 * same loop from any thread.
 */
#include "platform/com/LocalServer.h"

#include "platform/com/Activation.h"
#include "platform/com/Peer.h"
#include "platform/com/Wire.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Com {

namespace {

using Clock = std::chrono::steady_clock;

// Set by RunLocalServer before serving and reset to -1 before the descriptor is closed, so wake
// writes nothing when no loop runs.
std::atomic<int> g_wakeFd { -1 };
std::atomic<bool> g_exitRequested { false };

void wake()
{
    const int fd = g_wakeFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        // Adding 1 to the eventfd counter makes it readable and ends the loop's poll. The result
        // is ignored: a counter too full to add to is already readable.
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
}

// One client connection: its socket, its partial input, and the references it holds.
class CClientStub {
public:
    explicit CClientStub(int fd)
        : m_fd(fd)
    {
    }
    ~CClientStub()
    {
        // The client is gone: its references go with it (COM's rundown).
        m_objects.clear();
        ::close(m_fd);
    }

    int fd() const { return m_fd; }

    // Reads what is available and serves every complete frame. false: drop this client.
    bool onReadable()
    {
        char buffer[65536];
        for (;;) {
            // Non-blocking reads drain everything the socket has now. EAGAIN means drained; zero
            // bytes means the peer closed.
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_input.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            return false; // closed or failed
        }
        QByteArray payload;
        for (;;) {
            // Serves every complete buffered frame in order. A partial frame stays in m_input
            // until more bytes arrive.
            const auto result = m_input.next(&payload);
            if (result == Wire::CFrameBuffer::Result::NeedMore)
                return true;
            if (result == Wire::CFrameBuffer::Result::Bad || !serve(payload))
                return false;
        }
    }

private:
    struct Entry {
        ComPtr<IDispatch> object;
        // How many times this object has been marshalled to the client and not yet released.
        std::uint64_t refs = 0;
    };

    bool serve(const QByteArray& payload)
    {
        // The payload's first byte selects the operation. An operation outside the switch drops
        // the client.
        switch (Wire::Op(std::uint8_t(payload.at(0)))) {
        case Wire::Op::Hello:
            return handle<Wire::HelloCall>(payload, &CClientStub::onHello);
        case Wire::Op::CreateInstance:
            return handle<Wire::CreateInstanceCall>(payload, &CClientStub::onCreateInstance);
        case Wire::Op::QueryInterface:
            return handle<Wire::QueryInterfaceCall>(payload, &CClientStub::onQueryInterface);
        case Wire::Op::GetIDsOfNames:
            return handle<Wire::GetIDsOfNamesCall>(payload, &CClientStub::onGetIDsOfNames);
        case Wire::Op::Invoke:
            return handle<Wire::InvokeCall>(payload, &CClientStub::onInvoke);
        case Wire::Op::InvokeByName:
            return handle<Wire::InvokeByNameCall>(payload, &CClientStub::onInvokeByName);
        case Wire::Op::Release:
            return handle<Wire::ReleaseCall>(payload, &CClientStub::onRelease);
        }
        return false;
    }

    // Decodes a call, runs its handler and sends the reply. Any decoding failure, or a handler
    // that finds the call impossible (an unknown object), drops the client.
    template <class Call>
    bool handle(const QByteArray& payload, bool (CClientStub::*handler)(const Call&, typename Call::Reply*))
    {
        Call call;
        // Object ids inside the call are resolved against this client's table only, so an id given
        // to another client fails decoding.
        const bool decoded = Wire::DecodeFields(payload, &call, [this](Wire::ObjectId id, ComPtr<IDispatch>* object) {
            auto it = m_objects.find(id);
            if (it == m_objects.end())
                return false;
            *object = it->second.object;
            return true;
        });
        if (!decoded)
            return false;
        typename Call::Reply reply;
        if (!(this->*handler)(call, &reply))
            return false;
        // One-way calls such as Release get no reply frame.
        if constexpr (Wire::IsOneWay<Call>())
            return true;
        QByteArray out;
        if (!Wire::EncodePayload(Wire::ReplyOp(Call::kOp), reply, &out,
                [this](IDispatch* object, Wire::ObjectId* id) { return marshal(object, id); })) {
            // A result that cannot travel (too large, too deep): report it instead.
            typename Call::Reply failed;
            // Only replies with an hr field can carry the failure; other replies are sent
            // default-constructed.
            if constexpr (requires { failed.hr; })
                failed.hr = E_FAIL;
            // This fallback encodes without a marshal callback, so it carries no object.
            if (!Wire::EncodePayload(Wire::ReplyOp(Call::kOp), failed, &out))
                return false;
        }
        return Wire::WriteFrame(m_fd, out);
    }

    // A new reference for the client.
    bool marshal(IDispatch* object, Wire::ObjectId* id)
    {
        // An object this client already knows reuses its id and gains a reference, so the client
        // owes one Release per marshal. Example: marshalled twice, refs is 2, and the entry stays
        // until the second Release.
        auto known = m_ids.find(object);
        if (known != m_ids.end()) {
            ++m_objects[known->second].refs;
            *id = known->second;
            return true;
        }
        // s_nextId is shared by every client, so ids are unique within the process. The first id
        // handed out is 1.
        const Wire::ObjectId newId = ++s_nextId;
        m_objects[newId] = Entry { ComPtr<IDispatch>(object), 1 };
        m_ids[object] = newId;
        *id = newId;
        return true;
    }

    bool onHello(const Wire::HelloCall&, Wire::HelloReply* reply)
    {
        reply->version = Wire::kProtocolVersion;
        return true;
    }

    bool marshalReply(HRESULT hr, IUnknown* object, Wire::ObjectReply* reply)
    {
        reply->hr = hr;
        // A failed call, or one that yields no object, sends the hr alone, without an object id.
        if (FAILED(hr) || !object)
            return true;
        // Only automation objects travel: the client's proxy is late-bound.
        ComPtr<IDispatch> dispatch;
        // A successful call whose object lacks IDispatch reports that QueryInterface failure
        // instead.
        reply->hr = object->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid());
        if (SUCCEEDED(reply->hr))
            marshal(dispatch.Get(), &reply->object);
        return true;
    }

    bool onCreateInstance(const Wire::CreateInstanceCall& call, Wire::ObjectReply* reply)
    {
        // Only classes registered in this process can be created. Any other class id gets
        // CLASS_E_CLASSNOTAVAILABLE in the reply, and the client stays connected.
        ComPtr<IClassFactory> factory = RegisteredClassObject(call.clsid);
        if (!factory)
            return marshalReply(CLASS_E_CLASSNOTAVAILABLE, nullptr, reply);
        ComPtr<IUnknown> object;
        const HRESULT hr = factory->CreateInstance(nullptr, call.iid, object.ReceiveVoid());
        return marshalReply(hr, object.Get(), reply);
    }

    bool onQueryInterface(const Wire::QueryInterfaceCall& call, Wire::ObjectReply* reply)
    {
        auto it = m_objects.find(call.object);
        // An id the client was never given drops the connection, unlike an unknown class.
        if (it == m_objects.end())
            return false;
        ComPtr<IUnknown> asked;
        const HRESULT hr = it->second.object->QueryInterface(call.iid, asked.ReceiveVoid());
        return marshalReply(hr, asked.Get(), reply);
    }

    // The object the client knows by id; null for an id it was never given.
    ComPtr<IDispatch> objectOf(Wire::ObjectId id) const
    {
        auto it = m_objects.find(id);
        return it == m_objects.end() ? ComPtr<IDispatch>() : it->second.object;
    }

    bool onGetIDsOfNames(const Wire::GetIDsOfNamesCall& call, Wire::DispIdReply* reply)
    {
        ComPtr<IDispatch> object = objectOf(call.object);
        if (!object)
            return false;
        // A lookup failure travels in the reply hr; only an unknown object id drops the client.
        reply->hr = object->GetIDsOfNames(call.name, &reply->id);
        return true;
    }

    bool onInvoke(const Wire::InvokeCall& call, Wire::InvokeReply* reply)
    {
        ComPtr<IDispatch> object = objectOf(call.object);
        if (!object)
            return false;
        reply->hr = object->Invoke(call.id, call.flags, call.args, &reply->result);
        return true;
    }

    bool onInvokeByName(const Wire::InvokeByNameCall& call, Wire::InvokeReply* reply)
    {
        ComPtr<IDispatch> object = objectOf(call.object);
        if (!object)
            return false;
        reply->hr = object->InvokeByName(call.name, call.flags, call.args, &reply->result);
        return true;
    }

    bool onRelease(const Wire::ReleaseCall& call, Wire::NoReply*)
    {
        auto it = m_objects.find(call.object);
        if (it == m_objects.end())
            return false;
        // At zero both maps lose the entry, so a later marshal of the same object gets a fresh id.
        if (--it->second.refs == 0) {
            ComPtr<IDispatch> dying = std::move(it->second.object);
            m_ids.erase(dying.Get());
            m_objects.erase(it);
            // The object may end (and unlock the module) here, outside the tables.
        }
        return true;
    }

    static inline Wire::ObjectId s_nextId = 0;
    int m_fd;
    Wire::CFrameBuffer m_input;
    std::map<Wire::ObjectId, Entry> m_objects;
    std::unordered_map<IDispatch*, Wire::ObjectId> m_ids;
};

} // namespace

void RequestLocalServerExit()
{
    g_exitRequested = true;
    wake();
}

int RunLocalServer(REFCLSID clsid, const LocalServerOptions& options, QString* error)
{
    const QString folder = ComSocketFolder(error);
    if (folder.isEmpty())
        return 1;
    // One socket per class, named by the class id's upper-case text inside the private folder.
    const QString socketPath = folder + QLatin1Char('/') + StringFromGUID(clsid);
    const int listenFd = ListenUnix(socketPath, error);
    if (listenFd < 0)
        return 1;
    // The bound socket's inode and device identify it again at exit.
    struct stat bound { };
    ::stat(QFile::encodeName(socketPath).constData(), &bound);

    // Non-blocking, so draining the counter never stalls the loop.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g_wakeFd = wakeFd;
    g_exitRequested = false;
    // Each time the lock count reaches zero, on whatever thread unlocks, poll is interrupted so
    // the grace timer starts at once.
    Module::SetOnLastUnlock(&wake);
    // Readiness is signalled only after the socket listens, so a client woken by it can connect.
    SignalReady();

    std::vector<std::unique_ptr<CClientStub>> clients;
    auto idleSince = Clock::now();
    // Starting as idle with idleSince at launch makes the start grace count from startup.
    bool wasIdle = true;
    // Set once any lock has been seen; it selects idleGraceMs instead of startGraceMs.
    bool served = false;
    for (;;) {
        const bool idle = Module::LockCount() == 0;
        if (!idle)
            served = true;
        // The grace restarts each time the server turns idle, not while it merely stays idle.
        if (idle && !wasIdle)
            idleSince = Clock::now();
        wasIdle = idle;
        // While any lock is held, poll waits without a timeout; only wake-ups and socket activity
        // end it.
        int timeout = -1;
        if (idle) {
            // Example: served, idleGraceMs 5000 and 1200 ms idle give a 3800 ms poll timeout. Once
            // 5000 ms have passed, left is not positive and the loop ends.
            const auto left = std::chrono::milliseconds(served ? options.idleGraceMs : options.startGraceMs)
                - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - idleSince);
            if (left.count() <= 0)
                break;
            timeout = int(left.count());
        }
        if (g_exitRequested)
            break;

        // Rebuilt each round: index 0 is the listener, 1 the wake eventfd, and client i sits at i
        // + 2.
        std::vector<pollfd> fds;
        fds.push_back({ listenFd, POLLIN, 0 });
        fds.push_back({ wakeFd, POLLIN, 0 });
        for (const auto& c : clients)
            fds.push_back({ c->fd(), POLLIN, 0 });
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            break;
        // A timeout or an interrupted poll goes back to recompute the remaining grace.
        if (n <= 0)
            continue;
        if (fds[1].revents) {
            std::uint64_t count;
            // Reading resets the eventfd counter to zero, so the wake descriptor does not stay
            // readable and spin the loop.
            [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
        }
        // Clients first (their indexes match the fds taken above), then new ones.
        for (size_t i = clients.size(); i-- > 0;) {
            // Walking backwards lets erase remove a client without shifting indexes still to be
            // visited. Erasing closes its socket and releases its objects.
            if (fds[i + 2].revents && !clients[i]->onReadable())
                clients.erase(clients.begin() + qsizetype(i));
        }
        if (fds[0].revents & POLLIN) {
            // Accepted after the client pass, so the new socket is polled from the next round on.
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Another user's process never gets an object of ours.
                if (CheckPeer(fd))
                    clients.push_back(std::make_unique<CClientStub>(fd));
                else
                    ::close(fd);
            }
        }
    }

    // Remove the socket file only while it is still ours: a successor may have replaced it.
    struct stat now { };
    const QByteArray nativePath = QFile::encodeName(socketPath);
    if (::stat(nativePath.constData(), &now) == 0 && now.st_ino == bound.st_ino && now.st_dev == bound.st_dev)
        ::unlink(nativePath.constData());
    ::close(listenFd);
    // Clients are cleared while the wake callback and eventfd still exist, because releasing their
    // objects can unlock the module and call wake.
    clients.clear();
    Module::SetOnLastUnlock({});
    // Reset before closing, so a wake after this point writes nothing.
    g_wakeFd = -1;
    ::close(wakeFd);
    return 0;
}

} // namespace Platform::Com
