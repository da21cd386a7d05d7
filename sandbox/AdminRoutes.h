#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;
class Site;
class StateStore;

// The sandbox's own endpoints under "/__sandbox/", for tests and tools:
//   GET  /__sandbox/health                 {"ok":true,"sites":{network: base address},"held":n}
//   GET  /__sandbox/state                  the whole state document
//   PUT  /__sandbox/state                  replace it (application/json)
//   GET  /__sandbox/accounts/<id>          one account
//   PUT  /__sandbox/accounts/<id>          insert or replace one account (application/json)
//   DELETE /__sandbox/sessions             log every browser out
//   POST /__sandbox/release                let every held request finish (on any host)
//   PUT  /__sandbox/fixtures/<name>        store a page (text/html) for tests
//   GET  /__sandbox/fixtures/<name>        serve it, on any site's host, so that it shares
//                                          that site's origin
//   GET  /__sandbox/stall                  a request held until released (the "stall" fault's
//                                          sub-resource; a fixture's frame that keeps its page
//                                          loading until the fixture's script is done)
// The other endpoints answer only on the loopback host names (127.0.0.1, localhost), which keeps
// pages of the simulated sites and rebinding host names away from them.
class AdminRoutes {
public:
    AdminRoutes(StateStore& store, HangGate& gate, std::vector<Site*> sites);

    void setPort(int port) { m_port = port; }
    void handle(const httplib::Request& request, httplib::Response& response, bool loopbackHost);

private:
    void health(httplib::Response& response) const;
    void state(const httplib::Request& request, httplib::Response& response);
    void account(const httplib::Request& request, httplib::Response& response, const QString& id);
    void fixture(const httplib::Request& request, httplib::Response& response, const QString& name, bool loopbackHost);

    StateStore& m_store;
    HangGate& m_gate;
    std::vector<Site*> m_sites;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<QString, QByteArray> m_fixtures;
};

} // namespace Sandbox
