/*
 * Client side of the local-server protocol: CreateRemoteInstance finds or opens a connection to a
 * class's server, starts the server program when no socket answers, and asks the server to create
 * an object. Each connection serialises its calls under one mutex: it sends a frame and reads the
 * matching reply frame. After any time-out, disconnect or unexpected reply the connection stays
 * broken for good. Objects the server hands out become CRemoteDispatch proxies that share
 * ownership of their connection and give the server's reference back when destroyed. Connections
 * are cached per class id by weak pointer, so a connection lives only while proxies hold it.
 */
#include "platform/com/RemoteClient.h"

#include "platform/com/Peer.h"

#include <QFile>

#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform::Com {

int CallTimeoutMs()
{
    bool ok = false;
    // An unset, non-numeric, zero or negative value falls back: "abc" or "0" gives 120000, while
    // "500" gives 500.
    const int configured = qEnvironmentVariableIntValue("LUMIVEIL_COM_CALL_TIMEOUT_MS", &ok);
    return ok && configured > 0 ? configured : kDefaultCallTimeoutMs;
}

CRemoteConnection::CRemoteConnection(int fd, int callTimeoutMs)
    : m_fd(fd)
    , m_callTimeoutMs(callTimeoutMs)
{
}

CRemoteConnection::~CRemoteConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CRemoteConnection::IsBroken() const
{
    std::lock_guard lock(m_mutex);
    return m_broken;
}

void CRemoteConnection::markBroken()
{
    std::lock_guard lock(m_mutex);
    m_broken = true;
    // The descriptor stays open until the destructor closes it; shutdown only ends traffic on it.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

HRESULT CRemoteConnection::exchange(const QByteArray& request, std::uint8_t replyOp, QByteArray* replyPayload)
{
    // The mutex is held across the whole write and read, so calls from several threads on one
    // connection never interleave their frames, and each reply belongs to the request just
    // written.
    std::lock_guard lock(m_mutex);
    if (m_broken)
        return RPC_E_DISCONNECTED;
    // A release expects no reply frame and returns right after the write, which is why
    // ReleaseRemote never waits for the server.
    const bool oneWay = replyOp == Wire::ReplyOp(Wire::Op::Release);
    // A server that stops answering fails this call, and the connection with it: its reply
    // could still come, and would then be taken for the next call's.
    auto fail = [this](Wire::IoResult result) {
        m_broken = true;
        ::shutdown(m_fd, SHUT_RDWR);
        return result == Wire::IoResult::TimedOut ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED;
    };
    if (const auto written = Wire::WriteFrameWithin(m_fd, request, m_callTimeoutMs); written != Wire::IoResult::Done)
        return fail(written);
    if (oneWay)
        return S_OK;
    if (const auto read = Wire::ReadFrameWithin(m_fd, replyPayload, m_callTimeoutMs); read != Wire::IoResult::Done)
        return fail(read);
    // The first byte of a reply is its op. Any other op breaks the connection, because later
    // replies could no longer be matched to their calls.
    if (std::uint8_t(replyPayload->at(0)) != replyOp) {
        m_broken = true;
        ::shutdown(m_fd, SHUT_RDWR);
        return RPC_E_INVALID_DATA;
    }
    return S_OK;
}

void CRemoteConnection::ReleaseRemote(Wire::ObjectId id)
{
    Wire::ReleaseCall call;
    call.object = id;
    QByteArray payload;
    // A release that cannot be encoded is dropped, and the result of the send is ignored.
    if (!Wire::EncodePayload(std::uint8_t(Wire::Op::Release), call, &payload))
        return;
    QByteArray unused;
    exchange(payload, Wire::ReplyOp(Wire::Op::Release), &unused);
}

ComPtr<IDispatch> CRemoteConnection::MakeProxy(Wire::ObjectId id)
{
    // Id 0 stands for no object and gives an empty pointer. shared_from_this needs the connection
    // to be owned by a shared_ptr, as handshake makes it; the proxy then keeps the connection
    // alive.
    if (id == 0)
        return {};
    return ComPtr<IDispatch>(new CRemoteDispatch(shared_from_this(), id));
}

bool CRemoteConnection::marshal(IDispatch* object, Wire::ObjectId* id)
{
    // Only the server's own objects can go back to it: it knows them by id.
    auto* proxy = dynamic_cast<CRemoteDispatch*>(object);
    // Local objects and proxies of another connection are refused; EncodePayload then fails and
    // Send returns E_INVALIDARG.
    if (!proxy || proxy->Connection() != this)
        return false;
    *id = proxy->RemoteId();
    return true;
}

CRemoteDispatch::CRemoteDispatch(std::shared_ptr<CRemoteConnection> connection, Wire::ObjectId id)
    : m_connection(std::move(connection))
    , m_id(id)
{
}

CRemoteDispatch::~CRemoteDispatch()
{
    // Each proxy owns one server reference, which is given back here; m_connection is still alive
    // because this proxy holds it.
    m_connection->ReleaseRemote(m_id);
}

HRESULT CRemoteDispatch::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown and IDispatch are answered locally with this proxy, without a round trip.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    // Any other interface needs a registered proxy factory; an iid without one fails before the
    // server is asked.
    ProxyFactory make = FindInterfaceProxy(iid);
    if (!make)
        return E_NOINTERFACE;
    Wire::QueryInterfaceCall call;
    call.object = m_id;
    call.iid = iid;
    Wire::ObjectReply reply;
    HRESULT hr = m_connection->Send(call, &reply);
    if (FAILED(hr))
        return hr;
    if (FAILED(reply.hr))
        return reply.hr;
    // The reply names a new server reference, which gets its own proxy; the factory then wraps
    // that proxy in the typed interface.
    ComPtr<IDispatch> remote = m_connection->MakeProxy(reply.object);
    IUnknown* typed = remote ? make(remote) : nullptr;
    if (!typed)
        return E_NOINTERFACE;
    *object = typed;
    return S_OK;
}

