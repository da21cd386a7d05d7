/*
 * Builds the frame that every page of the simulated site shares, and the per-request Context. The
 * constructor finds the session from the "xs" and "c_user" cookies. page() then fills
 * kPageTemplate with the head script from envScript, the blue bar, the password re-prompt dialog
 * and the fault and stall markup for the account, and sends the result. fail() answers with JSON
 * for "/ajax/" paths and with a small HTML page otherwise; checkDtsg uses it for its 403.
 * settingsLayout wraps a settings tab's content in the left column of tabs.
 */
#include "sandbox/FacebookChrome.h"

#include "sandbox/FacebookModel.h"
#include "sandbox/Faults.h"
#include "sandbox/HangGate.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonDocument>

#include <httplib.h>

namespace Sandbox::Facebook {

namespace {

// Html::fill replaces each {{...}} placeholder in page(). env, faults, content, reprompt and stall
// go in as given, so their markup must already be escaped where needed.
const char* const kPageTemplate = R"HTML(<!DOCTYPE html>
<html lang="{{lang}}" id="facebook" class="sandbox">
<head>
<meta charset="utf-8">
<title>{{title}}</title>
<script>window.Env = {{env}};</script>
{{faults}}<link rel="stylesheet" href="/rsrc/facebook.css">
</head>
<body class="{{bodyClass}}">
{{bluebar}}{{content}}
{{reprompt}}{{stall}}<script src="/rsrc/facebook-core.js"></script>
<script src="/rsrc/facebook-audience.js"></script>
<script src="/rsrc/facebook-custom.js"></script>
<script src="/rsrc/facebook-sections.js"></script>
<script src="/rsrc/facebook-apps.js"></script>
<script src="/rsrc/facebook-profile.js"></script>
<script src="/rsrc/facebook-friends.js"></script>
<script src="/rsrc/facebook-profile-lists.js"></script>
</body>
</html>
)HTML";

const char* const kBlueBar = R"HTML(<div id="pagelet_bluebar"><div id="blueBarHolder"><div id="blueBar">
<div id="pagehead" role="banner">
<h1><a href="/" title="Go to Facebook Home">facebook</a></h1>
<div id="headNav">
<a id="navTimeline" href="{{profile}}"><span class="headerTinymanName">{{name}}</span></a>
<a href="/" id="navHome">Home</a>
<a href="/settings?tab=privacy" id="navPrivacy">Privacy Settings</a>
<a href="/settings" id="navAccountSettings">Settings</a>
<form id="logout_form" method="post" action="/logout.php"><input type="hidden" name="fb_dtsg" value="{{dtsg}}"><input type="hidden" name="ref" value="mb"><input type="submit" value="Log Out"></form>
</div></div></div></div></div>
)HTML";

const char* const kReprompt
    = R"HTML(<div class="generic_dialog pop_dialog reauth_dialog" role="dialog" style="display:block"><div class="generic_dialog_popup"><div class="pop_container_advanced"><div class="pop_content">
<h2 class="dialog_title">Please Re-enter Your Password</h2>
<form id="ajax_password_form" method="post" action="/ajax/security/reauth.php">
<div class="dialog_body">For your security, you must re-enter your password to continue.
<div><label for="ajax_password">Password:</label> <input type="password" id="ajax_password" name="ajax_password" class="inputtext" autocomplete="off"></div>
<div class="reauthError"></div></div>
<div class="dialog_buttons"><label class="uiButton uiButtonLarge uiButtonConfirm"><input type="submit" value="Submit"></label></div>
</form></div></div></div></div>
)HTML";

// With no session, user is "0", locale is "en" and fb_dtsg is an empty string. For user "42", the
// spaced form writes "user" :<tab>"42" instead of "user":"42"; only that pair changes.
QString envScript(const Context& context)
{
    const QString user = context.loggedIn() ? context.accountId() : QStringLiteral("0");
    const QString dtsg = context.session ? context.session->dtsg : QString();
    const QString locale = context.loggedIn() ? context.account.value("language").toString() : QStringLiteral("en");
    const bool spaced = context.account.value("idScriptSpaced").toBool();
    const QString userPair
        = spaced ? QStringLiteral("\"user\" :\t\"%1\"").arg(user) : QStringLiteral("\"user\":\"%1\"").arg(user);
    return QStringLiteral("{%1,\"locale\":%2,\"fb_dtsg\":%3}")
        .arg(userPair, Html::jsString(locale), Html::jsString(dtsg));
}

} // namespace

