/*
 * Implements the byte encoding and socket framing declared in Wire.h. CWriter appends
 * little-endian fields and tagged variants to a buffer, CReader consumes them with bounds checks,
 * and each frame puts a u32 length prefix before its payload. A variant is a kind byte followed by
 * its value. Objects leave as ids through the writer's marshal callback and come back through the
 * reader's unmarshal callback, and both sides apply the same depth and item limits to nested
 * lists. Blocking frame I/O loops over partial sends and receives. The timed variants share one
 * deadline per frame and poll between non-blocking attempts, and CFrameBuffer cuts whole frames
 * out of bytes gathered by a non-blocking reader.
 */
#include "platform/com/Wire.h"

#include <QtEndian>

#include <algorithm>
#include <chrono>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform::Com::Wire {

namespace {
// Variant kinds on the wire; numbers are part of the protocol.
enum class Kind : std::uint8_t {
    Empty = 0,
    Bool = 1,
    Int32 = 2,
    Int64 = 3,
    Double = 4,
    String = 5,
    Object = 6,
    List = 7
};

// Bytes go out in little-endian order whatever the host order is; for example, the u32 value 5
// becomes 05 00 00 00.
template <class T> void appendLE(QByteArray& out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}
} // namespace

bool CWriter::put(std::uint8_t v)
{
    m_bytes.append(char(v));
    return true;
}
bool CWriter::put(std::uint16_t v)
{
    appendLE(m_bytes, v);
    return true;
}
bool CWriter::put(std::uint32_t v)
{
    appendLE(m_bytes, v);
    return true;
}
bool CWriter::put(std::int32_t v)
{
    appendLE(m_bytes, v);
    return true;
}
bool CWriter::put(std::uint64_t v)
{
    appendLE(m_bytes, v);
    return true;
}
bool CWriter::put(std::int64_t v)
{
    appendLE(m_bytes, v);
    return true;
}
bool CWriter::put(double v)
{
    // The double travels as its raw IEEE bits in a u64, so the reader gets back exactly the same
    // bit pattern.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return put(bits);
}
bool CWriter::put(const GUID& v)
{
    // Data1 to Data3 each use the put overload for their own type, so they are little-endian. The
    // eight Data4 bytes are copied in order.
    return put(v.Data1) && put(v.Data2) && put(v.Data3)
        && (m_bytes.append(reinterpret_cast<const char*>(v.Data4.data()), 8), true);
}
bool CWriter::put(const QString& v)
{
    // The prefix counts UTF-8 bytes, not QChars: "é" is one QChar but goes out as 02 00 00 00 C3
    // A9.
    const QByteArray utf8 = v.toUtf8();
    if (std::uint64_t(utf8.size()) > kMaxStringBytes)
        return false;
    put(std::uint32_t(utf8.size()));
    m_bytes.append(utf8);
    return true;
}

bool CWriter::putVariant(const CVariant& v, int depth)
{
    using T = CVariant::Type;
    switch (v.type()) {
    case T::Empty:
        return put(std::uint8_t(Kind::Empty));
    case T::Bool:
        return put(std::uint8_t(Kind::Bool)) && put(v.toBool());
    case T::Int32:
        return put(std::uint8_t(Kind::Int32)) && put(std::int32_t(v.toInt()));
    case T::Int64:
        return put(std::uint8_t(Kind::Int64)) && put(std::int64_t(v.toInt()));
    case T::Double:
        return put(std::uint8_t(Kind::Double)) && put(v.toDouble());
    case T::String:
        return put(std::uint8_t(Kind::String)) && put(v.toString());
    case T::Object: {
        ObjectId id = 0;
        ComPtr<IDispatch> object = v.toDispatch();
        // A null object is sent as Empty, so the reader never has to accept a null object.
        if (!object)
            return put(std::uint8_t(Kind::Empty));
        // If there is no marshal callback, or the callback refuses the object, the whole write
        // fails. Bytes already appended stay in m_bytes, and EncodePayload then drops the writer.
        if (!m_marshal || !m_marshal(object.Get(), &id))
            return false;
        return put(std::uint8_t(Kind::Object)) && put(id);
    }
    case T::List:
        return put(std::uint8_t(Kind::List)) && putList(v.toList(), depth + 1);
    }
    return false;
}

bool CWriter::putList(const QList<CVariant>& v, int depth)
{
    // Depth counts list levels. put(CVariant) on a list arrives here with 1, its nested list with
    // 2, and a ninth level fails. CReader::getList counts the same way, so both sides accept the
    // same shapes.
    if (depth > kMaxVariantDepth || std::uint64_t(v.size()) > kMaxListItems)
        return false;
    put(std::uint32_t(v.size()));
    for (const CVariant& item : v) {
        if (!putVariant(item, depth))
            return false;
    }
    return true;
}