HRESULT CRemoteDispatch::GetIDsOfNames(const QString& name, DISPID* id)
{
    if (!id)
        return E_POINTER;
    Wire::GetIDsOfNamesCall call;
    call.object = m_id;
    call.name = name;
    Wire::DispIdReply reply;
    const HRESULT hr = m_connection->Send(call, &reply);
    if (FAILED(hr))
        return hr;
    *id = reply.id;
    return reply.hr;
}

namespace {
// Sends an invocation and hands its result over when the call succeeded.
template <class Call> HRESULT sendInvocation(CRemoteConnection& connection, const Call& call, CVariant* result)
{
    Wire::InvokeReply reply;
    const HRESULT hr = connection.Send(call, &reply);
    if (FAILED(hr))
        return hr;
    // When the call fails, result is left as the caller had it.
    if (result && SUCCEEDED(reply.hr))
        *result = std::move(reply.result);
    return reply.hr;
}
} // namespace

HRESULT CRemoteDispatch::Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    Wire::InvokeCall call;
    call.object = m_id;
    call.id = id;
    call.flags = flags;
    call.args = args;
    return sendInvocation(*m_connection, call, result);
}

HRESULT CRemoteDispatch::InvokeByName(const QString& name, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    Wire::InvokeByNameCall call;
    call.object = m_id;
    call.name = name;
    call.flags = flags;
    call.args = args;
    return sendInvocation(*m_connection, call, result);
}

