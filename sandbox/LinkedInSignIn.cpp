/*
 * Serves the simulated LinkedIn sign-in flow and the member pages that follow it. A sign-in form
 * posts to loginSubmit, which either refuses, starts a security check, or opens a session. A check
 * leaves a code in the account's stored state and a challenge token in the "li_chk" cookie.
 * captchaPage, captchaImage and captchaSubmit all find that code through the cookie. A right
 * answer clears the code, ends the challenge and opens the session. Faults taken from the state
 * store can refuse a right password or force the check on an account that does not ask for it.
 */
#include "sandbox/CaptchaImage.h"
#include "sandbox/Faults.h"
#include "sandbox/Html.h"
#include "sandbox/LinkedInContext.h"
#include "sandbox/LinkedInModel.h"
#include "sandbox/LinkedInPages.h"
#include "sandbox/StateStore.h"

#include <QRegularExpression>

#include <httplib.h>

namespace Sandbox::LinkedIn {

namespace {

constexpr auto kLinkedInList = StateStore::AccountList::LinkedIn;
const QString kSessionCookie = QStringLiteral("li_at");
const QString kChallengeCookie = QStringLiteral("li_chk");

const char* const kSignInForm = R"HTML(<div id="main" class="signin">
<h1>Sign in to LinkedIn</h1>
{{error}}<form action="/uas/login-submit" method="POST" name="login" id="login" novalidate="novalidate" class="standard-form">
<input type="hidden" name="isJsEnabled" value="false">
<input type="hidden" name="session_redirect" value="{{redirect}}">
<fieldset><legend>Sign in to LinkedIn</legend>
<ul>
<li><label for="session_key-login">{{emailLabel}}</label>
<input type="text" name="session_key" value="{{email}}" id="session_key-login" autocomplete="username">{{emailError}}</li>
<li><label for="session_password-login">{{passwordLabel}}</label>
<input type="password" id="session_password-login" name="session_password" autocomplete="current-password">{{passwordError}}</li>
<li class="button"><input type="submit" name="signin" value="{{signIn}}" class="btn-primary" id="btn-primary"></li>
</ul>
</fieldset>
</form>
<p class="signin-help"><a href="/uas/request-password-reset?trk=uas-resetpass" id="forgot-password-link">Forgot your password?</a>
Not a member? <a href="/reg/join?trk=uas-login-join">Join now</a></p>
</div>
)HTML";

const char* const kRefused
    = R"HTML(<div id="global-error" class="alert error" role="alert"><p><strong>There were one or more errors in your submission.</strong> Please correct the marked field(s) below.</p></div>
)HTML";

const char* const kCaptcha = R"HTML(<div id="main" class="security-verification">
<h1>Security Verification</h1>
{{wrong}}<form action="/uas/captcha-submit" method="POST" name="captcha" id="captcha-challenge" class="standard-form">
<p>Please complete this security check to continue to your account.</p>
<div id="recaptcha_widget" class="recaptcha">
<div id="recaptcha_image"><img src="{{image}}" alt="Security check"></div>
<label for="recaptcha_response_field">Type the two words separated by a space:</label>
<input type="text" id="recaptcha_response_field" name="recaptcha_response_field" autocomplete="off" autocorrect="off">
</div>
<p class="actions"><input type="submit" id="captcha-submit" name="submit" value="Continue" class="btn-primary"></p>
</form>
</div>
)HTML";

const char* const kHome = R"HTML(<div id="main" class="home">
<div id="identity" class="member-identity"><h2>Welcome, {{name}}!</h2>
<p><a href="/profile/view?id={{id}}&amp;trk=hb_identity">View your profile</a> &middot;
<a href="/settings/?trk=hb_settings">Privacy &amp; Settings</a></p></div>
<div id="network-updates" class="feed"><h3>Network updates</h3><ul class="feed-list">
<li class="feed-item">Bob Other is now connected to Carol Sample.</li>
<li class="feed-item">Dan Example has a new job title.</li></ul></div>
</div>
)HTML";

const char* const kLanding = R"HTML(<div id="main" class="guest-home">
<h1>Be great at what you do.</h1>
<p>Get started - it's free. <a class="btn-primary" href="/reg/join?trk=guest_home_join">Join now</a></p>
<p>Already on LinkedIn? <a id="guest-sign-in" href="/uas/login?trk=guest_home_login">Sign in</a></p>
</div>
)HTML";

const char* const kProfile = R"HTML(<div id="main" class="profile">
<div id="top-card" class="profile-card"><img src="/rsrc/linkedin-member.png" width="24" height="24" alt="{{name}}">
<h1 id="name" class="full-name">{{name}}</h1>
<p class="member-id">Member {{id}}</p>
<p><a href="/profile/edit-picture-info?trk=prof-edit-photo">Edit photo</a></p></div>
</div>
)HTML";

