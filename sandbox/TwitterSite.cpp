/*
 * Routes each request of the simulated site. A fault answer may take the request first. Otherwise
 * dispatch serves built-in resources under /i/rsrc/, or looks up the method and path in a fixed
 * route table. Before a route's handler runs, its access level is checked: signed-out GETs to
 * session pages go to the sign-in page, other signed-out methods get 401, and posting routes also
 * need the authenticity token. Every handler works on a Context built over the shared state, the
 * request and the response.
 */
#include "sandbox/TwitterSite.h"

#include "sandbox/FaultAnswers.h"
#include "sandbox/Resources.h"
#include "sandbox/StateStore.h"
#include "sandbox/TwitterPages.h"

#include <QUrl>

#include <httplib.h>

namespace Sandbox::Twitter {

namespace {

// The level each route needs; dispatch checks it before the handler is called.
enum class Access {
    Anyone,
    Session, // a signed-in session; pages send others to the sign-in page
    SessionPost, // a signed-in session and its authenticity token
};

struct Route {
    const char* method;
    const char* path;
    void (*handler)(Context&);
    Access access;
};

// Matched by exact method and path only, with no patterns; /settings and /settings/account share
// one handler.
const Route kRoutes[] = {
    { "GET", "/", home, Access::Anyone },
    { "GET", "/login", loginPage, Access::Anyone },
    { "GET", "/login/error", loginError, Access::Anyone },
    { "GET", "/login/check", checkPage, Access::Anyone },
    { "GET", "/i/captcha", captchaImage, Access::Anyone },
    { "POST", "/sessions", signInSubmit, Access::Anyone },
    { "POST", "/logout", logout, Access::SessionPost },
    { "GET", "/settings", accountSettingsPage, Access::Session },
    { "GET", "/settings/account", accountSettingsPage, Access::Session },
    { "GET", "/settings/security", securitySettingsPage, Access::Session },
    { "POST", "/settings/security/update", securitySettingsSave, Access::SessionPost },
};

const char* const kNotFound = "Sorry, that page doesn't exist!";

void serveResource(Context& context)
{
    // sizeof counts the terminating NUL, so subtracting one gives the prefix length of 8;
    // "/i/rsrc/x.css" gives "x.css".
    const QString name = context.path().mid(int(sizeof("/i/rsrc/")) - 1);
    // Only the site's own script and style sheet.
    const QByteArray bytes = name.startsWith(QLatin1String("twitter")) ? builtInResource(name) : QByteArray();
    // Both a known content type and non-empty bytes are needed; lacking either gives the same 404
    // as an unknown page.
    if (const char* type = resourceContentType(name); type && !bytes.isEmpty()) {
        context.sendBytes(bytes, type);
        return;
    }
    context.fail(404, QString::fromLatin1(kNotFound));
}

// The settings posts are made by script, so their fault answers are JSON; every other request gets
// HTML, including POST /sessions and /logout.
bool isScriptRequest(const httplib::Request& request)
{
    return request.method == "POST" && request.path.rfind("/settings/", 0) == 0;
}

} // namespace

TwitterSite::TwitterSite(StateStore& store, HangGate& gate)
    : m_shared { store, gate, {} }
{
}

void TwitterSite::handle(const httplib::Request& request, httplib::Response& response)
{
    Context context(m_shared, request, response);
    // The callback dispatches into whatever response it is handed, through a fresh Context over
    // it; the other callback fails the current context with the given status. A false return means
    // no fault was answered, so the request is dispatched normally.
    const bool faulted = answerRequestFault(context, context.accountId(),
        {
            isScriptRequest(request) ? "application/json" : "text/html; charset=utf-8",
            [this, &request](httplib::Response& answer) {
                Context later(m_shared, request, answer);
                dispatch(later);
            },
            [&context](int status) { context.fail(status, QStringLiteral("Something is technically wrong.")); },
        });
    if (!faulted)
        dispatch(context);
}

void TwitterSite::dispatch(Context& context)
{
    const QString path = context.path();
    const QString method = QString::fromStdString(context.request.method);
    if (method == QLatin1String("GET") && path.startsWith(QLatin1String("/i/rsrc/"))) {
        serveResource(context);
        return;
    }
    const Route* route = nullptr;
    // The scan goes on after a match, so among duplicate entries the last one wins.
    for (const Route& candidate : kRoutes) {
        if (method == QLatin1String(candidate.method) && path == QLatin1String(candidate.path))
            route = &candidate;
    }
    if (!route) {
        context.fail(404, QString::fromLatin1(kNotFound));
        return;
    }
    if (route->access != Access::Anyone && !context.signedIn()) {
        // The whole target is percent-encoded so that any ? or & in it stays inside the
        // redirect_after_login value.
        if (method == QLatin1String("GET"))
            context.redirect(QStringLiteral("/login?redirect_after_login=")
                + QString::fromUtf8(QUrl::toPercentEncoding(context.target())));
        else
            context.fail(401, QStringLiteral("Please log in."));
        return;
    }
    // When checkToken returns false, dispatch returns without writing any answer of its own.
    if (route->access == Access::SessionPost && !context.checkToken())
        return;
    route->handler(context);
}

} // namespace Sandbox::Twitter
