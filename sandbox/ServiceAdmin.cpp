/*
 * Registers the "service" and "proxy" admin endpoint groups. Their handlers read or replace the
 * state's "service" and "serviceProxy" objects through StateStore, and read or reset the proxy's
 * counts. Each write goes through one updateState call, directly or through changeService. Request
 * bodies are accepted only as one JSON object sent as application/json, and replies use
 * AdminRoutes' JSON and failure helpers.
 */
#include "sandbox/ServiceAdmin.h"

#include "sandbox/AdminRoutes.h"
#include "sandbox/ForwardProxy.h"
#include "sandbox/ServiceModel.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

namespace Sandbox::Service {

namespace {

// The request's JSON object; false (answered) when it is none.
bool jsonBody(const httplib::Request& request, httplib::Response& response, QJsonObject* body)
{
    // rfind with position 0 is a prefix test, so "application/json; charset=utf-8" passes while
    // "text/json" gets 415.
    if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        AdminRoutes::replyFailure(response, 415, QStringLiteral("send application/json"));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
    // A JSON array or bad syntax both get 400.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        AdminRoutes::replyFailure(response, 400, QStringLiteral("send one JSON object"));
        return false;
    }
    *body = document.object();
    return true;
}

void replyOk(httplib::Response& response)
{
    AdminRoutes::replyJson(response, QJsonObject { { "ok", true } });
}

// Runs change on the state's "service" object; answers ok, or 400 with the reason.
void changeService(
    StateStore& store, httplib::Response& response, const std::function<bool(QJsonObject&, QString*)>& change)
{
    QString error;
    const bool changed = store.updateState(
        [&](QJsonObject& state) {
            // A state without "service" starts from an empty object.
            QJsonObject service = state.value("service").toObject();
            if (!change(service, &error))
                return false;
            state["service"] = service;
            return true;
        },
        &error);
    // A false result or any text left in error answers 400.
    if (!changed || !error.isEmpty()) {
        AdminRoutes::replyFailure(response, 400, error);
        return;
    }
    replyOk(response);
}

void service(StateStore& store, const httplib::Request& request, httplib::Response& response)
{
    if (request.method == "GET") {
        AdminRoutes::replyJson(response, store.snapshot().value("service").toObject());
        return;
    }
    if (request.method != "PUT") {
        AdminRoutes::replyFailure(response, 405, QStringLiteral("GET or PUT"));
        return;
    }
    QJsonObject body;
    if (!jsonBody(request, response, &body))
        return;
    changeService(store, response, [&body](QJsonObject& service, QString*) {
        // Keeps the stored records unless the body names them: a body {"x":1} over stored records
        // is saved as {"x":1} plus the old "received" and "rejected".
        for (const char* records : { "received", "rejected" }) {
            if (!body.contains(QLatin1String(records)))
                body[QLatin1String(records)] = service.value(QLatin1String(records));
        }
        // The whole object is replaced, so keys the body leaves out, such as "faults", are
        // dropped.
        service = body;
        return true;
    });
}

void received(StateStore& store, const httplib::Request& request, httplib::Response& response)
{
    if (request.method == "GET") {
        const QJsonObject service = store.snapshot().value("service").toObject();
        AdminRoutes::replyJson(response,
            QJsonObject { { "received", service.value("received") }, { "rejected", service.value("rejected") } });
        return;
    }
    if (request.method != "DELETE") {
        AdminRoutes::replyFailure(response, 405, QStringLiteral("GET or DELETE"));
        return;
    }
    changeService(store, response, [](QJsonObject& service, QString*) {
        service["received"] = QJsonArray();
        service["rejected"] = QJsonArray();
        return true;
    });
}

void fault(StateStore& store, const httplib::Request& request, httplib::Response& response, const QString& host)
{
    // The host is checked before the method, so an unknown host gets 404 with the list of valid
    // hosts.
    if (!isServiceHost(host)) {
        AdminRoutes::replyFailure(response, 404,
            QStringLiteral("\"%1\" is none of the service hosts (%2)").arg(host, hosts().join(QStringLiteral(", "))));
        return;
    }
    QJsonObject body;
    if (request.method == "PUT") {
        if (!jsonBody(request, response, &body))
            return;
    } else if (request.method == "DELETE") {
        // DELETE is handled as a PUT of kind "none", so both paths share normaliseFault.
        body["kind"] = FaultKind::None;
    } else {
        AdminRoutes::replyFailure(response, 405, QStringLiteral("PUT or DELETE"));
        return;
    }
    changeService(store, response, [&](QJsonObject& service, QString* error) {
        std::optional<QJsonObject> faultSwitch;
        if (!normaliseFault(body, &faultSwitch, error))
            return false;
        QJsonObject faults = service.value("faults").toObject();
        if (faultSwitch)
            faults[host.toLower()] = *faultSwitch;
        else
            faults.remove(host.toLower());
        service["faults"] = faults;
        return true;
    });
}

void proxyEndpoint(StateStore& store, ForwardProxy& proxy, const httplib::Request& request, httplib::Response& response)
{
    if (request.method == "GET") {
        // The proxy's counts, plus its address under "address".
        QJsonObject answer = proxy.counts();
        answer["address"] = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
        AdminRoutes::replyJson(response, answer);
    } else if (request.method == "DELETE") {
        proxy.clearCounts();
        replyOk(response);
    } else if (request.method == "PUT") {
        QJsonObject body;
        if (!jsonBody(request, response, &body))
            return;
        QString error;
        if (!store.updateState(
                [&body](QJsonObject& state) {
                    // The body is stored as "serviceProxy" exactly as sent; no fields are checked
                    // here.
                    state["serviceProxy"] = body;
                    return true;
                },
                &error)) {
            AdminRoutes::replyFailure(response, 400, error);
            return;
        }
        replyOk(response);
    } else {
        AdminRoutes::replyFailure(response, 405, QStringLiteral("GET, PUT or DELETE"));
    }
}

} // namespace

void addServiceEndpoints(AdminRoutes& admin, StateStore& store, ForwardProxy& proxy)
{
    admin.addEndpoint(QStringLiteral("service"),
        [&store](const httplib::Request& request, httplib::Response& response, const QString& rest) {
            // rest is the path after the group name; "faults/" is seven characters, so
            // "faults/h.localhost" passes "h.localhost" as the host.
            if (rest.isEmpty())
                service(store, request, response);
            else if (rest == QLatin1String("received"))
                received(store, request, response);
            else if (rest.startsWith(QLatin1String("faults/")))
                fault(store, request, response, rest.mid(7));
            else
                AdminRoutes::replyFailure(response, 404, QStringLiteral("no such service endpoint"));
        });
    admin.addEndpoint(QStringLiteral("proxy"),
        [&store, &proxy](const httplib::Request& request, httplib::Response& response, const QString& rest) {
            if (rest.isEmpty())
                proxyEndpoint(store, proxy, request, response);
            else
                AdminRoutes::replyFailure(response, 404, QStringLiteral("no such proxy endpoint"));
        });
}

} // namespace Sandbox::Service
