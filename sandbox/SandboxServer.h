#pragma once

#include "sandbox/AdminRoutes.h"
#include "sandbox/HangGate.h"
#include "sandbox/Site.h"

#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class StateStore;
namespace Service {
class ForwardProxy;
class ServiceEndpoint;
} // namespace Service

struct ServerOptions {
    int port = 0; // 0: any free port
    std::chrono::milliseconds hangLimit { 120000 }; // longest time a faulted request is held
    bool verbose = false; // log each request's method, path and status on stderr
    int proxyPort = 0; // the service's forward proxy (ForwardProxy.h); 0: any free port
    QString updatesFolder; // update packages the service hosts serve at /updates/NAME; empty: none
};

// The one HTTP server of the sandbox, bound to 127.0.0.1 only. Requests go by their Host
// header: a site's alias ("facebook.localhost:<port>") to that site, the maker's service hosts
// ("ws.vantorel.localhost:<port>", ServiceEndpoint.h) to the service, "/__sandbox/..." to the
// admin endpoints, and the bare loopback address to an index of the sites. Beside it, on a
// port of its own, runs the service's forward proxy (ForwardProxy.h).
class SandboxServer {
public:
    SandboxServer(StateStore& store, ServerOptions options);
    ~SandboxServer();

    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    bool bind(QString* error = nullptr);
    int port() const { return m_port; }
    QString rootUrl() const;
    QString siteUrl(const Site& site) const;
    // The SOAP endpoint on the primary service host, and the proxy's address.
    QString serviceUrl() const;
    QString proxyUrl() const;
    // The random token the admin endpoints want (see AdminRoutes.h), new for every server.
    QString adminToken() const { return QString::fromStdString(m_adminToken); }
    const std::vector<std::unique_ptr<Site>>& sites() const { return m_sites; }

    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread; also lets every held request go.
    void stop();

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    StateStore& m_store;
    ServerOptions m_options;
    HangGate m_gate;
    std::string m_adminToken;
    std::vector<std::unique_ptr<Site>> m_sites;
    std::unique_ptr<AdminRoutes> m_admin;
    std::unique_ptr<Service::ServiceEndpoint> m_service;
    std::unique_ptr<Service::ForwardProxy> m_proxy;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
};

} // namespace Sandbox
