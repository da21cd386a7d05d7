/*
 * Routes each "/__sandbox/" request by stripped path and method, after a gate that depends on the
 * endpoint. AdminRoutes::handle checks in a fixed order: first the stall endpoint (ticket or
 * token), then the admin token for everything else, then release and fixtures (which work on any
 * host), then the loopback check, then endpoints registered through addEndpoint, and last the
 * built-in state, account, captcha and session endpoints. The built-in endpoints call StateStore,
 * HangGate and each Site. The fixture pages are kept in m_fixtures, which is guarded by m_mutex.
 * Every answer goes out through reply or failure.
 */
#include "sandbox/AdminRoutes.h"

#include "sandbox/HangGate.h"
#include "sandbox/Site.h"
#include "sandbox/StateStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

namespace Sandbox {

namespace {

// Every JSON answer is sent with Cache-Control no-store, so a browser never serves an earlier
// state or account object from its cache.
void reply(httplib::Response& response, const QJsonObject& body, int status = 200)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Indented).toStdString(), "application/json");
}

void failure(httplib::Response& response, int status, const QString& text)
{
    reply(response, QJsonObject { { "ok", false }, { "error", text } }, status);
}

// This is a prefix match, so a header such as "application/json; charset=utf-8" is also accepted.
bool isJson(const httplib::Request& request)
{
    return request.get_header_value("Content-Type").rfind("application/json", 0) == 0;
}

QByteArray body(const httplib::Request& request)
{
    return QByteArray::fromStdString(request.body);
}

// Compares in time that depends on the lengths only, not on where the texts differ.
bool sameSecret(const std::string& given, const std::string& expected)
{
    // A length mismatch returns at once. For equal lengths, the loop always runs over every byte
    // and ORs the XORed bytes together, so one differing byte leaves the result non-zero.
    if (given.size() != expected.size() || expected.empty())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

} // namespace

AdminRoutes::AdminRoutes(StateStore& store, HangGate& gate, std::vector<Site*> sites, std::string adminToken)
    : m_store(store)
    , m_gate(gate)
    , m_sites(std::move(sites))
    , m_token(std::move(adminToken))
{
}

void AdminRoutes::replyJson(httplib::Response& response, const QJsonObject& body, int status)
{
    reply(response, body, status);
}

void AdminRoutes::replyFailure(httplib::Response& response, int status, const QString& text)
{
    failure(response, status, text);
}

// A non-empty header wins; the "token" query parameter is read only when the header is absent or
// empty.
bool AdminRoutes::hasToken(const httplib::Request& request) const
{
    const std::string header = request.get_header_value(kTokenHeader);
    return sameSecret(header.empty() ? request.get_param_value("token") : header, m_token);
}

void AdminRoutes::stall(const httplib::Request& request, httplib::Response& response)
{
    // The ticket is checked first and redeemed whenever it is present, even if the request also
    // carries the token. A bad or spent ticket still lets a valid token through.
    const bool ticketed
        = request.has_param("ticket") && m_gate.redeemTicket(QString::fromStdString(request.get_param_value("ticket")));
    if (!ticketed && !hasToken(request)) {
        failure(response, 403, QStringLiteral("the stall endpoint needs the admin token or a page's ticket"));
        return;
    }
    // The 204 status is set only after hold() returns.
    m_gate.hold();
    response.status = 204;
}

void AdminRoutes::handle(const httplib::Request& request, httplib::Response& response, bool loopbackHost)
{
    // sizeof counts the terminator, so 12 - 1 = 11 characters are cut off. For example,
    // "/__sandbox/accounts/42" becomes "accounts/42". The prefix itself is not checked here.
    const QString path = QString::fromStdString(request.path).mid(int(sizeof("/__sandbox/")) - 1);
    const QString method = QString::fromStdString(request.method);

    // Stall is routed before the token check, because pages reach it with a ticket instead of the
    // token.
    if (path == QLatin1String("stall") && method == QLatin1String("GET")) {
        stall(request, response);
        return;
    }
    if (!hasToken(request)) {
        failure(response, 403,
            QStringLiteral("the sandbox's endpoints need the admin token it printed at start (header %1 or "
                           "parameter \"token\")")
                .arg(QLatin1String(kTokenHeader)));
        return;
    }
    if (path == QLatin1String("release") && method == QLatin1String("POST")) {
        // From any host: a fixture page on a site's origin ends its own wait with it.
        m_gate.releaseAll();
        reply(response, QJsonObject { { "ok", true } });
        return;
    }
    // Fixtures are routed before the loopback check, so a site's host can GET a fixture. fixture()
    // itself limits PUT to loopback.
    if (path.startsWith(QLatin1String("fixtures/"))) {
        fixture(request, response, path.mid(9), loopbackHost);
        return;
    }
    if (!loopbackHost) {
        failure(response, 403, QStringLiteral("the sandbox's endpoints answer on 127.0.0.1 only"));
        return;
    }
    const QString name = path.section(QLatin1Char('/'), 0, 0);
    // A registered endpoint is matched on the first path segment and shadows a built-in endpoint
    // of the same name. For "name" alone, mid() past the end gives an empty rest.
    if (const auto endpoint = m_endpoints.find(name); endpoint != m_endpoints.end()) {
        endpoint->second(request, response, path.mid(name.size() + 1));
        return;
    }
    if (path == QLatin1String("health") && method == QLatin1String("GET")) {
        health(response);
    } else if (path == QLatin1String("state")) {
        state(request, response);
    } else if (path.startsWith(QLatin1String("accounts/"))) {
        // The offsets are the lengths of the prefixes: "accounts/" is 9, "googleAccounts/" is 15,
        // "twitterAccounts/" is 16 and "linkedinAccounts/" is 17.
        account(request, response, path.mid(9), StateStore::AccountList::Facebook);
    } else if (path.startsWith(QLatin1String("googleAccounts/"))) {
        account(request, response, path.mid(15), StateStore::AccountList::Google);
    } else if (path.startsWith(QLatin1String("twitterAccounts/"))) {
        account(request, response, path.mid(16), StateStore::AccountList::Twitter);
    } else if (path.startsWith(QLatin1String("linkedinAccounts/"))) {
        account(request, response, path.mid(17), StateStore::AccountList::LinkedIn);
    } else if (path.startsWith(QLatin1String("captcha/")) && method == QLatin1String("GET")) {
        captcha(response, path.mid(8));
    } else if (path == QLatin1String("sessions") && method == QLatin1String("DELETE")) {
        for (Site* site : m_sites)
            site->clearSessions();
        reply(response, QJsonObject { { "ok", true } });
    } else {
        failure(response, 404, QStringLiteral("no such sandbox endpoint"));
    }
}