// Where a sign-in goes afterwards: a path on this site, else the home page.
QString redirectOf(const QString& given)
{
    static const QRegularExpression localPath(QStringLiteral("^/(?![/\\\\])[^\\s\\\\]*$"));
    return localPath.match(given).hasMatch() ? given : QStringLiteral("/");
}

void renderSignIn(Context& context, const QString& email, const QString& redirect, bool refused)
{
    const Labels& labels = context.labels();
    // The password field is never refilled, so a refused form shows only the error next to an
    // empty password box.
    const QString passwordError = refused
        ? QStringLiteral("<span class=\"error\" id=\"session_password-login-error\">Hmm, that's not the right "
                         "password. Please try again or request a new one.</span>")
        : QString();
    // Every value from the request or the account is escaped; the two error fragments are fixed
    // HTML and go in unescaped.
    context.page(QStringLiteral("Sign In"),
        Html::fill(QString::fromUtf8(kSignInForm),
            { { "error", refused ? QString::fromUtf8(kRefused) : QString() },
                { "redirect", Html::escape(redirectOf(redirect)) }, { "emailLabel", Html::escape(labels.email) },
                { "email", Html::escape(email) }, { "emailError", QString() },
                { "passwordLabel", Html::escape(labels.password) }, { "passwordError", passwordError },
                { "signIn", Html::escape(labels.signIn) } }),
        QStringLiteral("uas-consumer-login"));
}

void completeSignIn(Context& context, const QString& accountId, const QString& redirect)
{
    // Any session the browser already had is dropped first, so its old token stops working once
    // the new one is issued.
    if (context.session)
        context.sessions.remove(context.session->token);
    const Session session = context.sessions.create(accountId);
    context.setCookie(kSessionCookie, session.token);
    context.redirect(redirectOf(redirect));
}

std::optional<Challenge> currentChallenge(const Context& context)
{
    const QString token = context.cookie(kChallengeCookie);
    // No cookie means no challenge; otherwise the session table decides whether the token still
    // names one.
    return token.isEmpty() ? std::nullopt : context.sessions.challenge(token);
}

QString currentCode(const Context& context, const Challenge& challenge)
{
    const std::optional<QJsonObject> account = context.store.account(challenge.accountId, kLinkedInList);
    // An account that no longer exists yields an empty code, which callers treat the same as no
    // pending check.
    return account ? pendingCaptcha(*account) : QString();
}

// Two words of four digits, as the check's text asks a person to type them.
QString newCheckCode()
{
    return newCaptchaCode(4) + QLatin1Char(' ') + newCaptchaCode(4);
}

// Blanks around and between the words do not matter.
bool answerMatches(const QString& answer, const QString& code)
{
    // simplified() trims and collapses inner blanks, so " 1234   5678 " matches "1234 5678"; an
    // empty code never matches, not even an empty answer.
    return !code.isEmpty() && answer.simplified() == code.simplified();
}

// Puts a new code into the account's pending check.
bool newCode(Context& context, const QString& accountId)
{
    const QString code = newCheckCode();
    return context.store.updateAccount(
        accountId,
        [&code](QJsonObject& account) {
            // Clearing the account's "captcha" flag makes it a one-time request: the next sign-in
            // skips the check unless a fault asks for it again.
            account["captcha"] = false;
            account["captchaCode"] = code;
            return true;
        },
        kLinkedInList);
}

} // namespace

void home(Context& context)
{
    // Guests get the landing page instead of a sign-in redirect.
    if (!context.signedIn()) {
        context.page(QStringLiteral("World's Largest Professional Network"), QString::fromUtf8(kLanding),
            QStringLiteral("guest-home"));
        return;
    }
    context.page(QStringLiteral("Welcome"),
        Html::fill(QString::fromUtf8(kHome),
            { { "name", Html::escape(context.account.value("name").toString()) },
                { "id", Html::escape(context.accountId()) } }),
        QStringLiteral("member-home"));
}

void loginPage(Context& context)
{
    const QString redirect = context.param("session_redirect");
    // A signed-in visitor goes straight to the target, which redirectOf keeps on this site.
    if (context.signedIn()) {
        context.redirect(redirectOf(redirect));
        return;
    }
    renderSignIn(context, context.param("session_key"), redirect, false);
}

void reSignInPage(Context& context, const QString& email, const QString& redirect)
{
    renderSignIn(context, email, redirect, false);
}

