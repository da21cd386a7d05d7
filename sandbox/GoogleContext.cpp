/*
 * Serves each request to one of the three Google sites as a Context. The constructor finds the
 * session from the host's "SID" cookie. Handlers then build addresses with baseUrl, signInUrl and
 * isGoogleUrl, set host-only cookies, and answer through page or fail. page wraps a handler's body
 * markup in the shared frame: the account's top bar, the page script's GOOGLE_ENV object with the
 * session's "at" token and save-status texts, and the account's fault and stall markup. checkToken
 * guards state-changing requests by comparing the "at" parameter with that token and answering 403
 * through fail.
 */
#include "sandbox/GoogleContext.h"

#include "sandbox/Faults.h"
#include "sandbox/HangGate.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

namespace Sandbox::Google {

namespace {

// The account list that the shared SessionContext works on for every Google site.
constexpr auto kGoogleList = StateStore::AccountList::Google;

// Html::fill in page fills each {{name}} slot. title and bodyClass are escaped there, while lang,
// env, faults, topBar, content, stall and scripts go in as they are given.
const char* const kPageTemplate = R"HTML(<!DOCTYPE html>
<html lang="{{lang}}" class="google-sandbox">
<head>
<meta charset="utf-8">
<title>{{title}}</title>
<script>window.GOOGLE_ENV = {{env}};</script>
{{faults}}<link rel="stylesheet" href="/_/rsrc/google.css">
</head>
<body class="{{bodyClass}}">
{{topBar}}<div class="Rf" role="main">
{{content}}
</div>
{{stall}}<script src="/_/rsrc/google-core.js"></script>
{{scripts}}</body>
</html>
)HTML";

const char* const kTopBar = R"HTML(<div class="gb_Ya" role="banner"><span class="gb_Zb">Google</span>
<div class="gb_ab"><span class="gb_bb">{{name}}</span> <span class="gb_cb">{{email}}</span>
<a class="gb_db" href="{{logout}}">{{signOut}}</a></div></div>
)HTML";

// Lowercased so that isGoogleUrl matches an alias whatever case the address uses for its host.
QString hostPart(const QString& url)
{
    return QUrl(url).host().toLower();
}

} // namespace

QString hostAlias(Host host)
{
    switch (host) {
    case Host::Accounts:
        return QStringLiteral("accounts.google.localhost");
    case Host::Settings:
        return QStringLiteral("www.google.localhost");
    case Host::Plus:
        return QStringLiteral("plus.google.localhost");
    }
    // Reached only for a value outside the three enumerators; the empty text then matches no
    // parsed host.
    return {};
}

Context::Context(Shared& shared, Host host, const httplib::Request& request, httplib::Response& response)
    : SessionContext(shared.store, shared.gate, kGoogleList, request, response)
    , sessions(shared.sessions)
    , host(host)
{
    // Without a non-empty cookie no session is adopted, so signedIn() stays false. Otherwise
    // whatever the table's find returns for the token is passed to adopt.
    const QString token = cookie(QStringLiteral("SID"));
    if (!token.isEmpty())
        adopt(sessions.find(token));
}

const Labels& Context::labels() const
{
    // An empty or unlisted language, such as when no account is loaded, gets the English labels
    // from Google::labels.
    return Google::labels(account.value("language").toString());
}

QString Context::baseUrl(Host site) const
{
    return QStringLiteral("http://%1:%2").arg(hostAlias(site)).arg(request.local_port);
}

bool Context::isGoogleUrl(const QString& url) const
{
    const QUrl parsed(url, QUrl::StrictMode);
    // QUrl::port() is -1 when the address names no port, so an address relying on the default port
    // is refused. An address carrying user info is refused too, whatever its host.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("http") || parsed.port() != request.local_port
        || !parsed.userInfo().isEmpty())
        return false;
    const QString host = hostPart(url);
    return host == hostAlias(Host::Accounts) || host == hostAlias(Host::Settings) || host == hostAlias(Host::Plus);
}