// A session is adopted only when the xs token is found and its account id equals the c_user
// cookie. A missing token or a mismatched account leaves the request logged out.
Context::Context(StateStore& store, SessionTable& sessions, HangGate& gate, const httplib::Request& request,
    httplib::Response& response)
    : SessionContext(store, gate, StateStore::AccountList::Facebook, request, response)
    , sessions(sessions)
{
    const QString token = cookie(QStringLiteral("xs"));
    const QString user = cookie(QStringLiteral("c_user"));
    if (token.isEmpty())
        return;
    const std::optional<Session> found = sessions.find(token);
    if (found && found->accountId == user)
        adopt(found);
}

QString Context::origin() const
{
    return QStringLiteral("http://") + QString::fromStdString(request.get_header_value("Host"));
}

QString Context::label(const QString& audienceKey) const
{
    return accountLabel(account, audienceKey);
}

QString Context::profileUrl() const
{
    return origin() + QLatin1Char('/') + account.value("username").toString();
}

// The counter lives in the Context, so ids restart for each request: the first call gives "u_0_0"
// and the next gives "u_0_1".
QString Context::nextId()
{
    return QStringLiteral("u_0_%1").arg(m_nextId++);
}

// The blue bar needs both options.chrome and a session. The re-prompt needs a settings page and a
// session whose reprompt flag is set.
void Context::page(const QString& title, const QString& body, const PageOptions& options)
{
    const QString faults = missingFaultScript(accountId());
    const QString stall = stallImage(accountId());

    QString blueBar;
    if (options.chrome && loggedIn()) {
        blueBar = Html::fill(QString::fromUtf8(kBlueBar),
            { { "profile", Html::escape(profileUrl()) }, { "name", Html::escape(account.value("name").toString()) },
                { "dtsg", Html::escape(session->dtsg) } });
    }
    const QString reprompt
        = options.settingsPage && session && session->reprompt ? QString::fromUtf8(kReprompt) : QString();

    // Only the title is escaped here. The env value is built from Html::jsString, and the body is
    // markup supplied by the caller.
    const QString html = Html::fill(QString::fromUtf8(kPageTemplate),
        { { "lang", loggedIn() ? account.value("language").toString() : QStringLiteral("en") },
            { "title", Html::escape(title) }, { "env", envScript(*this) }, { "faults", faults },
            { "bodyClass", loggedIn() ? QStringLiteral("home fbx") : QStringLiteral("login_page") },
            { "bluebar", blueBar }, { "content", body }, { "reprompt", reprompt }, { "stall", stall } });
    sendPage(html);
}

// The path prefix alone picks the format, so any "/ajax/" route gets {"ok":false,"error":...} with
// the given status.
void Context::fail(int status, const QString& text)
{
    if (path().startsWith(QLatin1String("/ajax/"))) {
        json(QJsonObject { { "ok", false }, { "error", text } }, status);
        return;
    }
    response.status = status;
    response.set_content(
        QStringLiteral("<!DOCTYPE html><html id=\"facebook\"><head><meta charset=\"utf-8\"><title>Error</title></head>"
                       "<body><div id=\"error\">%1</div></body></html>")
            .arg(Html::escape(text))
            .toStdString(),
        "text/html; charset=utf-8");
}

// Without a session this always fails. The response is already set when it returns false, so the
// caller must stop handling the request.
bool Context::checkDtsg()
{
    if (session && param("fb_dtsg") == session->dtsg)
        return true;
    fail(403, QStringLiteral("The request could not be verified."));
    return false;
}

// context is not read. The tabs keep a fixed order, and only the tab whose key equals tab is
// marked selected; an unknown tab leaves none selected. The heading is escaped, while content goes
// in as markup.
QString settingsLayout(const Context& context, const QString& tab, const QString& heading, const QString& content)
{
    static const std::pair<const char*, const char*> kTabs[] = {
        { "account", "General" },
        { "privacy", "Privacy" },
        { "timeline", "Timeline and Tagging" },
        { "followers", "Followers" },
        { "applications", "Apps" },
        { "ads", "Adverts" },
        { "videos", "Videos" },
    };
    Q_UNUSED(context);
    QString nav;
    for (const auto& [key, title] : kTabs) {
        nav += QStringLiteral("<li%1><a href=\"/settings?tab=%2\">%3</a></li>")
                   .arg(tab == QLatin1String(key) ? QStringLiteral(" class=\"selected\"") : QString(),
                       QLatin1String(key), QLatin1String(title));
    }
    return QStringLiteral(
        "<div id=\"globalContainer\"><div id=\"leftCol\"><ul class=\"uiSideNav\">%1</ul></div>\n"
        "<div id=\"contentarea\" role=\"main\"><div class=\"fbSettingsHeader\"><h2>%2</h2></div>\n%3\n"
        "</div></div>\n")
        .arg(nav, Html::escape(heading), content);
}

} // namespace Sandbox::Facebook
