#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class StateStore;

namespace Service {

// An HTTP forward proxy on its own loopback port that stands for a company's proxy in front of
// the maker's service. It demands Basic proxy credentials (the state's "serviceProxy"): a
// request without them, or with others, gets 407 and "Proxy-Authenticate: Basic realm=...";
// with them, a request in absolute form ("POST http://ws.vantorel.localhost:PORT/... HTTP/1.1")
// goes to the sandbox's own server on loopback and its answer comes back. It forwards only to
// the hosts the sandbox serves, on the sandbox's port or with no port; anything else gets 403.
// Every request is counted, so that tests can see when credentials were asked for.
class ForwardProxy {
public:
    // servedHost: whether the sandbox answers a host name (lower case, no port).
    ForwardProxy(StateStore& store, std::function<bool(const QString& host)> servedHost,
        std::chrono::milliseconds upstreamTimeout);
    ~ForwardProxy();

    ForwardProxy(const ForwardProxy&) = delete;
    ForwardProxy& operator=(const ForwardProxy&) = delete;

    // Listens on 127.0.0.1:port (0: any free port); forwards to 127.0.0.1:upstreamPort.
    bool bind(int port, int upstreamPort, QString* error);
    int port() const { return m_port; }
    // Serves on a thread of its own until stop(); returns once it listens.
    void start();
    // Ends serving; safe from any thread.
    void stop();
    // Ends serving and waits for the serving thread (one thread at a time: the one that
    // started it, or the destructor).
    void finish();

    // {"requests": n, "challenged": n (407), "forwarded": n, "refused": n (400, 403, 502),
    //  "log": [{"method", "target", "credentials": "none"|"wrong"|"right", "status"}, ...]}
    QJsonObject counts() const;
    void clearCounts();

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    // False (answered 502) when the sandbox did not answer.
    bool forward(const httplib::Request& request, httplib::Response& response, const QString& host,
        const std::string& pathAndQuery);
    enum class Outcome { Challenged, Forwarded, Refused };
    void count(const httplib::Request& request, const QString& credentials, int status, Outcome outcome);

    StateStore& m_store;
    std::function<bool(const QString&)> m_servedHost;
    std::chrono::milliseconds m_upstreamTimeout;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded { false };
    int m_port = 0;
    int m_upstreamPort = 0;

    mutable std::mutex m_mutex; // guards the counts
    int m_requests = 0;
    int m_challenged = 0;
    int m_forwarded = 0;
    int m_refused = 0;
    QJsonArray m_log;
};

} // namespace Service
} // namespace Sandbox
