#pragma once

#include "sandbox/StateStore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;
class Site;

// The sandbox's own endpoints under "/__sandbox/", for tests and tools. Every local user can
// reach 127.0.0.1, so each endpoint answers only a request that carries the admin token the
// program printed at start, in the header "X-Sandbox-Token" or as the query parameter "token"
// (for pages in a browser); without it the answer is 403. The stall endpoint also takes a
// ticket that the "stall" fault's page got ("ticket", once), so that the site's pages never
// carry the token.
//   GET  /__sandbox/health                 {"ok":true,"sites":{network: base address},"held":n}
//   GET  /__sandbox/state                  the whole state document
//   PUT  /__sandbox/state                  replace it (application/json)
//   GET  /__sandbox/accounts/<id>          one account
//   PUT  /__sandbox/accounts/<id>          insert or replace one account (application/json)
//   GET  /__sandbox/googleAccounts/<id>    one Google account
//   PUT  /__sandbox/googleAccounts/<id>    insert or replace one Google account
//   GET  /__sandbox/twitterAccounts/<id>   one Twitter account
//   PUT  /__sandbox/twitterAccounts/<id>   insert or replace one Twitter account
//   GET  /__sandbox/linkedinAccounts/<id>  one LinkedIn account
//   PUT  /__sandbox/linkedinAccounts/<id>  insert or replace one LinkedIn account
//   GET  /__sandbox/captcha/<site>/<id>    {"code": the code the pending security check's image
//                                          shows to account id}; 404 when none is pending
//   DELETE /__sandbox/sessions             log every browser out
//   POST /__sandbox/release                let every held request finish (on any host)
//   PUT  /__sandbox/fixtures/<name>        store a page (text/html) for tests
//   GET  /__sandbox/fixtures/<name>        serve it, on any site's host, so that it shares
//                                          that site's origin
//   GET  /__sandbox/stall                  a request held until released (the "stall" fault's
//                                          sub-resource; a fixture's frame that keeps its page
//                                          loading until the fixture's script is done)
//   /__sandbox/service..., /__sandbox/proxy  the maker's service and its proxy (ServiceAdmin.h)
// The state, account, session and fixture-storing endpoints answer only on the loopback host names (127.0.0.1,
// localhost), which keeps pages of the simulated sites and rebinding host names away from them.
class AdminRoutes {
public:
    // The header that carries the admin token.
    static constexpr const char* kTokenHeader = "X-Sandbox-Token";

    AdminRoutes(StateStore& store, HangGate& gate, std::vector<Site*> sites, std::string adminToken);

    // The code of the security check pending for an account of one site, if any.
    using CaptchaSource = std::function<std::optional<QString>(const QString& accountId)>;

    void setPort(int port) { m_port = port; }
    // Answers "/__sandbox/captcha/<site>/<id>" from source; called before serving starts.
    void addCaptchaSource(const QString& site, CaptchaSource source) { m_captchas[site] = std::move(source); }
    // Answers "/__sandbox/<name>" and "/__sandbox/<name>/<rest>" with endpoint (rest empty for
    // the former), behind the admin token and on the loopback host names only; called before
    // serving starts.
    using Endpoint = std::function<void(const httplib::Request&, httplib::Response&, const QString& rest)>;
    void addEndpoint(const QString& name, Endpoint endpoint) { m_endpoints[name] = std::move(endpoint); }
    void handle(const httplib::Request& request, httplib::Response& response, bool loopbackHost);

    // The answers every endpoint gives: a JSON object, or {"ok": false, "error": text}.
    static void replyJson(httplib::Response& response, const QJsonObject& body, int status = 200);
    static void replyFailure(httplib::Response& response, int status, const QString& text);

private:
    bool hasToken(const httplib::Request& request) const;
    void stall(const httplib::Request& request, httplib::Response& response);
    void health(httplib::Response& response) const;
    void state(const httplib::Request& request, httplib::Response& response);
    void account(
        const httplib::Request& request, httplib::Response& response, const QString& id, StateStore::AccountList list);
    void fixture(const httplib::Request& request, httplib::Response& response, const QString& name, bool loopbackHost);
    void captcha(httplib::Response& response, const QString& rest) const;

    StateStore& m_store;
    HangGate& m_gate;
    std::vector<Site*> m_sites;
    const std::string m_token;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<QString, QByteArray> m_fixtures;
    std::map<QString, CaptchaSource> m_captchas;
    std::map<QString, Endpoint> m_endpoints;
};

} // namespace Sandbox