void AdminRoutes::health(httplib::Response& response) const
{
    QJsonObject sites;
    // Each site's base address is its host alias with the port given to setPort. Before setPort is
    // called, that port is 0.
    for (const Site* site : m_sites)
        sites[site->network()] = QStringLiteral("http://%1:%2").arg(site->hostAlias()).arg(m_port);
    reply(response, QJsonObject { { "ok", true }, { "sites", sites }, { "held", m_gate.held() } });
}

void AdminRoutes::state(const httplib::Request& request, httplib::Response& response)
{
    if (request.method == "GET") {
        reply(response, m_store.snapshot());
        return;
    }
    if (request.method != "PUT") {
        failure(response, 405, QStringLiteral("GET or PUT"));
        return;
    }
    if (!isJson(request)) {
        failure(response, 415, QStringLiteral("send application/json"));
        return;
    }
    QString error;
    // The store's own error text becomes the body of the 400 answer.
    if (!m_store.replaceFromJson(body(request), &error)) {
        failure(response, 400, error);
        return;
    }
    reply(response, QJsonObject { { "ok", true } });
}

void AdminRoutes::account(
    const httplib::Request& request, httplib::Response& response, const QString& id, StateStore::AccountList list)
{
    if (request.method == "GET") {
        const std::optional<QJsonObject> found = m_store.account(id, list);
        if (found)
            reply(response, *found);
        else
            failure(response, 404, QStringLiteral("no account %1").arg(id));
        return;
    }
    if (request.method != "PUT") {
        failure(response, 405, QStringLiteral("GET or PUT"));
        return;
    }
    if (!isJson(request)) {
        failure(response, 415, QStringLiteral("send application/json"));
        return;
    }
    // For a body that is not an object, document.object() is empty, so both the isObject test and
    // the id comparison below reject it.
    const QJsonDocument document = QJsonDocument::fromJson(body(request));
    QJsonObject account = document.object();
    // The body's "id" must equal the id in the path, so a PUT to one address cannot write another
    // account.
    if (!document.isObject() || account.value("id").toString() != id) {
        failure(response, 400, QStringLiteral("send the account as an object with \"id\": \"%1\"").arg(id));
        return;
    }
    QString error;
    if (!m_store.putAccount(account, &error, list)) {
        failure(response, 400, error);
        return;
    }
    reply(response, QJsonObject { { "ok", true } });
}

void AdminRoutes::captcha(httplib::Response& response, const QString& rest) const
{
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // A slash at index 0 or no slash at all means there is no site name, and either case answers
    // 404.
    const auto source = slash > 0 ? m_captchas.find(rest.left(slash)) : m_captchas.end();
    if (source == m_captchas.end()) {
        failure(response, 404, QStringLiteral("no site with a security check is named so"));
        return;
    }
    // The id is everything after the first slash. It may be empty or contain further slashes, and
    // the site's source decides what it does with it.
    const QString id = rest.mid(slash + 1);
    const std::optional<QString> code = source->second(id);
    if (!code) {
        failure(response, 404, QStringLiteral("no security check is pending for account %1").arg(id));
        return;
    }
    reply(response, QJsonObject { { "code", *code } });
}

void AdminRoutes::fixture(
    const httplib::Request& request, httplib::Response& response, const QString& name, bool loopbackHost)
{
    // The name must be 1 to 64 characters from a fixed set, which keeps slashes and dots-only
    // traversal shapes to a short, flat key space.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    if (!validName.match(name).hasMatch()) {
        failure(response, 400, QStringLiteral("fixture names are letters, digits, '.', '_' and '-'"));
        return;
    }
    // The mutex serialises reads and writes of m_fixtures between concurrent requests. The captcha
    // and endpoint maps are filled before serving starts and are read without it.
    std::lock_guard lock(m_mutex);
    if (request.method == "PUT") {
        // A PUT replaces any page stored earlier under the same name.
        if (!loopbackHost) {
            failure(response, 403, QStringLiteral("fixtures are stored through 127.0.0.1 only"));
            return;
        }
        m_fixtures[name] = body(request);
        reply(response, QJsonObject { { "ok", true } });
        return;
    }
    const auto it = m_fixtures.find(name);
    // A method other than GET or PUT gets 404 here, not 405 as in the state and account endpoints.
    if (request.method != "GET" || it == m_fixtures.end()) {
        failure(response, 404, QStringLiteral("no fixture %1").arg(name));
        return;
    }
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(it->second.toStdString(), "text/html; charset=utf-8");
}

} // namespace Sandbox
