/*
 * Routes the service hosts' HTTP requests. A POST to the service path is decoded, recorded and
 * answered; paths under the updates prefix serve files; the setup path or GET / gets a fixed XML
 * page; anything else gets 404. serve decodes first, then records the request and takes one use of
 * the host's fault switch inside a single StateStore update. It then answers by the fault kind
 * and, when there is no fault, by whether the request decoded. A hang parks the response on the
 * shared HangGate.
 */
#include "sandbox/ServiceEndpoint.h"

#include "sandbox/FaultAnswers.h"
#include "sandbox/ServiceCodec.h"
#include "sandbox/ServiceModel.h"
#include "sandbox/ServiceSoap.h"
#include "sandbox/StateStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <httplib.h>

namespace Sandbox::Service {

namespace {

constexpr char kXmlType[] = "text/xml; charset=utf-8";

// Why a request that bypassed the proxy of a "proxyOnly" service is refused (403).
constexpr char kProxyOnlyReason[] = "the service answers only requests through its proxy";

// What the "malformed" fault sends with 200: neither an encoded answer (it deciphers to bytes
// that do not inflate) nor XML.
constexpr char kMalformedBody[] = "MALFORMED ANSWER from the sandbox: these bytes are no e1z1 body\x01\x02\x03";

// A missing header reads as an empty string, which decodeRequest reports as "missing".
std::string header(const httplib::Request& request, const char* name)
{
    return request.get_header_value(name);
}

// The request decoded and checked: the call, or the reason it is refused.
std::optional<Call> decodeRequest(const httplib::Request& request, QString* reason)
{
    // The checks run cheapest first: the header, then deciphering and inflating, then parsing.
    // Only a parsed call names the operation that SOAPAction must repeat.
    if (header(request, "Encryption") != "e1z1") {
        *reason = QStringLiteral("the request does not say \"Encryption: e1z1\"");
        return std::nullopt;
    }
    const std::optional<QByteArray> text = decodeBody(QByteArray::fromStdString(request.body), reason);
    if (!text)
        return std::nullopt;
    std::optional<Call> call = parseCall(*text, reason);
    if (!call)
        return std::nullopt;
    // Example: for operation X, SOAPAction must be exactly "\"<namespace>X\"", with the quotes
    // included.
    const QString expected = QStringLiteral("\"%1%2\"").arg(QLatin1String(kNamespace), call->operation);
    const QString action = QString::fromStdString(header(request, "SOAPAction"));
    if (action != expected) {
        *reason = QStringLiteral("the SOAPAction header is %1, the operation wants %2")
                      .arg(action.isEmpty() ? QStringLiteral("missing") : action, expected);
        return std::nullopt;
    }
    return call;
}

void answerFault(httplib::Response& response, const QString& code, const QString& text)
{
    // Callers may overwrite the status afterwards, as handle does with 405 while keeping the fault
    // envelope.
    response.status = 500;
    response.set_content(faultEnvelope(code, text).toStdString(), kXmlType);
}

} // namespace

ServiceEndpoint::ServiceEndpoint(StateStore& store, HangGate& gate, QString updatesFolder)
    : m_store(store)
    , m_gate(gate)
    , m_updatesFolder(std::move(updatesFolder))
{
}

void ServiceEndpoint::serveUpdate(const httplib::Request& request, httplib::Response& response) const
{
    // Only plain names: nothing outside the folder can be named.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_+-][A-Za-z0-9._+-]*$"));
    // handle calls this only for paths that start with kUpdatesPath, so the substr cannot run past
    // the path.
    const QString name = QString::fromStdString(request.path.substr(std::strlen(kUpdatesPath)));
    QFile file(QDir(m_updatesFolder).filePath(name));
    // The checks short-circuit, so the file is opened only for a GET with a configured folder and
    // a plain name. Because the first character cannot be '.' and '/' is never allowed, ".", ".."
    // and "../x" all get 404.
    if (m_updatesFolder.isEmpty() || request.method != "GET" || !plainName.match(name).hasMatch()
        || !file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        response.set_content("no such update", "text/plain");
        return;
    }
    const QByteArray bytes = file.readAll();
    response.status = 200;
    response.set_content(bytes.toStdString(), "application/vnd.debian.binary-package");
}

void ServiceEndpoint::handle(const httplib::Request& request, httplib::Response& response, const QString& host)
{
    // Set before branching, so every answer carries it, the 404s included.
    response.set_header("Cache-Control", "no-store");
    if (request.path == kServicePath) {
        if (request.method != "POST") {
            answerFault(response, QStringLiteral("soap:Client"), QStringLiteral("the service takes POST only"));
            response.status = 405;
            return;
        }
        serve(request, response, host);
        return;
    }
    // rfind from position 0 is a starts-with test.
    if (request.path.rfind(kUpdatesPath, 0) == 0) {
        serveUpdate(request, response);
        return;
    }
    // The setup path answers this page for any method; the root path answers it only for GET.
    if (request.path == kSetupPath || (request.path == "/" && request.method == "GET")) {
        response.status = 200;
        response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><service>Lumiveil sandbox</service>", kXmlType);
        return;
    }
    response.status = 404;
    response.set_content("no such page on the service", "text/plain");
}

void ServiceEndpoint::serve(const httplib::Request& request, httplib::Response& response, const QString& host)
{
    QString reason;
    const std::optional<Call> call = decodeRequest(request, &reason);

    // Built before the state update so that the lambda only adds the fault and stores the entry. A
    // request that failed to decode carries its reason instead of its operation.
    QJsonObject entry { { "host", host }, { "soapAction", QString::fromStdString(header(request, "SOAPAction")) },
        { "proxyAuthorization", request.has_header("Proxy-Authorization") },
        { "viaProxy", header(request, "Via").find(kViaProxy) != std::string::npos } };
    if (call) {
        entry["operation"] = call->operation;
        entry["params"] = call->params;
        entry["clientData"] = call->params.value("cData");
    } else {
        entry["reason"] = reason;
    }
    // Recording and taking a use of the fault switch are one change of the state.
    std::optional<QJsonObject> fault;
    QJsonObject service;
    bool bypassedProxy = false;
    // The lambda copies "service" out, so after the update the local service also holds any fault
    // use taken here, and answerText reads that copy.
    m_store.updateState([&](QJsonObject& state) {
        service = state.value("service").toObject();
        bypassedProxy = service.value("proxyOnly").toBool() && !entry.value("viaProxy").toBool();
        // The 403 comes before takeFault, so a bypassing request neither triggers nor uses up the
        // host's fault.
        if (bypassedProxy) {
            // Refused before its host's fault switch, which stays for the call through the proxy.
            entry["reason"] = QLatin1String(kProxyOnlyReason);
            appendRecord(service, QStringLiteral("rejected"), entry);
            state["service"] = service;
            return true;
        }
        fault = takeFault(service, host);
        if (fault)
            entry["fault"] = fault->value("kind");
        appendRecord(service, call ? QStringLiteral("received") : QStringLiteral("rejected"), entry);
        state["service"] = service;
        return true;
    });

    if (bypassedProxy) {
        response.status = 403;
        response.set_content(kProxyOnlyReason, "text/plain");
        return;
    }
    const QString kind = fault ? fault->value("kind").toString() : QString();
    // Hang, 500 and malformed faults act even on a request that did not decode; only without one
    // of them does such a request get its soap:Client fault.
    if (kind == FaultKind::Hang) {
        answerHung(m_gate, response);
        return;
    }
    if (kind == FaultKind::ServerError) {
        answerFault(
            response, QStringLiteral("soap:Server"), QStringLiteral("the service failed (the host's 500 fault)"));
        return;
    }
    if (kind == FaultKind::Malformed) {
        response.status = 200;
        // sizeof includes the array's terminating NUL, and the - 1 keeps it out of the body. The
        // explicit length keeps the \x01..\x03 bytes.
        response.set_content(std::string(kMalformedBody, sizeof(kMalformedBody) - 1), kXmlType);
        return;
    }
    if (!call) {
        answerFault(response, QStringLiteral("soap:Client"), reason);
        return;
    }
    // Encoded once, before the slow branch, and copied into the lambda, so the delayed answer does
    // not touch the state again.
    const std::string body = encodeBody(answerText(*call, service)).toStdString();
    if (kind == FaultKind::Slow) {
        answerSlowly(response, kXmlType, fault->value("ms").toInt(), [body] { return body; });
        return;
    }
    response.status = 200;
    response.set_content(body, kXmlType);
}

} // namespace Sandbox::Service
