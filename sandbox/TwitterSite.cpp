#include "sandbox/TwitterSite.h"

#include "sandbox/FaultAnswers.h"
#include "sandbox/Faults.h"
#include "sandbox/Resources.h"
#include "sandbox/StateStore.h"
#include "sandbox/TwitterPages.h"

#include <QUrl>

#include <httplib.h>

#include <string>

namespace Sandbox::Twitter {

namespace {

constexpr auto kTwitterList = StateStore::AccountList::Twitter;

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
    const QString name = context.path().mid(int(sizeof("/i/rsrc/")) - 1);
    // Only the site's own script and style sheet.
    const QByteArray bytes = name.startsWith(QLatin1String("twitter")) ? builtInResource(name) : QByteArray();
    if (const char* type = resourceContentType(name); type && !bytes.isEmpty()) {
        context.sendBytes(bytes, type);
        return;
    }
    context.fail(404, QString::fromLatin1(kNotFound));
}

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
    StateStore& store = m_shared.store;
    if (const auto slow = store.takeFault(context.accountId(), FaultKind::Slow, context.target(), kTwitterList)) {
        // The answer's body follows after ms, or, when the site's answer is not a page (a
        // redirect, an error), a small page that gives its status.
        const char* type = isScriptRequest(request) ? "application/json" : "text/html; charset=utf-8";
        Sandbox::answerSlowly(response, type, slow->value("ms").toInt(), [this, &request] {
            httplib::Response answer;
            Context later(m_shared, request, answer);
            dispatch(later);
            return answer.status == 200 ? answer.body
                                        : "<!DOCTYPE html><html><head><title>Answer</title></head>"
                                          "<body><p id=\"slow_answer\">"
                    + std::to_string(answer.status) + "</p></body></html>";
        });
        return;
    }
    if (store.takeFault(context.accountId(), FaultKind::Hang, context.target(), kTwitterList)) {
        answerHung(m_shared.gate, response);
        return;
    }
    if (const auto error = store.takeFault(context.accountId(), FaultKind::Error, context.target(), kTwitterList)) {
        context.fail(error->value("status").toInt(), QStringLiteral("Something is technically wrong."));
        return;
    }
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
    for (const Route& candidate : kRoutes) {
        if (method == QLatin1String(candidate.method) && path == QLatin1String(candidate.path))
            route = &candidate;
    }
    if (!route) {
        context.fail(404, QString::fromLatin1(kNotFound));
        return;
    }
    if (route->access != Access::Anyone && !context.signedIn()) {
        if (method == QLatin1String("GET"))
            context.redirect(QStringLiteral("/login?redirect_after_login=")
                + QString::fromUtf8(QUrl::toPercentEncoding(context.target())));
        else
            context.fail(401, QStringLiteral("Please log in."));
        return;
    }
    if (route->access == Access::SessionPost && !context.checkToken())
        return;
    route->handler(context);
}

} // namespace Sandbox::Twitter
