/*
 * Turns each request on one Google host into a call of its page handler. handle first lets
 * answerRequestFault answer for a fault, giving it a dispatch callback that builds a fresh Context
 * on the response it passes; otherwise dispatch runs at once. dispatch serves built-in resources,
 * then looks up the route by host, method and exact path, with the Google+ profile pattern as a
 * fallback. It then applies the route's Access before calling the handler.
 */
#include "sandbox/GoogleSite.h"

#include "sandbox/FaultAnswers.h"
#include "sandbox/GooglePages.h"
#include "sandbox/Resources.h"
#include "sandbox/StateStore.h"

#include <QRegularExpression>

#include <httplib.h>

namespace Sandbox::Google {

namespace {

// dispatch checks for a session on both kinds other than Anyone, and checks the "at" token only
// for SessionPost.
enum class Access {
    Anyone,
    Session, // a signed-in session; pages send others to the sign-in page
    SessionPost, // a signed-in session and the session's "at" token
};

struct Route {
    Host host;
    const char* method;
    const char* path;
    void (*handler)(Context&);
    Access access;
};

// Paths must match exactly. SetSID appears on both the settings and Google+ hosts because the
// sign-in's hops copy the cookie to each of them.
const Route kRoutes[] = {
    { Host::Accounts, "GET", "/", serviceLogin, Access::Anyone },
    { Host::Accounts, "GET", "/Logout", logout, Access::Anyone },
    { Host::Accounts, "GET", "/ServiceLogin", serviceLogin, Access::Anyone },
    { Host::Accounts, "POST", "/ServiceLoginAuth", signInSubmit, Access::Anyone },
    { Host::Accounts, "GET", "/signin/v1/identifier", emailPage, Access::Anyone },
    { Host::Accounts, "POST", "/signin/v1/lookup", emailSubmit, Access::Anyone },
    { Host::Accounts, "GET", "/signin/v1/password", passwordPage, Access::Anyone },
    { Host::Accounts, "GET", "/AccountChooser", accountChooser, Access::Anyone },
    { Host::Accounts, "GET", "/signin/challenge", challengePage, Access::Anyone },
    { Host::Accounts, "POST", "/signin/challenge", challengeSubmit, Access::Anyone },

    { Host::Settings, "GET", "/accounts/SetSID", setSid, Access::Anyone },
    { Host::Settings, "GET", "/", settingsHome, Access::Anyone },
    { Host::Settings, "GET", "/support/plus/", helpPage, Access::Anyone },
    { Host::Settings, "GET", "/settings/account", accountPage, Access::Session },
    { Host::Settings, "GET", "/settings/personalinfo", personalInfoPage, Access::Session },
    { Host::Settings, "GET", "/settings/general-light", generalLightPage, Access::Session },
    { Host::Settings, "GET", "/settings/plus", plusSettingsPage, Access::Session },
    { Host::Settings, "POST", "/_/settings/save", saveSetting, Access::SessionPost },
    { Host::Settings, "POST", "/_/settings/hangout", saveHangout, Access::SessionPost },
    { Host::Settings, "POST", "/_/settings/taggers/remove", removeTagger, Access::SessionPost },

    { Host::Plus, "GET", "/accounts/SetSID", setSid, Access::Anyone },
    { Host::Plus, "GET", "/", plusHome, Access::Anyone },
    { Host::Plus, "GET", "/settings/endorsements", endorsementsPage, Access::Session },
    { Host::Plus, "POST", "/settings/endorsements", endorsementsSubmit, Access::SessionPost },
};

void serveResource(Context& context)
{
    // sizeof counts the string's terminator, so subtracting one skips the eight-character prefix:
    // "/_/rsrc/google.css" gives "google.css".
    const QString name = context.path().mid(int(sizeof("/_/rsrc/")) - 1);
    // Only the Google site's own scripts and style sheets.
    const QByteArray bytes = name.startsWith(QLatin1String("google")) && !name.endsWith(QLatin1String(".png"))
        ? builtInResource(name)
        : QByteArray();
    // An unknown content type and empty bytes both end in the same 404 as an unknown path.
    if (const char* type = resourceContentType(name); type && !bytes.isEmpty()) {
        context.sendBytes(bytes, type);
        return;
    }
    context.fail(404, QStringLiteral("That's an error. The requested URL was not found on this server."));
}

bool isSave(const httplib::Request& request)
{
    // rfind at position 0 is a prefix test. Saves get a JSON content type for a fault answer, and
    // pages get HTML.
    return request.method == "POST" && request.path.rfind("/_/", 0) == 0;
}

} // namespace

GoogleSite::GoogleSite(std::shared_ptr<Shared> shared, Host host)
    : m_shared(std::move(shared))
    , m_host(host)
{
}

QString GoogleSite::network() const
{
    switch (m_host) {
    case Host::Accounts:
        return QStringLiteral("Google Accounts");
    case Host::Settings:
        return QStringLiteral("Google Settings");
    case Host::Plus:
        return QStringLiteral("Google+");
    }
    return {};
}

void GoogleSite::handle(const httplib::Request& request, httplib::Response& response)
{
    Context context(*m_shared, m_host, request, response);
    // The callbacks let a fault answer later with the real page, on the response the fault
    // supplies, or fail with a status; a true result means the fault took the request.
    const bool faulted = answerRequestFault(context, context.accountId(),
        {
            isSave(request) ? "application/json" : "text/html; charset=utf-8",
            [this, &request](httplib::Response& answer) {
                Context later(*m_shared, m_host, request, answer);
                dispatch(later);
            },
            [&context](int status) { context.fail(status, QStringLiteral("The server encountered an error.")); },
        });
    if (!faulted)
        dispatch(context);
}

void GoogleSite::dispatch(Context& context)
{
    const QString path = context.path();
    const QString method = QString::fromStdString(context.request.method);
    // Resources are served to anyone, on every host, before the route lookup.
    if (method == QLatin1String("GET") && path.startsWith(QLatin1String("/_/rsrc/"))) {
        serveResource(context);
        return;
    }
    const Route* route = nullptr;
    // The whole table is scanned, so a later matching entry would win.
    for (const Route& candidate : kRoutes) {
        if (candidate.host == m_host && method == QLatin1String(candidate.method)
            && path == QLatin1String(candidate.path))
            route = &candidate;
    }
    static const QRegularExpression profileAbout(QStringLiteral("^/[0-9]+/about$"));
    static const Route kProfileRoute = { Host::Plus, "GET", "", profileAboutPage, Access::Anyone };
    // This applies only when no table entry matched: a GET of a numeric profile's about page on
    // Google+, such as "/123/about".
    if (!route && m_host == Host::Plus && method == QLatin1String("GET") && profileAbout.match(path).hasMatch())
        route = &kProfileRoute;
    if (!route) {
        context.fail(404, QStringLiteral("That's an error. The requested URL was not found on this server."));
        return;
    }
    // GET requests are redirected to the sign-in; other methods get a 401 answer instead.
    if (route->access != Access::Anyone && !context.signedIn()) {
        if (method == QLatin1String("GET"))
            context.redirect(context.signInUrl());
        else
            context.fail(401, QStringLiteral("Please sign in."));
        return;
    }
    // If the token is refused, the handler is skipped and the answer is left to checkToken.
    if (route->access == Access::SessionPost && !context.checkToken())
        return;
    route->handler(context);
}

} // namespace Sandbox::Google
