/*
 * Routes each request to the simulated LinkedIn's handlers. handle first gives a request-level
 * fault the chance to answer, delaying or failing the request, and otherwise calls dispatch.
 * dispatch serves built-in "/rsrc/" files, then looks up the route table and the settings paths.
 * Pages that need a session get the sign-in form in their place when no session is open or when a
 * Reprompt fault ends the session. All handlers share one Shared bundle of store, gate and
 * sessions, which lives as long as the site.
 */
#include "sandbox/LinkedInSite.h"

#include "sandbox/FaultAnswers.h"
#include "sandbox/Faults.h"
#include "sandbox/LinkedInModel.h"
#include "sandbox/LinkedInPages.h"
#include "sandbox/Resources.h"
#include "sandbox/StateStore.h"

#include <httplib.h>

namespace Sandbox::LinkedIn {

namespace {

constexpr auto kLinkedInList = StateStore::AccountList::LinkedIn;

enum class Access {
    Anyone,
    // Anyone means the handler itself decides what a guest sees.
    Session, // a signed-in session; others get the sign-in form in the page's place
};

struct Route {
    const char* method;
    const char* path;
    void (*handler)(Context&);
    Access access;
};

const Route kRoutes[] = {
    { "GET", "/", home, Access::Anyone },
    { "GET", "/uas/login", loginPage, Access::Anyone },
    { "POST", "/uas/login-submit", loginSubmit, Access::Anyone },
    { "GET", "/uas/consumer-captcha-v2", captchaPage, Access::Anyone },
    { "GET", "/uas/captcha/image", captchaImage, Access::Anyone },
    { "POST", "/uas/captcha-submit", captchaSubmit, Access::Anyone },
    { "GET", "/uas/logout", logout, Access::Anyone },
    { "GET", "/profile/view", profileView, Access::Session },
    { "GET", "/settings/", settingsHome, Access::Session },
    { "GET", "/settings", settingsHome, Access::Session },
};

void serveResource(Context& context)
{
    // sizeof counts the closing NUL, so this skips the six characters of "/rsrc/":
    // "/rsrc/linkedin-member.png" gives "linkedin-member.png".
    const QString name = context.path().mid(int(sizeof("/rsrc/")) - 1);
    // Only the LinkedIn site's own script, style sheet and picture.
    const QByteArray bytes = name.startsWith(QLatin1String("linkedin")) ? builtInResource(name) : QByteArray();
    // A name with no known content type, or one with no built-in bytes, gets the same 404 as an
    // unknown page.
    if (const char* type = resourceContentType(name); type && !bytes.isEmpty()) {
        context.sendBytes(bytes, type);
        return;
    }
    context.fail(404, QStringLiteral("This page does not exist."));
}

} // namespace

LinkedInSite::LinkedInSite(StateStore& store, HangGate& gate)
    : m_shared { store, gate, {} }
{
}

std::optional<QString> LinkedInSite::pendingCaptcha(const QString& accountId) const
{
    const std::optional<QJsonObject> account = m_shared.store.account(accountId, kLinkedInList);
    const QString code = account ? LinkedIn::pendingCaptcha(*account) : QString();
    // An empty code is reported as nullopt, so callers need only one test.
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

void LinkedInSite::handle(const httplib::Request& request, httplib::Response& response)
{
    Context context(m_shared, request, response);
    // The second function lets a fault that answers the request build the real page later into the
    // response it is given, with a fresh Context on that response; the third gives a fault's error
    // status the site's own error page.
    const bool faulted = answerRequestFault(context, context.accountId(),
        {
            "text/html; charset=utf-8",
            [this, &request](httplib::Response& answer) {
                Context later(m_shared, request, answer);
                dispatch(later);
            },
            [&context](int status) { context.fail(status, QStringLiteral("Something went wrong. Please try again.")); },
        });
    if (!faulted)
        dispatch(context);
}

void LinkedInSite::dispatch(Context& context)
{
    const QString path = context.path();
    const QString method = QString::fromStdString(context.request.method);
    // Resources are matched by prefix, before the exact-path route table.
    if (method == QLatin1String("GET") && path.startsWith(QLatin1String("/rsrc/"))) {
        serveResource(context);
        return;
    }
    Route route { nullptr, nullptr, nullptr, Access::Anyone };
    for (const Route& candidate : kRoutes) {
        // Paths are compared without the query string, so "/profile/view?id=7" matches
        // "/profile/view".
        if (method == QLatin1String(candidate.method) && path == QLatin1String(candidate.path))
            route = candidate;
    }
    // Settings subpages come from a list rather than the table; any method other than GET or POST
    // stays unrouted and gets 404.
    if (!route.handler && settingsPaths().contains(path)) {
        if (method == QLatin1String("GET"))
            route = { "GET", "", settingsPage, Access::Session };
        else if (method == QLatin1String("POST"))
            route = { "POST", "", settingsSave, Access::Session };
    }
    if (!route.handler) {
        context.fail(404, QStringLiteral("This page does not exist."));
        return;
    }
    if (route.access == Access::Session) {
        // A session that timed out: the page asks to sign in again, the e-mail filled in.
        QString email;
        // The Reprompt fault is only taken on a signed-in GET, so a POST never loses its session
        // this way. The e-mail is read before the session ends.
        if (context.signedIn() && method == QLatin1String("GET")
            && context.store.takeFault(context.accountId(), FaultKind::Reprompt, context.target(), kLinkedInList)) {
            email = context.account.value("email").toString();
            context.endSession();
        }
        if (!context.signedIn()) {
            // A GET returns to its full target, query included; a POST returns to its bare path,
            // because its form fields are not carried over.
            reSignInPage(context, email, method == QLatin1String("GET") ? context.target() : path);
            return;
        }
    }
    route.handler(context);
}

} // namespace Sandbox::LinkedIn