namespace {

std::mutex g_connectionsMutex;
// One entry per class id string. The weak pointer lets a connection end with its last holder;
// lock() then yields empty, and a new connection is made.
std::map<QString, std::weak_ptr<CRemoteConnection>> g_connections;

std::shared_ptr<CRemoteConnection> handshake(int fd)
{
    auto connection = std::make_shared<CRemoteConnection>(fd);
    Wire::HelloCall hello;
    Wire::HelloReply reply;
    // A server speaking another protocol version is refused; returning null drops the connection,
    // and its destructor closes fd.
    if (FAILED(connection->Send(hello, &reply)) || reply.version != Wire::kProtocolVersion)
        return nullptr;
    return connection;
}

// Holds the per-class start lock so that two clients never start two servers at once.
class CStartLock {
public:
    explicit CStartLock(const QString& path)
    {
        // If open fails, the start goes ahead without the lock. flock blocks while another holder
        // keeps the lock, which is released when its descriptor is closed.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~CStartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

std::shared_ptr<CRemoteConnection> connectServer(REFCLSID clsid, const QString& serverPath, bool reuse, HRESULT* hr)
{
    const QString key = StringFromGUID(clsid);
    // The map mutex stays held through connecting and any server start, so threads of this process
    // never run two starts at once.
    std::lock_guard lock(g_connectionsMutex);
    if (reuse) {
        // A cached connection is reused only while it is not broken; with reuse false the cache is
        // bypassed, and its entry is replaced below.
        if (auto existing = g_connections[key].lock(); existing && !existing->IsBroken())
            return existing;
    }
    QString error;
    const QString folder = ComSocketFolder(&error);
    if (folder.isEmpty()) {
        *hr = E_ACCESSDENIED;
        return nullptr;
    }
    const QString socketPath = folder + QLatin1Char('/') + key;
    // The start lock is held from before the first connect until the handshake is done, so a
    // second client waits and then finds the first client's server listening instead of starting
    // another.
    CStartLock startLock(socketPath + QStringLiteral(".lock"));
    int fd = ConnectUnix(socketPath);
    if (fd < 0) {
        int readyFd = -1;
        const QStringList args { QStringLiteral("-Embedding"),
            QLatin1String(kClientPidArgument) + QString::number(qint64(::getpid())) };
        if (!SpawnDetached(serverPath, args, {}, &readyFd, &error)) {
            *hr = CO_E_SERVER_EXEC_FAILURE;
            return nullptr;
        }
        // The ready pipe is closed whether or not the byte came. A server that died, or took
        // longer than kServerStartTimeoutMs, fails the start.
        const bool ready = WaitReady(readyFd, kServerStartTimeoutMs);
        ::close(readyFd);
        if (ready)
            fd = ConnectUnix(socketPath);
        if (fd < 0) {
            *hr = CO_E_SERVER_EXEC_FAILURE;
            return nullptr;
        }
    }
    auto connection = handshake(fd);
    if (!connection) {
        *hr = RPC_E_DISCONNECTED;
        return nullptr;
    }
    g_connections[key] = connection;
    return connection;
}

} // namespace

HRESULT CreateRemoteInstance(REFCLSID clsid, const QString& serverPath, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A server in its idle grace may close just as we reach it: then start a fresh one once.
    HRESULT hr = E_FAIL;
    // The first attempt may reuse a cached connection; the second always connects anew, starting a
    // server if the old one has closed its socket. Only RPC_E_DISCONNECTED repeats, and after two
    // tries it is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto connection = connectServer(clsid, serverPath, attempt == 0, &hr);
        if (!connection)
            return hr;
        Wire::CreateInstanceCall call;
        call.clsid = clsid;
        // The object is always created as IDispatch and then asked for iid through its proxy, so
        // an iid without a local proxy factory gives E_NOINTERFACE.
        call.iid = IID_IDispatch;
        Wire::ObjectReply reply;
        hr = connection->Send(call, &reply);
        if (hr == RPC_E_DISCONNECTED)
            continue;
        if (FAILED(hr))
            return hr;
        if (FAILED(reply.hr))
            return reply.hr;
        ComPtr<IDispatch> proxy = connection->MakeProxy(reply.object);
        if (!proxy)
            return RPC_E_INVALID_DATA;
        return proxy->QueryInterface(iid, object);
    }
    return hr;
}

} // namespace Platform::Com
