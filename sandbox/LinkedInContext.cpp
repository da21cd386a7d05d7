/*
 * Builds the per-request context of the LinkedIn sandbox site. It adopts the session named by the
 * li_at cookie, then renders every page into one shared template, with either the account menu or
 * the guest links. The same context sets and clears cookies, sends error pages, and checks the
 * csrfToken that signed-in requests must carry. Labels and the page's language follow the
 * signed-in account and fall back to English.
 */
#include "sandbox/LinkedInContext.h"

#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <httplib.h>

namespace Sandbox::LinkedIn {

namespace {

constexpr auto kLinkedInList = StateStore::AccountList::LinkedIn;

// page() fills these placeholders. Content, faults, nav, stall and lang go in unescaped, while
// title and pageKey are escaped.
const char* const kPageTemplate = R"HTML(<!DOCTYPE html>
<html lang="{{lang}}" class="linkedin-sandbox">
<head>
<meta charset="utf-8">
<title>{{title}} | LinkedIn</title>
{{faults}}<link rel="stylesheet" href="/rsrc/linkedin.css">
</head>
<body id="pagekey-{{pageKey}}" class="guest-{{guest}}">
<div id="header" class="global-nav" role="banner"><a class="logo" href="/?trk=nav_logo">LinkedIn</a>
{{nav}}</div>
<div id="body" role="main">
{{content}}
</div>
{{stall}}<script src="/rsrc/linkedin.js"></script>
</body>
</html>
)HTML";

// The account menu: its picture's "alt" is the member's name, its link's "?id=" the member id.
const char* const kAccountMenu = R"HTML(<ul class="nav-utilities"><li class="nav-item account-menu">
<a class="account-toggle nav-link" href="{{base}}/profile/view?id={{id}}&amp;trk=nav_responsive_tab_profile_pic"><img class="img-defer" src="/rsrc/linkedin-member.png" width="24" height="24" alt="{{name}}"></a>
<ul class="account-sub-nav">
<li><a href="/profile/view?id={{id}}&amp;trk=nav_account_sub_nav_profile">{{name}}</a></li>
<li><a href="/settings/?trk=nav_account_sub_nav_settings">Privacy &amp; Settings</a></li>
<li><a class="sign-out-link" href="/uas/logout?session_full_logout=&amp;csrfToken={{csrf}}&amp;trk=nav_account_sub_nav_signout">{{signOut}}</a></li>
</ul></li></ul>
)HTML";

const char* const kGuestNav
    = R"HTML(<ul class="nav-utilities"><li class="nav-item"><a class="nav-link sign-in-link" href="/uas/login?trk=nav_header_signin">Sign In</a></li>
<li class="nav-item"><a class="nav-link join-link" href="/reg/join?trk=nav_header_join">Join Today</a></li></ul>
)HTML";

} // namespace

QString hostAlias()
{
    return QStringLiteral("linkedin.localhost");
}

Context::Context(Shared& shared, const httplib::Request& request, httplib::Response& response)
    : SessionContext(shared.store, shared.gate, kLinkedInList, request, response)
    , sessions(shared.sessions)
{
    // Without an li_at cookie, no lookup is made and the context stays signed out.
    const QString token = cookie(QStringLiteral("li_at"));
    if (!token.isEmpty())
        adopt(sessions.find(token));
}

const Labels& Context::labels() const
{
    return LinkedIn::labels(signedIn() ? account.value("language").toString() : QStringLiteral("en"));
}

QString Context::baseUrl() const
{
    // Uses the port the request arrived on, so absolute links match however the server was
    // started.
    return QStringLiteral("http://%1:%2").arg(hostAlias()).arg(request.local_port);
}

void Context::setCookie(const QString& name, const QString& value, const QString& attributes)
{
    // Attributes follow HttpOnly: for example, "; Max-Age=0" gives "li_at=delete; Path=/;
    // SameSite=Lax; HttpOnly; Max-Age=0".
    response.set_header("Set-Cookie",
        QStringLiteral("%1=%2; Path=/; SameSite=Lax; HttpOnly%3").arg(name, value, attributes).toStdString());
}

void Context::endSession()
{
    // The token is removed from the table before the session is reset, and the cookie is expired,
    // so the browser's next request finds nothing to adopt.
    if (session)
        sessions.remove(session->token);
    session.reset();
    account = QJsonObject();
    setCookie(QStringLiteral("li_at"), QStringLiteral("delete"), QStringLiteral("; Max-Age=0"));
}

void Context::page(const QString& title, const QString& content, const QString& pageKey)
{
    const QString faults = missingFaultScript(accountId());
    const QString stall = stallImage(accountId());
    // The account menu holds the session's csrf token for its sign-out link, so it is built only
    // when signed in.
    const QString nav = signedIn()
        ? Html::fill(QString::fromUtf8(kAccountMenu),
            { { "base", Html::escape(baseUrl()) }, { "id", Html::escape(accountId()) },
                { "name", Html::escape(account.value("name").toString()) }, { "csrf", Html::escape(session->csrf) },
                { "signOut", Html::escape(labels().signOut) } })
        : QString::fromUtf8(kGuestNav);
    // Uses the same fallback as labels(): a guest page is in English.
    const QString language = signedIn() ? account.value("language").toString() : QStringLiteral("en");
    sendPage(Html::fill(QString::fromUtf8(kPageTemplate),
        { { "lang", language }, { "title", Html::escape(title) }, { "faults", faults },
            { "pageKey", Html::escape(pageKey) }, { "guest", signedIn() ? "false" : "true" }, { "nav", nav },
            { "content", content }, { "stall", stall } }));
}

void Context::fail(int status, const QString& text)
{
    response.status = status;
    // Error pages are marked no-store and show the status in both the title and the heading.
    response.set_header("Cache-Control", "no-store");
    response.set_content(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error %1 | LinkedIn"
                                        "</title></head><body><div id=\"error-page\" class=\"error-page\"><h1>%1</h1>"
                                        "<p>%2</p></div></body></html>")
                             .arg(QString::number(status), Html::escape(text))
                             .toStdString(),
        "text/html; charset=utf-8");
}

bool Context::checkCsrf()
{
    // A missing session and a mismatched csrfToken both get the 403 here, so a caller only needs
    // to return on false.
    if (session && param("csrfToken") == session->csrf)
        return true;
    fail(403, QStringLiteral("The request could not be verified. Please go back and try again."));
    return false;
}

} // namespace Sandbox::LinkedIn
