/*
 * Runs a Basic-authenticated HTTP forward proxy on loopback on top of cpp-httplib. For each
 * request, handle reads the "serviceProxy" settings from a fresh state snapshot and judges the
 * credentials: a missing or wrong pair gets 407. Otherwise it splits the absolute target, checks
 * the host and port, and forward sends the request through a new httplib::Client to the upstream
 * port and copies the answer back. count records every outcome under m_mutex into counters and a
 * log capped at 200 entries, which counts() returns. The lifecycle is bind, then start, then stop
 * or finish.
 */
#include "sandbox/ForwardProxy.h"

#include "sandbox/ServiceEndpoint.h"
#include "sandbox/StateStore.h"

#include <QByteArray>

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace Sandbox::Service {

namespace {

// Each forwarded request holds a pool thread until upstream answers or m_upstreamTimeout passes.
constexpr size_t kProxyThreads = 16;
// Only the newest 200 entries are kept; the oldest are dropped first.
constexpr int kMaxLogEntries = 200;

std::string lowerCase(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which would be undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Headers of one connection that a proxy never passes on, those the forwarding sets anew, and
// the peer addresses the HTTP library notes among the headers.
bool isHopHeader(const std::string& name)
{
    // Compared in lower case because header names are case-insensitive. content-type is dropped
    // here and set again on both sides by forward; remote_addr and the other address entries are
    // ones httplib adds to request.headers.
    static const char* const kHop[] = { "connection", "keep-alive", "proxy-authorization", "proxy-authenticate",
        "proxy-connection", "te", "trailer", "transfer-encoding", "upgrade", "content-length", "content-type", "host",
        "accept-encoding", "expect", "via", "remote_addr", "remote_port", "local_addr", "local_port" };
    const std::string lower = lowerCase(name);
    return std::find(std::begin(kHop), std::end(kHop), lower) != std::end(kHop);
}

// After the length check, every byte is compared, whatever the position of the first difference.
bool sameText(const QByteArray& given, const QByteArray& expected)
{
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

// "none", "wrong" or "right": what the request's Basic proxy credentials are worth.
QString judgeCredentials(const httplib::Request& request, const QJsonObject& proxy)
{
    // A missing header gives "none"; any present but unusable header gives "wrong".
    if (!request.has_header("Proxy-Authorization"))
        return QStringLiteral("none");
    const QByteArray value = QByteArray::fromStdString(request.get_header_value("Proxy-Authorization")).trimmed();
    const qsizetype space = value.indexOf(' ');
    // space <= 0 rejects a header with no space and one with an empty scheme; the scheme is
    // matched case-insensitively.
    if (space <= 0 || value.left(space).toLower() != "basic")
        return QStringLiteral("wrong");
    // Compares the decoded user:password with the state's pair in UTF-8. Example: user "a" and
    // password "b" expect "a:b", which "Basic YTpi" carries.
    const QByteArray given = QByteArray::fromBase64(value.mid(space + 1).trimmed());
    const QByteArray expected
        = (proxy.value("user").toString() + QLatin1Char(':') + proxy.value("password").toString()).toUtf8();
    return sameText(given, expected) ? QStringLiteral("right") : QStringLiteral("wrong");
}

// The realm as a quoted string of the challenge.
std::string quotedRealm(const QString& realm)
{
    // Backslash-escapes quotes and backslashes as a quoted string needs, so a realm a"b becomes
    // "a\"b".
    std::string quoted = "\"";
    for (const char c : realm.toStdString()) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// An absolute-form target "http://host[:port]/path?query": host (lower case), port (0 when
// none is given) and the path with its query.
bool splitTarget(const std::string& target, QString* host, int* port, std::string* pathAndQuery)
{
    static const std::string kScheme = "http://";
    if (target.size() <= kScheme.size()
        || !std::equal(kScheme.begin(), kScheme.end(), target.begin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return false;
    const size_t start = kScheme.size();
    const size_t end = target.find_first_of("/?#", start);
    const std::string authority = target.substr(start, end == std::string::npos ? std::string::npos : end - start);
    *pathAndQuery = end == std::string::npos ? "/" : target.substr(end);
    if (pathAndQuery->front() == '?')
        pathAndQuery->insert(0, "/");
    // Rejects userinfo ("user@host") and bracketed IPv6 literals.
    if (authority.empty() || authority.find('@') != std::string::npos || authority.front() == '[')
        return false;
    // At most five digits keeps std::stoi within int. A port like 99999 parses here and then fails
    // handle's port check unless it equals the upstream port.
    const size_t colon = authority.rfind(':');
    *port = 0;
    if (colon != std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5
            || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        *port = std::stoi(digits);
    }
    *host = QString::fromStdString(authority.substr(0, colon)).toLower();
    return !host->isEmpty();
}

void answerText(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text, "text/plain");
}

} // namespace

ForwardProxy::ForwardProxy(
    StateStore& store, std::function<bool(const QString& host)> servedHost, std::chrono::milliseconds upstreamTimeout)
    : m_store(store)
    , m_servedHost(std::move(servedHost))
    , m_upstreamTimeout(upstreamTimeout)
    , m_server(std::make_unique<httplib::Server>())
{
    // Replaces httplib's default task queue with a pool of kProxyThreads handler threads.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kProxyThreads); };
    m_server->set_keep_alive_timeout(2);
    const auto handler
        = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    // Absolute-form targets are no paths, so every route takes any target.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Options(".*", handler);
    m_server->Patch(".*", handler);
    // An exception from a handler becomes 500 "proxy error"; it ends handle before count, so such
    // requests are not counted.
    m_server->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        answerText(response, 500, "proxy error");
    });
}

ForwardProxy::~ForwardProxy()
{
    finish();
}

bool ForwardProxy::bind(int port, int upstreamPort, QString* error)
{
    // bind_to_any_port returns the chosen port or -1; bind_to_port only reports success, hence the
    // mapping to port or -1.
    const int bound
        = port == 0 ? m_server->bind_to_any_port("127.0.0.1") : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        if (error)
            *error = QStringLiteral("the proxy cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    // start refuses to run until m_port is set here.
    m_port = bound;
    m_upstreamPort = upstreamPort;
    return true;
}

void ForwardProxy::start()
{
    // Does nothing before a successful bind or when the serving thread already exists.
    if (m_port <= 0 || m_thread.joinable())
        return;
    // m_listenEnded is also set when listen fails at once, so the wait loop below cannot spin
    // forever.
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_listenEnded = true;
    });
    // A stop() before the server runs would find nothing to stop.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ForwardProxy::stop()
{
    // Does not join the thread; finish does.
    m_server->stop();
}

void ForwardProxy::finish()
{
    // The destructor relies on this join: destroying a joinable std::thread calls std::terminate,
    // and the thread uses m_server.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QJsonObject ForwardProxy::counts() const
{
    std::lock_guard lock(m_mutex);
    // The counters and log are copied under the lock, so the result is consistent with itself.
    return QJsonObject { { "requests", m_requests }, { "challenged", m_challenged }, { "forwarded", m_forwarded },
        { "refused", m_refused }, { "log", m_log } };
}

void ForwardProxy::clearCounts()
{
    std::lock_guard lock(m_mutex);
    m_requests = m_challenged = m_forwarded = m_refused = 0;
    m_log = QJsonArray();
}

// Each call raises "requests" and exactly one outcome counter, so requests equals the sum of the
// three until clearCounts.
void ForwardProxy::count(const httplib::Request& request, const QString& credentials, int status, Outcome outcome)
{
    std::lock_guard lock(m_mutex);
    ++m_requests;
    switch (outcome) {
    case Outcome::Challenged:
        ++m_challenged;
        break;
    case Outcome::Forwarded:
        ++m_forwarded;
        break;
    case Outcome::Refused:
        ++m_refused;
        break;
    }
    m_log.append(QJsonObject { { "method", QString::fromStdString(request.method) },
        { "target", QString::fromStdString(request.target) }, { "credentials", credentials }, { "status", status } });
    while (m_log.size() > kMaxLogEntries)
        m_log.removeFirst();
}

void ForwardProxy::handle(const httplib::Request& request, httplib::Response& response)
{
    // Read for every request, so changed credentials or realm take effect on the next request
    // without a restart.
    const QJsonObject proxy = m_store.snapshot().value("serviceProxy").toObject();
    const QString credentials = judgeCredentials(request, proxy);
    // Both "none" and "wrong" get the same 407 challenge; the log's credentials field tells them
    // apart.
    if (credentials != QLatin1String("right")) {
        response.set_header("Proxy-Authenticate", "Basic realm=" + quotedRealm(proxy.value("realm").toString()));
        answerText(response, 407, "proxy authentication required");
        count(request, credentials, response.status, Outcome::Challenged);
        return;
    }
    QString host;
    int port = 0;
    std::string pathAndQuery;
    // Stays Refused for 400 (bad target), 403 (host or port not served) and 502 (forward failed).
    Outcome outcome = Outcome::Refused;
    if (!splitTarget(request.target, &host, &port, &pathAndQuery))
        answerText(response, 400, "this proxy takes absolute http addresses only");
    else if (!m_servedHost(host) || (port != 0 && port != m_upstreamPort))
        answerText(response, 403, "this proxy forwards to the sandbox's own hosts only");
    else if (forward(request, response, host, pathAndQuery))
        outcome = Outcome::Forwarded;
    count(request, credentials, response.status, outcome);
}

bool ForwardProxy::forward(
    const httplib::Request& request, httplib::Response& response, const QString& host, const std::string& pathAndQuery)
{
    // A new client per request, with keep-alive off, means no upstream connection is shared
    // between pool threads.
    httplib::Client client("127.0.0.1", m_upstreamPort);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(m_upstreamTimeout);
    client.set_write_timeout(30, 0);
    // With decompression off, the body and its Content-Encoding header, which is not a hop header,
    // pass through unchanged.
    client.set_decompress(false);
    client.set_keep_alive(false);

    httplib::Request upstream;
    upstream.method = request.method;
    upstream.path = pathAndQuery;
    for (const auto& [name, value] : request.headers) {
        if (!isHopHeader(name))
            upstream.headers.emplace(name, value);
    }
    if (request.has_header("Content-Type"))
        upstream.headers.emplace("Content-Type", request.get_header_value("Content-Type"));
    // Host carries the requested name with the upstream port, e.g. "ws.host:8080", so the sandbox
    // can route by host name although the connection goes to 127.0.0.1.
    upstream.headers.emplace("Host", host.toStdString() + ":" + std::to_string(m_upstreamPort));
    upstream.headers.emplace("Via", std::string(kViaProxy));
    upstream.body = request.body;

    const httplib::Result result = client.send(upstream);
    // The error text names httplib's failure, e.g. a connection or read timeout.
    if (!result) {
        answerText(response, 502, "the sandbox did not answer the proxy: " + httplib::to_string(result.error()));
        return false;
    }
    response.status = result->status;
    // Hop headers are filtered from the answer too; set_content restores Content-Type, or
    // application/octet-stream when upstream sent none.
    for (const auto& [name, value] : result->headers) {
        if (!isHopHeader(name))
            response.headers.emplace(name, value);
    }
    response.set_content(result->body,
        result->has_header("Content-Type") ? result->get_header_value("Content-Type") : "application/octet-stream");
    return true;
}

} // namespace Sandbox::Service