bool CReader::raw(void* out, qsizetype n)
{
    // A read that would run past the end is refused before any copy, and m_pos moves only on
    // success.
    if (n < 0 || m_bytes.size() - m_pos < n)
        return false;
    std::memcpy(out, m_bytes.data() + m_pos, size_t(n));
    m_pos += n;
    return true;
}

#define LUMIVEIL_WIRE_GET_LE(T)                                                                                        \
    bool CReader::get(T& v)                                                                                            \
    {                                                                                                                  \
        T le;                                                                                                          \
        if (!raw(&le, sizeof le))                                                                                      \
            return false;                                                                                              \
        v = qFromLittleEndian(le);                                                                                     \
        return true;                                                                                                   \
    }
LUMIVEIL_WIRE_GET_LE(std::uint16_t)
LUMIVEIL_WIRE_GET_LE(std::uint32_t)
LUMIVEIL_WIRE_GET_LE(std::int32_t)
LUMIVEIL_WIRE_GET_LE(std::uint64_t)
LUMIVEIL_WIRE_GET_LE(std::int64_t)
#undef LUMIVEIL_WIRE_GET_LE

bool CReader::get(std::uint8_t& v)
{
    return raw(&v, 1);
}

bool CReader::get(bool& v)
{
    std::uint8_t b = 0;
    // Only 0 and 1 are accepted, so each bool has exactly one encoding and a byte of 2 is a
    // violation.
    if (!get(b) || b > 1)
        return false;
    v = b == 1;
    return true;
}

bool CReader::get(double& v)
{
    std::uint64_t bits = 0;
    if (!get(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool CReader::get(GUID& v)
{
    return get(v.Data1) && get(v.Data2) && get(v.Data3) && raw(v.Data4.data(), 8);
}

bool CReader::get(QString& v)
{
    std::uint32_t size = 0;
    // The length is checked against both the limit and the bytes left before slicing, so a false
    // prefix cannot read past the payload.
    if (!get(size) || size > kMaxStringBytes || m_bytes.size() - m_pos < qsizetype(size))
        return false;
    const QByteArrayView utf8 = m_bytes.sliced(m_pos, size);
    m_pos += size;
    v = QString::fromUtf8(utf8);
    return true;
}

bool CReader::getVariant(CVariant& v, int depth)
{
    std::uint8_t kind = 0;
    if (!get(kind))
        return false;
    // A kind byte outside the listed values matches no case and falls out of the switch as a
    // failure.
    switch (Kind(kind)) {
    case Kind::Empty:
        v = CVariant();
        return true;
    case Kind::Bool: {
        bool b = false;
        return get(b) && (v = CVariant(b), true);
    }
    case Kind::Int32: {
        std::int32_t i = 0;
        return get(i) && (v = CVariant(i), true);
    }
    case Kind::Int64: {
        std::int64_t i = 0;
        return get(i) && (v = CVariant(i), true);
    }
    case Kind::Double: {
        double d = 0;
        return get(d) && (v = CVariant(d), true);
    }
    case Kind::String: {
        QString s;
        return get(s) && (v = CVariant(s), true);
    }
    case Kind::Object: {
        ObjectId id = 0;
        ComPtr<IDispatch> object;
        // An id is accepted only when an unmarshal callback maps it to a non-null object; a reader
        // built without a callback refuses every object.
        if (!get(id) || !m_unmarshal || !m_unmarshal(id, &object) || !object)
            return false;
        v = CVariant(std::move(object));
        return true;
    }
    case Kind::List: {
        QList<CVariant> list;
        if (!getList(list, depth + 1))
            return false;
        v = CVariant(std::move(list));
        return true;
    }
    }
    return false;
}

bool CReader::getList(QList<CVariant>& v, int depth)
{
    std::uint32_t count = 0;
    if (depth > kMaxVariantDepth || !get(count) || count > kMaxListItems)
        return false;
    // Every item takes at least one byte, so a count beyond the bytes left is a lie.
    if (qsizetype(count) > m_bytes.size() - m_pos)
        return false;
    // The list is cleared and reserved only after the count has passed both checks, so the reserve
    // is never larger than the bytes left.
    v.clear();
    v.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVariant item;
        if (!getVariant(item, depth))
            return false;
        v.append(std::move(item));
    }
    return true;
}

namespace {
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE. A partial send moves the pointer forward and loops.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 means the peer closed the connection, which fails the read just as an
        // error does.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

namespace {
using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the deadline passed.
IoResult waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        // Rounding up keeps 0.4 ms left from turning into a zero-length poll. Each wait is capped
        // at 60 s; after a capped, interrupted or empty poll, the loop recomputes the time left
        // against the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return IoResult::TimedOut;
        pollfd p { fd, events, 0 };
        const int n = ::poll(&p, 1, int(std::min<long long>(left, 60000)));
        if (n < 0 && errno != EINTR)
            return IoResult::Broken;
        if (n > 0)
            return IoResult::Done; // readable, writable, or an error the next call reports
    }
}

IoResult writeWithin(int fd, const char* data, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        // MSG_DONTWAIT makes each attempt non-blocking even on a blocking socket, so time is spent
        // only in waitFor, which the deadline bounds.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const IoResult ready = waitFor(fd, POLLOUT, deadline); ready != IoResult::Done)
                return ready;
            continue;
        }
        if (n < 0)
            return IoResult::Broken;
        data += n;
        size -= size_t(n);
    }
    return IoResult::Done;
}