void loginSubmit(Context& context)
{
    // Only the e-mail is trimmed; the password is compared exactly as typed, and an empty one
    // never counts as right.
    const QString email = context.param("session_key").trimmed();
    const QString password = context.param("session_password");
    const QString redirect = context.param("session_redirect");
    const std::optional<QJsonObject> account = context.store.accountByEmail(email, kLinkedInList);
    // An unknown e-mail leaves the id empty; the refusal branch is taken before the id is used.
    const QString accountId = account ? account->value("id").toString() : QString();
    const bool rightPassword = account && !password.isEmpty() && account->value("password").toString() == password;
    // The fault refuses a right password; a wrong one is refused anyway and leaves it for later.
    if (!rightPassword
        || context.store.takeFault(accountId, FaultKind::RefusePassword, context.target(), kLinkedInList)) {
        renderSignIn(context, email, redirect, true);
        return;
    }
    // When the account's own flag is set, the short circuit leaves any Checkpoint fault unused for
    // a later sign-in.
    const bool check = account->value("captcha").toBool()
        || context.store.takeFault(accountId, FaultKind::Checkpoint, context.target(), kLinkedInList);
    if (check) {
        // The code must be stored before the challenge starts, because every check page reads the
        // code from the account.
        if (!newCode(context, accountId)) {
            context.fail(500, QStringLiteral("The security check could not be started."));
            return;
        }
        // The redirect is normalized now and kept in the challenge, since the check form does not
        // carry it.
        const QString token = context.sessions.startChallenge(Challenge { accountId, redirectOf(redirect) });
        context.setCookie(kChallengeCookie, token);
        context.redirect(QStringLiteral("/uas/consumer-captcha-v2?trk=login_captcha"));
        return;
    }
    // The password was right and no check was asked for, so the session opens at once.
    completeSignIn(context, accountId, redirect);
}

void captchaPage(Context& context)
{
    const std::optional<Challenge> challenge = currentChallenge(context);
    // A challenge whose code is gone, for example one that was already answered, sends the browser
    // back to sign in.
    if (!challenge || currentCode(context, *challenge).isEmpty()) {
        context.redirect(QStringLiteral("/uas/login?trk=captcha_expired"));
        return;
    }
    // The image's address is absolute and new on every page, so no cache shows an old code.
    const QString image = context.baseUrl() + QStringLiteral("/uas/captcha/image?c=") + randomToken(9);
    // Only the presence of "wrong" matters, not its value; captchaSubmit sets it after a failed
    // answer.
    const QString wrong = context.hasParam("wrong")
        ? QStringLiteral("<p id=\"captcha-error\" class=\"alert attention\" role=\"alert\">The text you entered did "
                         "not match the security check. Please try again with the new one.</p>\n")
        : QString();
    context.page(QStringLiteral("Security Verification"),
        Html::fill(QString::fromUtf8(kCaptcha), { { "wrong", wrong }, { "image", Html::escape(image) } }),
        QStringLiteral("uas-captcha"));
}

void captchaImage(Context& context)
{
    // Only the browser that was given the check sees its image.
    const std::optional<Challenge> challenge = currentChallenge(context);
    const QString code = challenge ? currentCode(context, *challenge) : QString();
    if (code.isEmpty()) {
        // no-store also covers the refusal, so a cached 403 cannot hide the image after a check
        // starts.
        context.response.status = 403;
        context.response.set_header("Cache-Control", "no-store");
        context.response.set_content("no security check of this browser", "text/plain");
        return;
    }
    context.response.set_header("Cache-Control", "no-store");
    context.sendBytes(captchaPng(code), "image/png");
}

void captchaSubmit(Context& context)
{
    const std::optional<Challenge> challenge = currentChallenge(context);
    const QString code = challenge ? currentCode(context, *challenge) : QString();
    if (code.isEmpty()) {
        context.redirect(QStringLiteral("/uas/login?trk=captcha_expired"));
        return;
    }
    if (!answerMatches(context.param("recaptcha_response_field"), code)) {
        // A wrong answer gets a new check; the person (or the agent's dialog) tries again.
        newCode(context, challenge->accountId);
        context.redirect(QStringLiteral("/uas/consumer-captcha-v2?wrong=1&trk=login_captcha"));
        return;
    }
    // Removing the code ends the pending check, so a replayed answer or image request finds
    // nothing.
    context.store.updateAccount(
        challenge->accountId,
        [](QJsonObject& account) {
            account.remove("captchaCode");
            return true;
        },
        kLinkedInList);
    context.sessions.endChallenge(context.cookie(kChallengeCookie));
    // A Max-Age of zero tells the browser to drop the challenge cookie at once.
    context.setCookie(kChallengeCookie, QStringLiteral("delete"), QStringLiteral("; Max-Age=0"));
    completeSignIn(context, challenge->accountId, challenge->redirect);
}

void logout(Context& context)
{
    // Only the session ends; nothing in the account's stored state changes.
    context.endSession();
    context.redirect(QStringLiteral("/?trk=logout"));
}

void profileView(Context& context)
{
    // Reached only through a route that needs a session, so the account is that of the signed-in
    // member.
    context.page(context.account.value("name").toString(),
        Html::fill(QString::fromUtf8(kProfile),
            { { "name", Html::escape(context.account.value("name").toString()) },
                { "id", Html::escape(context.accountId()) } }),
        QStringLiteral("profile-view"));
}

} // namespace Sandbox::LinkedIn
