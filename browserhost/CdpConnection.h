#pragma once

// A DevTools protocol connection: NUL-terminated JSON messages over a pair of descriptors
// (Chromium's --remote-debugging-pipe, or the keeper's socket that forwards to that pipe).
// Calls may come from any thread; a reader thread matches replies to their calls and hands
// events to a handler.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace BrowserHost {

// Splits a byte stream into NUL-terminated messages.
class CMessageSplitter {
public:
    void append(const char* data, qsizetype size) { m_data.append(data, size); }
    bool next(QByteArray* message);
    qsizetype pending() const { return m_data.size(); }

private:
    QByteArray m_data;
    qsizetype m_scanned = 0;
};

class CCdpConnection {
public:
    using EventHandler = std::function<void(const QString& method, const QJsonObject& params, const QString& session)>;

    // Adopts the descriptors (one socket may be both).
    CCdpConnection(int readFd, int writeFd);
    ~CCdpConnection();
    CCdpConnection(const CCdpConnection&) = delete;
    CCdpConnection& operator=(const CCdpConnection&) = delete;

    // Set before Start; runs on the reader thread.
    void SetEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }
    void SetClosedHandler(std::function<void()> handler) { m_onClosed = std::move(handler); }
    void Start();

    // Sends a command and waits for its reply. false on a protocol error (text in *error), a
    // closed connection or after timeoutMs.
    bool Call(const QString& method, const QJsonObject& params, const QString& session, QJsonObject* result,
        QString* error = nullptr, int timeoutMs = 30000);
    // Sends a command whose reply nobody waits for.
    bool Post(const QString& method, const QJsonObject& params, const QString& session);

    bool IsClosed() const;
    void Close();

private:
    struct Pending {
        bool done = false;
        bool ok = false;
        QJsonObject result;
        QString error;
    };
    bool send(std::uint64_t id, const QString& method, const QJsonObject& params, const QString& session);
    void readLoop();
    void dispatch(const QByteArray& message);

    int m_readFd;
    int m_writeFd;
    std::thread m_reader;
    EventHandler m_onEvent;
    std::function<void()> m_onClosed;

    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::mutex m_writeMutex;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Pending*> m_pending;
    bool m_closed = false;
};

} // namespace BrowserHost
