/*
 * Serves the signed-out side of the simulated Twitter: the front and login pages with their shared
 * sign-in form, the error page, the security check with its picture, the form's POST, and
 * sign-out. A sign-in POST finds the account by e-mail or screen name. It may be refused for a
 * wrong password or a stored refuse-password fault. When the account's "captcha" flag is set, it
 * first starts a check tied to the browser's "_twitter_sess" token, which the next POST from that
 * browser must answer. A successful sign-in makes a session, sets "auth_token" and redirects to a
 * local page.
 */
#include "sandbox/CaptchaImage.h"
#include "sandbox/Faults.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"
#include "sandbox/TwitterModel.h"
#include "sandbox/TwitterPages.h"

#include <QJsonArray>
#include <QUrl>

#include <httplib.h>

namespace Sandbox::Twitter {

namespace {

constexpr auto kTwitterList = StateStore::AccountList::Twitter;
const QString kSessionCookie = QStringLiteral("auth_token");

const char* const kRefused = "The username and password you entered did not match our records. Please double-check "
                             "and try again.";

// The sign-in form as the site's pages carry it; the readers find it by the class part
// "clearfix signin js-signin" and its inputs by name. {{check}} holds the security check.
const char* const kSignInForm = R"HTML(<form action="/sessions" class="t1-form clearfix signin js-signin" method="post">
<input type="hidden" name="authenticity_token" value="{{formToken}}">
<fieldset><legend class="visuallyhidden">Log in</legend>
<div class="clearfix field"><input class="js-username-field email-input js-initial-focus" type="text" name="session[username_or_email]" autocomplete="username" value="{{login}}" placeholder="Phone, email or username"></div>
<div class="clearfix field"><input class="js-password-field" type="password" name="session[password]" autocomplete="current-password" placeholder="Password"></div>
</fieldset>
{{check}}<div class="clearfix">
<input type="hidden" name="scribe_log"><input type="hidden" name="redirect_after_login" value="{{next}}">
<button type="submit" class="submit EdgeButton EdgeButton--primary EdgeButtom--medium">Log in</button>
<div class="subchecks"><label class="t1-label remember"><input type="checkbox" value="1" name="remember_me" checked> <span>Remember me</span></label></div>
</div>
</form>
)HTML";

const char* const kCheck = R"HTML(<div class="captcha-challenge">
<p class="captcha-explanation">To protect your account, please type the numbers you see below.</p>
{{wrong}}<div id="recaptcha_image" class="recaptcha-image"><img src="{{image}}" alt=""></div>
<input type="text" id="recaptcha_response_field" name="recaptcha_response_field" autocomplete="off" placeholder="Type the numbers above">
</div>
)HTML";

const char* const kFront = R"HTML(<div class="front-container" id="front-container">
<div class="front-card"><h1>Welcome to Twitter.</h1><p>Connect with your friends - and other fascinating people.</p></div>
<div class="front-signin js-front-signin">{{form}}</div>
<div class="front-signup"><h2><strong>New to Twitter?</strong> Sign up</h2></div>
</div>
)HTML";

const char* const kLoginPage = R"HTML(<div class="signin-wrapper" data-login-message="">
<h1>Log in to Twitter</h1>
{{form}}
<p class="signup-helper">New to Twitter? <a href="/signup">Sign up now &raquo;</a></p>
</div>
)HTML";

const char* const kHomeTimeline = R"HTML(<div class="dashboard"><div class="DashboardProfileCard">
<a class="DashboardProfileCard-name" href="/{{screenName}}">{{name}}</a> <span class="username">@{{screenName}}</span></div></div>
<div id="timeline" class="content-main"><div class="stream"><ol class="stream-items" id="stream-items-id">
<li class="stream-item"><p class="tweet-text">Welcome to your timeline.</p></li></ol></div></div>
)HTML";

// Calling browserToken may set the browser cookie on this answer, so every page showing the form
// also gives a new browser its token. The next-page field repeats this request's
// "redirect_after_login" parameter, escaped.
QString signInForm(Context& context, const QString& login, const QString& check)
{
    // Signed out, the form's token only ties the form to this browser, as on the real site.
    return Html::fill(QString::fromUtf8(kSignInForm),
        { { "formToken", Html::escape(context.browserToken()) }, { "login", Html::escape(login) }, { "check", check },
            { "next", Html::escape(context.param("redirect_after_login")) } });
}

// Only this site's own paths: no page sends a browser elsewhere after signing in.
QString nextPage(const QString& requested)
{
    return requested.startsWith(QLatin1Char('/')) && !requested.startsWith(QLatin1String("//")) ? requested
                                                                                                : QStringLiteral("/");
}

void signIn(Context& context, const QString& accountId)
{
    // The session is made first so that its token can go into the cookie; the redirect target goes
    // through nextPage.
    const Session session = context.sessions.create(accountId);
    context.setCookie(kSessionCookie, session.token);
    context.redirect(nextPage(context.param("redirect_after_login")));
}

void refuse(Context& context, const QString& login)
{
    // The login goes into the query percent-encoded, for example "@al ice" as "%40al%20ice", and
    // loginError shows it back in the form.
    context.redirect(
        QStringLiteral("/login/error?username_or_email=") + QString::fromUtf8(QUrl::toPercentEncoding(login)));
}

} // namespace

void home(Context& context)
{
    if (!context.signedIn()) {
        context.page(QStringLiteral("Twitter"),
            Html::fill(QString::fromUtf8(kFront), { { "form", signInForm(context, QString(), QString()) } }));
        return;
    }
    const QString screenName = Html::escape(context.account.value("screenName").toString());
    context.page(QStringLiteral("Twitter"),
        Html::fill(QString::fromUtf8(kHomeTimeline),
            { { "screenName", screenName }, { "name", Html::escape(fullName(context.account)) } }));
}

