#pragma once

// The one declaration of what crosses the socket between a client of a local server and the
// server. Both the calling proxies (RemoteClient) and the serving stubs (LocalServer) compile
// this file, so the two sides agree on every message by construction.
//
// A frame is a little-endian u32 payload length followed by the payload: a u8 operation and
// the message's fields in the order listed by its `Fields`. A reply carries the operation of
// its call with kReplyBit set. A frame that does not decode exactly (unknown operation, short
// or trailing bytes, oversize lengths, unknown variant kinds, objects the peer was never
// given) is a protocol violation, and the side that reads it drops the connection.

#include "platform/com/Dispatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace Platform::Com::Wire {

using ObjectId = std::uint64_t;

inline constexpr std::uint32_t kProtocolVersion = 2;
inline constexpr std::uint32_t kMaxFrameBytes = 64u * 1024 * 1024;
inline constexpr std::uint32_t kMaxStringBytes = 32u * 1024 * 1024;
inline constexpr std::uint32_t kMaxListItems = 1u << 20;
inline constexpr int kMaxVariantDepth = 8;
inline constexpr std::uint8_t kReplyBit = 0x80;

enum class Op : std::uint8_t {
    Hello = 1,
    CreateInstance = 2,
    QueryInterface = 3,
    GetIDsOfNames = 4,
    Invoke = 5,
    Release = 6,
    InvokeByName = 7,
};

// Field lists. Each message names its fields once; writing and reading both walk this list.
#define LUMIVEIL_WIRE_FIELDS(...)                                                                                      \
    template <class V, class S> static bool Fields(V& v, [[maybe_unused]] S& s)                                        \
    {                                                                                                                  \
        return v.all(__VA_ARGS__);                                                                                     \
    }

// --- Hello: the first frame of a connection; the server answers with its version.
struct HelloReply {
    std::uint32_t version = kProtocolVersion;
    LUMIVEIL_WIRE_FIELDS(s.version)
};
struct HelloCall {
    static constexpr Op kOp = Op::Hello;
    using Reply = HelloReply;
    std::uint32_t version = kProtocolVersion;
    LUMIVEIL_WIRE_FIELDS(s.version)
};

// --- CreateInstance: the server's registered factory for clsid makes an object; the reply
// holds one reference to it, for the interface asked.
struct ObjectReply {
    HRESULT hr = E_FAIL;
    ObjectId object = 0;
    LUMIVEIL_WIRE_FIELDS(s.hr, s.object)
};
struct CreateInstanceCall {
    static constexpr Op kOp = Op::CreateInstance;
    using Reply = ObjectReply;
    GUID clsid;
    GUID iid;
    LUMIVEIL_WIRE_FIELDS(s.clsid, s.iid)
};

// --- QueryInterface: a new reference to the object for another interface.
struct QueryInterfaceCall {
    static constexpr Op kOp = Op::QueryInterface;
    using Reply = ObjectReply;
    ObjectId object = 0;
    IID iid;
    LUMIVEIL_WIRE_FIELDS(s.object, s.iid)
};

// --- GetIDsOfNames.
struct DispIdReply {
    HRESULT hr = E_FAIL;
    DISPID id = DISPID_UNKNOWN;
    LUMIVEIL_WIRE_FIELDS(s.hr, s.id)
};
struct GetIDsOfNamesCall {
    static constexpr Op kOp = Op::GetIDsOfNames;
    using Reply = DispIdReply;
    ObjectId object = 0;
    QString name;
    LUMIVEIL_WIRE_FIELDS(s.object, s.name)
};

// --- Invoke. Objects inside args must be objects the server handed to this client; objects
// inside the result are new references for the client.
struct InvokeReply {
    HRESULT hr = E_FAIL;
    CVariant result;
    LUMIVEIL_WIRE_FIELDS(s.hr, s.result)
};
struct InvokeCall {
    static constexpr Op kOp = Op::Invoke;
    using Reply = InvokeReply;
    ObjectId object = 0;
    DISPID id = DISPID_UNKNOWN;
    WORD flags = 0;
    QList<CVariant> args;
    LUMIVEIL_WIRE_FIELDS(s.object, s.id, s.flags, s.args)
};

// --- InvokeByName: GetIDsOfNames and Invoke in one round trip; the reply is Invoke's.
struct InvokeByNameCall {
    static constexpr Op kOp = Op::InvokeByName;
    using Reply = InvokeReply;
    ObjectId object = 0;
    QString name;
    WORD flags = 0;
    QList<CVariant> args;
    LUMIVEIL_WIRE_FIELDS(s.object, s.name, s.flags, s.args)
};

