/*
 * Builds the per-request view of the simulated Twitter site on top of SessionContext. The
 * constructor looks up the session named by the "auth_token" cookie, and the helpers then render
 * pages, errors and cookies against that session. page wraps any body in one shared frame whose
 * top bar depends on signedIn(). fail picks JSON or an HTML error page depending on the request,
 * and checkToken guards settings saves with the session's authenticity token. A second cookie,
 * "_twitter_sess", names the browser itself, apart from any sign-in, so that a pending security
 * check can be tied to it.
 */
#include "sandbox/TwitterContext.h"

#include "sandbox/Html.h"
#include "sandbox/TwitterModel.h"

#include <httplib.h>

namespace Sandbox::Twitter {

namespace {

constexpr auto kTwitterList = StateStore::AccountList::Twitter;
const QString kSessionCookie = QStringLiteral("auth_token");
const QString kBrowserCookie = QStringLiteral("_twitter_sess");

const char* const kPageTemplate = R"HTML(<!DOCTYPE html>
<html lang="en" class="twitter-sandbox">
<head>
<meta charset="utf-8">
<title>{{title}}</title>
{{faults}}<link rel="stylesheet" href="/i/rsrc/twitter.css">
</head>
<body class="t1 logged-{{state}}">
<div class="topbar js-topbar"><div class="global-nav"><div class="container">
<a class="js-nav brand" href="/">Twitter</a>
{{bar}}</div></div></div>
<div id="page-outer"><div id="page-container" class="wrapper">
{{content}}
</div></div>
<div id="message-drawer" class="{{drawerClass}}"><div class="message"><div class="message-inside">
<span class="message-text">{{message}}</span></div></div></div>
{{stall}}<script src="/i/rsrc/twitter.js"></script>
</body>
</html>
)HTML";

// The signed-in part of the top bar. The readers want the class texts exactly as here.
const char* const kSignedInBar = R"HTML(<ul class="nav right-actions">
<li class="current-user"><a class="account-group js-mini-current-user" href="/{{screenName}}" data-user-id="{{id}}" data-screen-name="{{screenName}}"><b class="fullname">{{name}}</b> <span class="screen-name">@{{screenName}}</span></a>
<ul class="dropdown-menu">
<li><a class="js-nav" href="/settings">Settings</a></li>
<li class="js-signout-button"><form class="signout-form" method="POST" action="/logout">
<input type="hidden" name="authenticity_token" value="{{token}}">
<button class="dropdown-link" type="submit" id="signout-button">Log out</button></form></li>
</ul></li></ul>
)HTML";

} // namespace

// Only a non-empty "auth_token" cookie is looked up; whatever the session table returns for it,
// found or not, is passed to adopt.
Context::Context(Shared& shared, const httplib::Request& request, httplib::Response& response)
    : SessionContext(shared.store, shared.gate, kTwitterList, request, response)
    , sessions(shared.sessions)
{
    const QString token = cookie(kSessionCookie);
    if (!token.isEmpty())
        adopt(sessions.find(token));
}

QString Context::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(QLatin1String(kHostAlias)).arg(request.local_port);
}

QString Context::browserToken()
{
    // A browser without the cookie gets a new token set on this answer. Its later requests send
    // the token back, so it stays the same across the sign-in form, the security check and the
    // check's answer.
    QString token = cookie(kBrowserCookie);
    if (token.isEmpty()) {
        token = randomToken(18);
        setCookie(kBrowserCookie, token);
    }
    return token;
}

void Context::setCookie(const QString& name, const QString& value)
{
    // Several cookies may go out with one answer (a sign-in sets one and ends another).
    response.headers.emplace(
        "Set-Cookie", QStringLiteral("%1=%2; Path=/; SameSite=Lax; HttpOnly").arg(name, value).toStdString());
}

void Context::clearCookie(const QString& name)
{
    // An empty value with Max-Age=0 makes the browser drop the cookie. The Path must match the one
    // setCookie uses, or the old cookie would stay.
    response.headers.emplace(
        "Set-Cookie", QStringLiteral("%1=; Path=/; Max-Age=0; SameSite=Lax; HttpOnly").arg(name).toStdString());
}

void Context::page(const QString& title, const QString& body, const QString& message)
{
    // The bar stays empty for a signed-out request. For a signed-in one, every account value is
    // escaped before filling, and the sign-out form carries the session's authenticity token.
    QString bar;
    if (signedIn()) {
        bar = Html::fill(QString::fromUtf8(kSignedInBar),
            { { "screenName", Html::escape(account.value("screenName").toString()) },
                { "id", Html::escape(account.value("id").toString()) }, { "name", Html::escape(fullName(account)) },
                { "token", Html::escape(session->authenticityToken) } });
    }
    // Every value except bar, content, faults and stall is escaped here; body goes in as given, so
    // callers must pass HTML that is already escaped. An empty message keeps the drawer in the
    // page, hidden by its class.
    const QString html = Html::fill(QString::fromUtf8(kPageTemplate),
        { { "title", Html::escape(title) }, { "faults", missingFaultScript(accountId()) },
            { "state", signedIn() ? QStringLiteral("in") : QStringLiteral("out") }, { "bar", bar }, { "content", body },
            { "drawerClass",
                message.isEmpty() ? QStringLiteral("message-drawer hidden") : QStringLiteral("message-drawer alert") },
            { "message", Html::escape(message) }, { "stall", stallImage(accountId()) } });
    sendPage(html);
}

void Context::fail(int status, const QString& text)
{
    // The settings save is answered to the page script, which reads JSON, so a failing POST under
    // /settings/ gets {ok:false, message} with the same status. Every other failure gets a small
    // uncached HTML error page.
    if (request.method == "POST" && path().startsWith(QLatin1String("/settings/"))) {
        json(QJsonObject { { "ok", false }, { "message", text } }, status);
        return;
    }
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Twitter / Error"
                                        "</title></head><body><div class=\"error-page\"><h1>%1</h1><p>%2</p></div>"
                                        "</body></html>")
                             .arg(QString::number(status), Html::escape(text))
                             .toStdString(),
        "text/html; charset=utf-8");
}

bool Context::checkToken()
{
    // All three must hold: a session, a non-empty token, and an equal form field, so a signed-out
    // request always fails here. Because fail answers a POST under /settings/ with JSON, the page
    // script sees the 403 as a message.
    if (session && !session->authenticityToken.isEmpty() && param("authenticity_token") == session->authenticityToken)
        return true;
    fail(403, QStringLiteral("Your session could not be verified. Reload the page and try again."));
    return false;
}

} // namespace Sandbox::Twitter