IoResult readWithin(int fd, char* data, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const IoResult ready = waitFor(fd, POLLIN, deadline); ready != IoResult::Done)
                return ready;
            continue;
        }
        if (n <= 0)
            return IoResult::Broken;
        data += n;
        size -= size_t(n);
    }
    return IoResult::Done;
}
} // namespace

IoResult WriteFrameWithin(int fd, const QByteArray& payload, int timeoutMs)
{
    if (std::uint64_t(payload.size()) > kMaxFrameBytes)
        return IoResult::Broken;
    QByteArray frame;
    // Prefix and payload go into one buffer, so a single send loop covers both under one deadline.
    frame.reserve(payload.size() + 4);
    appendLE(frame, std::uint32_t(payload.size()));
    frame.append(payload);
    return writeWithin(fd, frame.constData(), size_t(frame.size()), Clock::now() + std::chrono::milliseconds(timeoutMs));
}

IoResult ReadFrameWithin(int fd, QByteArray* payload, int timeoutMs)
{
    // One deadline covers both prefix and body: with timeoutMs of 500, a prefix that took 300 ms
    // leaves 200 ms for the body.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint32_t le = 0;
    if (const IoResult read = readWithin(fd, reinterpret_cast<char*>(&le), sizeof le, deadline); read != IoResult::Done)
        return read;
    const std::uint32_t size = qFromLittleEndian(le);
    // The length is checked before resize, so a peer can make this side allocate at most
    // kMaxFrameBytes; a zero length is refused too.
    if (size == 0 || size > kMaxFrameBytes)
        return IoResult::Broken;
    payload->resize(size);
    return readWithin(fd, payload->data(), size, deadline);
}

bool WriteFrame(int fd, const QByteArray& payload)
{
    if (std::uint64_t(payload.size()) > kMaxFrameBytes)
        return false;
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    appendLE(frame, std::uint32_t(payload.size()));
    frame.append(payload);
    return writeAll(fd, frame.constData(), size_t(frame.size()));
}

bool ReadFrame(int fd, QByteArray* payload)
{
    std::uint32_t le = 0;
    if (!readAll(fd, reinterpret_cast<char*>(&le), sizeof le))
        return false;
    const std::uint32_t size = qFromLittleEndian(le);
    if (size == 0 || size > kMaxFrameBytes)
        return false;
    payload->resize(size);
    return readAll(fd, payload->data(), size);
}

CFrameBuffer::Result CFrameBuffer::next(QByteArray* payload)
{
    if (m_data.size() < 4)
        return Result::NeedMore;
    std::uint32_t le;
    std::memcpy(&le, m_data.constData(), 4);
    const std::uint32_t len = qFromLittleEndian(le);
    // A bad prefix is reported as soon as its four bytes arrive, without waiting for a body that
    // may never come. On Bad and on NeedMore the buffer is left untouched.
    if (len == 0 || len > kMaxFrameBytes)
        return Result::Bad;
    // With 10 bytes buffered, a prefix of 6 is complete because 6 is at most 10 minus 4: the
    // payload is bytes 4 to 9, and all 10 bytes are removed. A prefix of 7 returns NeedMore.
    if (qsizetype(len) > m_data.size() - 4)
        return Result::NeedMore;
    *payload = m_data.mid(4, len);
    m_data.remove(0, 4 + qsizetype(len));
    return Result::Frame;
}

} // namespace Platform::Com::Wire
