/*
 * Builds the sites, the admin routes, the service endpoint and its forward proxy around one
 * StateStore and one HangGate, then routes each HTTP request by Host header and path. bind must
 * come before run and the URL getters, which format m_port and the proxy's port. run serves on the
 * calling thread until stop, which releases the gate first so held requests return, then stops the
 * server and the proxy.
 */
#include "sandbox/SandboxServer.h"

#include "sandbox/FacebookSite.h"
#include "sandbox/ForwardProxy.h"
#include "sandbox/GoogleSite.h"
#include "sandbox/Html.h"
#include "sandbox/LinkedInSite.h"
#include "sandbox/ServiceAdmin.h"
#include "sandbox/ServiceEndpoint.h"
#include "sandbox/ServiceModel.h"
#include "sandbox/StateStore.h"
#include "sandbox/TwitterSite.h"

#include <QRandomGenerator>

#include <httplib.h>

#include <chrono>
#include <cstdio>

namespace Sandbox {

namespace {

// Held requests (faults) and browsers' idle keep-alive connections each take a thread.
constexpr size_t kServerThreads = 48;

// Lowercases the Host header and strips a port after the last colon unless the name ends in ']':
// "Site.localhost:8080" gives "site.localhost", "[::1]:8080" gives "[::1]".
QString hostName(const httplib::Request& request)
{
    QString host = QString::fromStdString(request.get_header_value("Host")).toLower();
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && !host.endsWith(QLatin1Char(']')))
        host.truncate(colon);
    return host;
}

bool isLoopbackName(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

// 32 random bytes as hex: easy to pass in a shell, impossible to guess.
std::string newAdminToken()
{
    // The system generator is used; 32 bytes give 64 hex characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex().toStdString();
}

} // namespace

SandboxServer::SandboxServer(StateStore& store, ServerOptions options)
    : m_store(store)
    , m_options(options)
    , m_gate(options.hangLimit)
    , m_adminToken(newAdminToken())
    , m_server(std::make_unique<httplib::Server>())
{
    // Google's three sites share their sessions; they come first, as the program prints its
    // sites in this order and readers wait for the Facebook line as the last.
    const auto google = std::make_shared<Google::Shared>(m_store, m_gate);
    for (const Google::Host host : { Google::Host::Accounts, Google::Host::Settings, Google::Host::Plus })
        m_sites.push_back(std::make_unique<Google::GoogleSite>(google, host));
    auto linkedIn = std::make_unique<LinkedIn::LinkedInSite>(m_store, m_gate);
    // Raw pointers are taken before the move; the objects keep their address inside m_sites, so
    // the captcha lambdas below stay valid for the server's life.
    LinkedIn::LinkedInSite* linkedInSite = linkedIn.get();
    m_sites.push_back(std::move(linkedIn));
    auto twitter = std::make_unique<Twitter::TwitterSite>(m_store, m_gate);
    Twitter::TwitterSite* twitterSite = twitter.get();
    m_sites.push_back(std::move(twitter));
    m_sites.push_back(std::make_unique<Facebook::FacebookSite>(m_store, m_gate));
    std::vector<Site*> sites;
    for (const auto& site : m_sites)
        sites.push_back(site.get());
    m_admin = std::make_unique<AdminRoutes>(m_store, m_gate, sites, m_adminToken);
    m_admin->addCaptchaSource(
        QStringLiteral("twitter"), [twitterSite](const QString& id) { return twitterSite->pendingCaptcha(id); });
    m_admin->addCaptchaSource(
        QStringLiteral("linkedin"), [linkedInSite](const QString& id) { return linkedInSite->pendingCaptcha(id); });
    // The maker's service; its proxy forwards only to hosts this server answers, and waits for
    // a held answer a little longer than the hold may last.
    m_service = std::make_unique<Service::ServiceEndpoint>(m_store, m_gate, m_options.updatesFolder);
    m_proxy = std::make_unique<Service::ForwardProxy>(
        m_store,
        [this](const QString& host) {
            if (Service::isServiceHost(host))
                return true;
            for (const auto& site : m_sites) {
                if (host == site->hostAlias())
                    return true;
            }
            return false;
        },
        m_options.hangLimit + std::chrono::seconds(30));
    Service::addServiceEndpoints(*m_admin, m_store, *m_proxy);

    // Replaces the default pool so that up to 48 requests, held or idle, are served at once.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // Idle keep-alive connections are closed after 2 seconds, which frees their pool threads.
    m_server->set_keep_alive_timeout(2);
    const auto handler
        = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    // Any exception becomes a plain 500 that does not include the exception's text.
    m_server->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("internal error", "text/plain");
    });
    if (m_options.verbose) {
        // Method, path and status only: queries and bodies may carry account data.
        const auto start = std::chrono::steady_clock::now();
        m_server->set_logger([start](const httplib::Request& request, const httplib::Response& response) {
            const auto elapsed
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            std::fprintf(stderr, "[+%lldms] %s %s %s -> %d\n", static_cast<long long>(elapsed.count()),
                request.get_header_value("Host").c_str(), request.method.c_str(), request.path.c_str(),
                response.status);
        });
    }
}