QString Context::signInUrl() const
{
    // Example: on the settings host at port 8080 with target "/settings/plus", continue becomes
    // http%3A%2F%2Fwww.google.localhost%3A8080%2Fsettings%2Fplus. toPercentEncoding escapes every
    // ':' and '/', so the whole address stays one query value.
    const QString here = baseUrl(host) + target();
    return baseUrl(Host::Accounts) + QStringLiteral("/ServiceLogin?continue=")
        + QString::fromUtf8(QUrl::toPercentEncoding(here));
}

// attributes is appended as it is, so it must begin with "; ". For example, setCookie("SID", t, ";
// Max-Age=0") sends "SID=t; Path=/; SameSite=Lax; HttpOnly; Max-Age=0".
void Context::setCookie(const QString& name, const QString& value, const QString& attributes)
{
    // Host-only cookies: each Google site holds its own copy, as the sign-in's chain sets them.
    response.set_header("Set-Cookie",
        QStringLiteral("%1=%2; Path=/; SameSite=Lax; HttpOnly%3").arg(name, value, attributes).toStdString());
}

void Context::page(const QString& title, const QString& body, const PageOptions& options)
{
    // Both are looked up for this request's account and go into the frame unescaped.
    const QString faults = missingFaultScript(accountId());
    const QString stall = stallImage(accountId());
    QString topBar;
    // Pages pass topBar false to drop the bar; a signed-out request never gets it.
    if (options.topBar && signedIn()) {
        // Signing out comes back to the account settings page on the settings host.
        const QString logout = baseUrl(Host::Accounts) + QStringLiteral("/Logout?continue=")
            + QString::fromUtf8(QUrl::toPercentEncoding(baseUrl(Host::Settings) + QStringLiteral("/settings/account")));
        topBar = Html::fill(QString::fromUtf8(kTopBar),
            { { "name", Html::escape(account.value("name").toString()) },
                { "email", Html::escape(account.value("email").toString()) }, { "logout", Html::escape(logout) },
                { "signOut", Html::escape(labels().signOut) } });
    }
    QString scripts;
    for (const QString& script : options.scripts)
        scripts += QStringLiteral("<script src=\"/_/rsrc/%1\"></script>\n").arg(Html::escape(script));
    QJsonObject env = options.env;
    // Without a session "at" is an empty text, which checkToken never accepts.
    env["at"] = session ? session->at : QString();
    env["saving"] = labels().saving;
    env["saved"] = labels().saved;
    env["notSaved"] = labels().notSaved;
    QString envText = QString::fromUtf8(QJsonDocument(env).toJson(QJsonDocument::Compact));
    // Keeps a "</script>" inside any JSON text from closing the inline script; "<\/" still reads
    // as "</" once the JSON string is parsed.
    envText.replace(QLatin1String("</"), QLatin1String("<\\/"));

    // Signed-out pages are marked English, in step with labels() falling back to English.
    const QString language = signedIn() ? account.value("language").toString() : QStringLiteral("en");
    const QString html = Html::fill(QString::fromUtf8(kPageTemplate),
        { { "lang", language }, { "title", Html::escape(title) }, { "env", envText }, { "faults", faults },
            { "bodyClass", Html::escape(options.bodyClass) }, { "topBar", topBar }, { "content", body },
            { "stall", stall }, { "scripts", scripts } });
    sendPage(html);
}

void Context::fail(int status, const QString& text)
{
    // Requests under "/_/" get a JSON {ok: false, error} answer with the status; all others get a
    // small HTML error page.
    if (path().startsWith(QLatin1String("/_/"))) {
        json(QJsonObject { { "ok", false }, { "error", text } }, status);
        return;
    }
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    // Example: fail(404, "No such page.") gives the title "Error 404" and the line "404. No such
    // page."; the text is escaped, the number needs no escaping.
    response.set_content(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error %1</title>"
                                        "</head><body><div id=\"af-error-container\"><p><b>%1.</b> %2</p></div>"
                                        "</body></html>")
                             .arg(QString::number(status), Html::escape(text))
                             .toStdString(),
        "text/html; charset=utf-8");
}

bool Context::checkToken()
{
    // The session's token must be non-empty, so an absent or empty parameter can never match.
    if (session && !session->at.isEmpty() && param("at") == session->at)
        return true;
    fail(403, QStringLiteral("The request could not be verified."));
    return false;
}

} // namespace Sandbox::Google
