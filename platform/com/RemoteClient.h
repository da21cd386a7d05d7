#pragma once

// The client end of a local server: one connection per server, calls that block until their
// reply, and the proxy that stands for each object the server handed out.

#include "platform/com/Activation.h"
#include "platform/com/Wire.h"

#include <QString>

#include <memory>
#include <mutex>

namespace Platform::Com {

// The longest a call waits for its reply. The slowest legitimate call is the creation of a
// browser host, which may have to start the browser keeper (20 s), wait for an ending keeper's
// profile (15 s) and open a tab (two 10 s DevTools calls), twice; any page call is bounded by
// the host's own DevTools time-outs (10 s each, a few per call). Two minutes leave room for a
// loaded machine and still end a run whose server stopped answering.
inline constexpr int kDefaultCallTimeoutMs = 120000;
// kDefaultCallTimeoutMs, or $LUMIVEIL_COM_CALL_TIMEOUT_MS when that is a positive number (tests
// of a stopped server keep short with it). Read when a connection is made.
int CallTimeoutMs();

class CRemoteConnection : public std::enable_shared_from_this<CRemoteConnection> {
public:
    // Adopts a connected socket (already checked for the same user).
    explicit CRemoteConnection(int fd, int callTimeoutMs = CallTimeoutMs());
    ~CRemoteConnection();
    CRemoteConnection(const CRemoteConnection&) = delete;
    CRemoteConnection& operator=(const CRemoteConnection&) = delete;

    bool IsBroken() const;
    // Sends a call and waits for its reply. RPC_E_DISCONNECTED when the server is gone (the
    // connection is then broken for good), RPC_E_TIMEOUT when it did not answer within the
    // call time-out (broken too: a late reply would answer the next call) and
    // RPC_E_INVALID_DATA when it answered nonsense.
    template <class Call> HRESULT Send(const Call& call, typename Call::Reply* reply);
    // Gives back one reference; never waits for the server.
    void ReleaseRemote(Wire::ObjectId id);
    // Proxy for a reference the server handed out (adopts that reference).
    ComPtr<IDispatch> MakeProxy(Wire::ObjectId id);

private:
    HRESULT exchange(const QByteArray& request, std::uint8_t replyOp, QByteArray* replyPayload);
    void markBroken();
    bool marshal(IDispatch* object, Wire::ObjectId* id);

    mutable std::mutex m_mutex;
    int m_fd = -1;
    int m_callTimeoutMs;
    bool m_broken = false;
};

// The proxy of one remote object reference. Every call crosses the socket.
class CRemoteDispatch final : public IDispatch, public CRefCounted {
public:
    CRemoteDispatch(std::shared_ptr<CRemoteConnection> connection, Wire::ObjectId id);
    ~CRemoteDispatch() override;
    LUMIVEIL_COM_REFCOUNT

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result) override;
    HRESULT InvokeByName(const QString& name, WORD flags, const QList<CVariant>& args, CVariant* result) override;

    Wire::ObjectId RemoteId() const { return m_id; }
    const CRemoteConnection* Connection() const { return m_connection.get(); }

private:
    std::shared_ptr<CRemoteConnection> m_connection;
    Wire::ObjectId m_id;
};

// Connects to (starting when needed) the local server of clsid whose program is serverPath,
// and creates an object there.
HRESULT CreateRemoteInstance(REFCLSID clsid, const QString& serverPath, REFIID iid, void** object);

template <class Call> HRESULT CRemoteConnection::Send(const Call& call, typename Call::Reply* reply)
{
    QByteArray payload;
    if (!Wire::EncodePayload(std::uint8_t(Call::kOp), call, &payload,
            [this](IDispatch* object, Wire::ObjectId* id) { return marshal(object, id); }))
        return E_INVALIDARG;
    QByteArray replyPayload;
    const HRESULT hr = exchange(payload, Wire::ReplyOp(Call::kOp), &replyPayload);
    if (FAILED(hr))
        return hr;
    auto self = shared_from_this();
    const bool ok = Wire::DecodeFields(replyPayload, reply, [self](Wire::ObjectId id, ComPtr<IDispatch>* object) {
        *object = self->MakeProxy(id);
        return bool(*object);
    });
    if (!ok) {
        markBroken();
        return RPC_E_INVALID_DATA;
    }
    return S_OK;
}

} // namespace Platform::Com
