/*
 * Carries DevTools protocol messages over a pair of descriptors. send writes each command as
 * compact JSON ending in a NUL, under the write mutex. The reader thread started by Start reads
 * chunks, cuts them at NULs with CMessageSplitter and hands each message to dispatch. Call
 * registers a stack-held Pending record under its command id, then waits until dispatch fills it,
 * the connection closes or the timeout passes. Replies with no waiting record are dropped;
 * messages without an id go to the event handler.
 */
#include "browserhost/CdpConnection.h"

#include <QJsonDocument>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BrowserHost {

bool CMessageSplitter::next(QByteArray* message)
{
    // The search resumes where the last failed search stopped. Example: with "ab\0c", "ab" is
    // returned and "c" is kept, with the scan reset to 0. A second call finds no NUL and sets the
    // scan position to 1, so appended bytes are searched from there.
    const qsizetype end = m_data.indexOf('\0', m_scanned);
    if (end < 0) {
        m_scanned = m_data.size();
        return false;
    }
    *message = m_data.left(end);
    m_data.remove(0, end + 1);
    m_scanned = 0;
    return true;
}

CCdpConnection::CCdpConnection(int readFd, int writeFd)
    : m_readFd(readFd)
    , m_writeFd(writeFd)
{
}

CCdpConnection::~CCdpConnection()
{
    // The reader is joined before the read descriptor is closed, so it never reads from a closed
    // or reused descriptor. Close and the pipe's write end are what end its blocking read.
    Close();
    if (m_writeFd != m_readFd) {
        // A pipe cannot be shut down: closing our write end makes the browser end its side.
        std::lock_guard lock(m_writeMutex);
        ::close(m_writeFd);
        m_writeFd = -1;
    }
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_readFd);
}

void CCdpConnection::Start()
{
    // The handlers must already be set: the reader thread reads them without a lock.
    m_reader = std::thread([this] { readLoop(); });
}

bool CCdpConnection::IsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void CCdpConnection::Close()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
    }
    // Waiting calls wake up, see the closed flag and fail with "connection closed".
    m_replied.notify_all();
    // Wakes the reader: a socket is shut down, a pipe's write end is closed by our peer.
    ::shutdown(m_readFd, SHUT_RDWR);
}

bool CCdpConnection::send(std::uint64_t id, const QString& method, const QJsonObject& params, const QString& session)
{
    QJsonObject message { { QStringLiteral("id"), qint64(id) }, { QStringLiteral("method"), method } };
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The NUL ends the message for the peer, mirroring how CMessageSplitter splits incoming data.
    bytes.append('\0');
    // One writer at a time, so the bytes of concurrent messages never interleave.
    std::lock_guard lock(m_writeMutex);
    if (m_writeFd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Partial writes are continued and interrupted writes retried. A zero or failed write
        // gives up and leaves the message cut off.
        const ssize_t n = ::write(m_writeFd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

bool CCdpConnection::Post(const QString& method, const QJsonObject& params, const QString& session)
{
    std::uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        // The id is never registered, so dispatch drops its reply.
        id = m_nextId++;
    }
    return send(id, method, params, session);
}

bool CCdpConnection::Call(const QString& method, const QJsonObject& params, const QString& session, QJsonObject* result,
    QString* error, int timeoutMs)
{
    Pending pending;
    std::uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            if (error)
                *error = QStringLiteral("connection closed");
            return false;
        }
        id = m_nextId++;
        // The record lives on this stack frame. It is erased under the mutex on every return path,
        // so dispatch never writes to it after Call returns.
        m_pending[id] = &pending;
    }
    if (!send(id, method, params, session)) {
        std::lock_guard lock(m_mutex);
        m_pending.erase(id);
        if (error)
            *error = QStringLiteral("write failed");
        return false;
    }
    std::unique_lock lock(m_mutex);
    // The predicate also checks m_closed, so Close or the end of input ends the wait early instead
    // of waiting out timeoutMs.
    const bool answered
        = m_replied.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pending.done || m_closed; });
    m_pending.erase(id);
    if (!answered || !pending.done) {
        if (error)
            *error = m_closed ? QStringLiteral("connection closed") : QStringLiteral("timed out");
        return false;
    }
    if (result)
        *result = std::move(pending.result);
    if (error && !pending.ok)
        *error = pending.error;
    return pending.ok;
}

void CCdpConnection::dispatch(const QByteArray& message)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isUndefined()) {
        std::lock_guard lock(m_mutex);
        // An id without a waiting record, such as a Post reply or a reply that arrives after its
        // Call timed out, is ignored.
        auto it = m_pending.find(std::uint64_t(id.toInteger()));
        if (it == m_pending.end())
            return;
        Pending* p = it->second;
        p->done = true;
        const QJsonValue err = object.value(QLatin1String("error"));
        // An "error" member of any kind makes the reply a failure; only its "message" text is
        // kept.
        p->ok = err.isUndefined();
        if (p->ok)
            p->result = object.value(QLatin1String("result")).toObject();
        else
            p->error = err.toObject().value(QLatin1String("message")).toString();
        m_replied.notify_all();
        return;
    }
    if (m_onEvent) {
        m_onEvent(object.value(QLatin1String("method")).toString(), object.value(QLatin1String("params")).toObject(),
            object.value(QLatin1String("sessionId")).toString());
    }
}

void CCdpConnection::readLoop()
{
    CMessageSplitter splitter;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        splitter.append(buffer, n);
        QByteArray message;
        while (splitter.next(&message))
            dispatch(message);
    }
    {
        std::lock_guard lock(m_mutex);
        // Marks the connection closed when input ends or a read fails, without Close having been
        // called. Later calls fail at once.
        m_closed = true;
    }
    m_replied.notify_all();
    if (m_onClosed)
        m_onClosed();
}

} // namespace BrowserHost
