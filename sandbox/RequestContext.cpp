/*
 * Wraps one httplib request and its response for the sandbox sites. The reading helpers turn path,
 * target, query or form parameters, and cookies into Qt strings. The writing helpers each set the
 * status and headers of the response and, apart from redirect, its body. The account list given at
 * construction picks which accounts storedAccount and the fault lookups use. Two helpers turn
 * faults stored for the current target into HTML snippets for a page: a script that hides elements
 * and an image that never loads.
 */
#include "sandbox/RequestContext.h"

#include "sandbox/Faults.h"
#include "sandbox/HangGate.h"
#include "sandbox/Html.h"

#include <QJsonDocument>

#include <httplib.h>

namespace Sandbox {

namespace {

// Removes elements matching the selectors as soon as the parser or a script adds them, so
// that for the page's readers they never appear.
const char* const kMissingScript = R"HTML(<script>(function (selector) {
var remove = function () { document.querySelectorAll(selector).forEach(function (node) { node.remove(); }); };
new MutationObserver(remove).observe(document.documentElement, { childList: true, subtree: true });
}({{selectors}}));</script>
)HTML";

} // namespace

RequestContext::RequestContext(StateStore& store, HangGate& gate, StateStore::AccountList accounts,
    const httplib::Request& request, httplib::Response& response)
    : store(store)
    , gate(gate)
    , request(request)
    , response(response)
    , m_accounts(accounts)
{
}

QString RequestContext::path() const
{
    return QString::fromStdString(request.path);
}

QString RequestContext::target() const
{
    return QString::fromStdString(request.target);
}

QString RequestContext::param(const char* name) const
{
    return QString::fromStdString(request.get_param_value(name));
}

QStringList RequestContext::params(const char* name) const
{
    // Values come back in the order the request holds them; a missing name gives an empty list.
    QStringList values;
    const size_t count = request.get_param_value_count(name);
    for (size_t i = 0; i < count; ++i)
        values << QString::fromStdString(request.get_param_value(name, i));
    return values;
}

bool RequestContext::hasParam(const char* name) const
{
    return request.has_param(name);
}

QString RequestContext::cookie(const QString& name) const
{
    const QString header = QString::fromStdString(request.get_header_value("Cookie"));
    for (const QString& part : header.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // eq > 0 skips parts with no name. The first match wins, and a value keeps any later "=":
        // "a=1; li_chk=x=y" gives "x=y" for "li_chk". A missing cookie gives an empty string.
        if (eq > 0 && part.left(eq).trimmed() == name)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

void RequestContext::sendPage(const QString& html)
{
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(html.toStdString(), "text/html; charset=utf-8");
}

void RequestContext::redirect(const QString& location)
{
    // The response has no body; the browser follows the Location header.
    response.status = 302;
    response.set_header("Location", location.toStdString());
    response.set_header("Cache-Control", "no-store");
}

void RequestContext::json(const QJsonObject& reply, int status)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void RequestContext::sendBytes(const QByteArray& bytes, const char* contentType)
{
    response.status = 200;
    // No Cache-Control header is set here, so callers that need no-store set it themselves, as
    // captchaImage does.
    response.set_content(bytes.toStdString(), std::string(contentType));
}

std::optional<QJsonObject> RequestContext::storedAccount(const QString& id) const
{
    return store.account(id, m_accounts);
}

QString RequestContext::missingFaultScript(const QString& accountId) const
{
    QStringList selectors;
    // Every Missing fault for this target is consumed at once, and their selectors are joined into
    // one CSS selector list.
    for (const QJsonObject& fault : store.takeFaults(accountId, FaultKind::Missing, target(), m_accounts))
        selectors << fault.value("selector").toString();
    if (selectors.isEmpty())
        return {};
    // jsString turns the joined list into a script string literal, so a selector cannot break out
    // of the script.
    return Html::fill(QString::fromUtf8(kMissingScript), { { "selectors", Html::jsString(selectors.join(", ")) } });
}

QString RequestContext::stallImage(const QString& accountId) const
{
    // The fault is consumed even when the page that asked for the image is never sent.
    if (!store.takeFault(accountId, FaultKind::Stall, target(), m_accounts))
        return {};
    // An image that never arrives: the page is parsed and shown, but its load event never
    // comes, so a top-level document's readyState stays "interactive". The image's address
    // carries a ticket for this one request, never the admin token.
    return QStringLiteral("<img src=\"/__sandbox/stall?ticket=%1\" width=\"1\" height=\"1\" alt=\"\">\n")
        .arg(gate.issueTicket());
}

} // namespace Sandbox