// --- Release: one reference the client held is given back. No reply.
struct NoReply {
    LUMIVEIL_WIRE_FIELDS()
};
struct ReleaseCall {
    static constexpr Op kOp = Op::Release;
    using Reply = NoReply;
    static constexpr bool kOneWay = true;
    ObjectId object = 0;
    LUMIVEIL_WIRE_FIELDS(s.object)
};

template <class Call> constexpr bool IsOneWay()
{
    if constexpr (requires { Call::kOneWay; })
        return Call::kOneWay;
    else
        return false;
}

// How object references in variants become ids on the way out and objects on the way in.
// marshal: gives the id under which the receiver will know the object (false: not sendable).
// unmarshal: the object for an id the peer sent (false: an id the peer may not use).
using MarshalFn = std::function<bool(IDispatch* object, ObjectId* id)>;
using UnmarshalFn = std::function<bool(ObjectId id, ComPtr<IDispatch>* object)>;

class CWriter {
public:
    explicit CWriter(MarshalFn marshal = {})
        : m_marshal(std::move(marshal))
    {
    }
    template <class... T> bool all(const T&... values) { return (put(values) && ...); }
    bool put(std::uint8_t v);
    bool put(std::uint16_t v);
    bool put(std::uint32_t v);
    bool put(std::int32_t v);
    bool put(std::uint64_t v);
    bool put(std::int64_t v);
    bool put(double v);
    bool put(bool v) { return put(std::uint8_t(v ? 1 : 0)); }
    bool put(const GUID& v);
    bool put(const QString& v);
    bool put(const CVariant& v) { return putVariant(v, 0); }
    bool put(const QList<CVariant>& v) { return putList(v, 0); }
    QByteArray& bytes() { return m_bytes; }

private:
    bool putVariant(const CVariant& v, int depth);
    bool putList(const QList<CVariant>& v, int depth);
    QByteArray m_bytes;
    MarshalFn m_marshal;
};

class CReader {
public:
    CReader(QByteArrayView bytes, UnmarshalFn unmarshal = {})
        : m_bytes(bytes)
        , m_unmarshal(std::move(unmarshal))
    {
    }
    template <class... T> bool all(T&... values) { return (get(values) && ...); }
    bool get(std::uint8_t& v);
    bool get(std::uint16_t& v);
    bool get(std::uint32_t& v);
    bool get(std::int32_t& v);
    bool get(std::uint64_t& v);
    bool get(std::int64_t& v);
    bool get(double& v);
    bool get(bool& v);
    bool get(GUID& v);
    bool get(QString& v);
    bool get(CVariant& v) { return getVariant(v, 0); }
    bool get(QList<CVariant>& v) { return getList(v, 0); }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    bool raw(void* out, qsizetype n);
    bool getVariant(CVariant& v, int depth);
    bool getList(QList<CVariant>& v, int depth);
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    UnmarshalFn m_unmarshal;
};

// A whole payload (operation byte and fields) for a message.
template <class Msg> bool EncodePayload(std::uint8_t op, const Msg& msg, QByteArray* out, MarshalFn marshal = {})
{
    CWriter w(std::move(marshal));
    if (!w.put(op) || !Msg::Fields(w, msg))
        return false;
    *out = std::move(w.bytes());
    return true;
}

// Reads the fields after the operation byte; every byte must be used.
template <class Msg> bool DecodeFields(QByteArrayView payload, Msg* msg, UnmarshalFn unmarshal = {})
{
    if (payload.isEmpty())
        return false;
    CReader r(payload.sliced(1), std::move(unmarshal));
    return Msg::Fields(r, *msg) && r.atEnd();
}

inline std::uint8_t ReplyOp(Op op)
{
    return std::uint8_t(op) | kReplyBit;
}

// Blocking frame I/O on a socket (the client side). false on a closed or broken socket or a
// frame over the size limit.
bool WriteFrame(int fd, const QByteArray& payload);
bool ReadFrame(int fd, QByteArray* payload);

// The same, bounded in time: a peer that stops answering (a stopped or hung process) costs at
// most timeoutMs for the whole frame.
enum class IoResult { Done, Broken, TimedOut };
IoResult WriteFrameWithin(int fd, const QByteArray& payload, int timeoutMs);
IoResult ReadFrameWithin(int fd, QByteArray* payload, int timeoutMs);

// Incremental frame assembly for a non-blocking reader (the server side).
class CFrameBuffer {
public:
    void append(const char* data, qsizetype size) { m_data.append(data, size); }
    enum class Result { Frame, NeedMore, Bad };
    // Takes the next complete frame's payload, when one is complete; Bad when a length prefix
    // breaks the size limit.
    Result next(QByteArray* payload);

private:
    QByteArray m_data;
};

} // namespace Platform::Com::Wire