void loginPage(Context& context)
{
    // A signed-in browser has no use for the form, so it is sent to the home timeline.
    if (context.signedIn()) {
        context.redirect(QStringLiteral("/"));
        return;
    }
    context.page(QStringLiteral("Login on Twitter"),
        Html::fill(QString::fromUtf8(kLoginPage), { { "form", signInForm(context, QString(), QString()) } }));
}

void loginError(Context& context)
{
    const QString login = context.param("username_or_email");
    // The refusal text is always shown here, whatever brought the browser to this address.
    context.page(QStringLiteral("Login on Twitter"),
        Html::fill(QString::fromUtf8(kLoginPage), { { "form", signInForm(context, login, QString()) } }),
        QString::fromUtf8(kRefused));
}

void checkPage(Context& context)
{
    // The check is found by the browser's cookie alone. With no check, or when the check's account
    // is no longer in the state, the browser is sent back to /login.
    const std::optional<Check> check = context.sessions.check(context.cookie(QStringLiteral("_twitter_sess")));
    const std::optional<QJsonObject> account
        = check ? context.store.account(check->accountId, kTwitterList) : std::nullopt;
    if (!check || !account) {
        context.redirect(QStringLiteral("/login"));
        return;
    }
    // The picture's address is absolute, as the real site's was; a fresh one each time so that
    // no cache holds an earlier code.
    const QString image = context.baseUrl() + QStringLiteral("/i/captcha?k=") + randomToken(6);
    // Only the presence of "wrong" matters, not its value.
    const QString wrong = context.hasParam("wrong")
        ? QStringLiteral("<p class=\"captcha-error\">The numbers you typed did not match. Please try again.</p>\n")
        : QString();
    const QString challenge
        = Html::fill(QString::fromUtf8(kCheck), { { "wrong", wrong }, { "image", Html::escape(image) } });
    // The form is prefilled with the account's e-mail, or with its screen name when it has none,
    // so the answer's login matches the same account again.
    const QString login = account->value("email").toString().isEmpty() ? account->value("screenName").toString()
                                                                       : account->value("email").toString();
    context.page(QStringLiteral("Login on Twitter"),
        Html::fill(QString::fromUtf8(kLoginPage), { { "form", signInForm(context, login, challenge) } }));
}

void captchaImage(Context& context)
{
    // Only a browser holding a pending check gets a picture, always of its current code. no-store
    // keeps a replaced code from being served from a cache.
    const std::optional<Check> check = context.sessions.check(context.cookie(QStringLiteral("_twitter_sess")));
    if (!check) {
        context.fail(404, QStringLiteral("Sorry, that page doesn't exist!"));
        return;
    }
    context.response.set_header("Cache-Control", "no-store");
    context.sendBytes(captchaPng(check->code), "image/png");
}

void signInSubmit(Context& context)
{
    const QString login = context.param("session[username_or_email]");
    const QString password = context.param("session[password]");
    const QString browser = context.browserToken();
    std::optional<QJsonObject> account;
    // Every account is compared and the last match in the list is kept, so when two accounts share
    // a login the later one is tried.
    for (const QJsonValue& value : context.store.snapshot().value("twitterAccounts").toArray()) {
        if (signsInAs(value.toObject(), login))
            account = value.toObject();
    }
    const bool passwordRight = account && account->value("password").toString() == password;
    const QString accountId = account ? account->value("id").toString() : QString();
    // The fault is looked up only when the password is right, because || stops at a wrong one. A
    // fault with "times" is therefore used up only by attempts that would otherwise succeed. With
    // no matching account, accountId is empty.
    const bool refused = !passwordRight
        || context.store.takeFault(accountId, FaultKind::RefusePassword, context.target(), kTwitterList).has_value();

    // A pending check for this browser comes before the captcha flag: whatever the login, this
    // POST is taken as its answer.
    if (const std::optional<Check> check = context.sessions.check(browser)) {
        // The answer to a pending check: the same account, its password, and the code shown.
        if (refused || check->accountId != accountId) {
            // A wrong password or a different account ends the check, so the next attempt starts
            // again from the account's captcha flag.
            context.sessions.endCheck(browser);
            refuse(context, login);
            return;
        }
        if (context.param("recaptcha_response_field").trimmed() != check->code) {
            // A wrong code starts a fresh check for the same browser and replaces the old code, so
            // each picture's code can be tried only once.
            context.sessions.startCheck(browser, accountId);
            context.redirect(QStringLiteral("/login/check?wrong=1"));
            return;
        }
        context.sessions.endCheck(browser);
        // The check was asked once; the next sign-in goes straight through.
        context.store.updateAccount(
            accountId,
            [](QJsonObject& stored) {
                stored["captcha"] = false;
                return true;
            },
            kTwitterList);
        signIn(context, accountId);
        return;
    }
    if (refused) {
        refuse(context, login);
        return;
    }
    // Reaching this line means refused is false, so account is set and its password matched.
    if (account->value("captcha").toBool()) {
        context.sessions.startCheck(browser, accountId);
        context.redirect(QStringLiteral("/login/check"));
        return;
    }
    signIn(context, accountId);
}

void logout(Context& context)
{
    if (context.session)
        context.sessions.remove(context.session->token);
    // The cookie is cleared even without a known session, so a stale cookie is removed too.
    context.clearCookie(kSessionCookie);
    context.redirect(QStringLiteral("/"));
}

} // namespace Sandbox::Twitter