SandboxServer::~SandboxServer()
{
    stop();
}

bool SandboxServer::bind(QString* error)
{
    // Both branches give the bound port or -1; a failed fixed port is reported, while a failed
    // any-port bind is reported as ":0".
    const int port = m_options.port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                         : (m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1);
    if (port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.port);
        return false;
    }
    m_port = port;
    m_admin->setPort(port);
    // The proxy binds after the main port and is given it; if the proxy fails, the main socket
    // stays bound.
    return m_proxy->bind(m_options.proxyPort, port, error);
}

QString SandboxServer::rootUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString SandboxServer::siteUrl(const Site& site) const
{
    return QStringLiteral("http://%1:%2").arg(site.hostAlias()).arg(m_port);
}

QString SandboxServer::serviceUrl() const
{
    return QStringLiteral("http://%1:%2%3").arg(Service::hosts().first()).arg(m_port).arg(Service::kServicePath);
}

QString SandboxServer::proxyUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_proxy->port());
}

bool SandboxServer::run()
{
    m_proxy->start();
    // Blocks until stop; the proxy is finished only after the main server has returned.
    const bool served = m_server->listen_after_bind();
    m_proxy->finish();
    return served;
}

void SandboxServer::stop()
{
    m_gate.stop();
    m_server->stop();
    m_proxy->stop();
}

void SandboxServer::dispatch(const httplib::Request& request, httplib::Response& response)
{
    const QString host = hostName(request);
    if (request.path.rfind("/__sandbox/", 0) == 0) {
        m_admin->handle(request, response, isLoopbackName(host));
        return;
    }
    for (const auto& site : m_sites) {
        if (host == site->hostAlias()) {
            site->handle(request, response);
            return;
        }
    }
    if (Service::isServiceHost(host)) {
        m_service->handle(request, response, host);
        return;
    }
    // The index page answers only GET / on a loopback name; anything unmatched falls through to
    // 404.
    if (isLoopbackName(host) && request.method == "GET" && request.path == "/") {
        QString list;
        for (const auto& site : m_sites) {
            const QString url = siteUrl(*site) + QLatin1Char('/');
            list += QStringLiteral("<li>%1: <a href=\"%2\">%2</a></li>")
                        .arg(Html::escape(site->network()), Html::escape(url));
        }
        response.set_content(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lumiveil sandbox"
                                            "</title></head><body><h1>Lumiveil sandbox</h1><ul>%1</ul></body></html>")
                                 .arg(list)
                                 .toStdString(),
            "text/html; charset=utf-8");
        return;
    }
    response.status = 404;
    response.set_content("no such site on this sandbox", "text/plain");
}

} // namespace Sandbox
