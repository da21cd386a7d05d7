/*
 * Serves the Google Accounts sign-in: the one-page or two-page password forms, the chooser of
 * remembered accounts, the verification-code check, logout and the SetSID hops. A good password
 * either parks the sign-in as a Challenge, whose token rides in the GCHALLENGE cookie, or goes
 * straight to completeSignIn; a correct code later resumes at completeSignIn too. completeSignIn
 * makes the session, sets SID here, and issues two tickets whose SetSID redirects copy the same
 * token to the settings and Google+ hosts. Accounts come from the store's Google list, and the
 * continue target is passed along at each step as a hidden input or query parameter.
 */
#include "sandbox/Faults.h"
#include "sandbox/GoogleContext.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/GooglePages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QRegularExpression>
#include <QUrl>

namespace Sandbox::Google {

namespace {

constexpr auto kGoogleList = StateStore::AccountList::Google;
// This is the SID lifetime for "Stay signed in": 14 days, or 1,209,600 seconds. Without it, SID is
// a browser-session cookie.
constexpr int kPersistentSeconds = 14 * 24 * 3600;
// The chooser cookie is kept a year (31,536,000 seconds), whether or not the sign-in was
// persistent.
constexpr int kRememberSeconds = 365 * 24 * 3600;
const QString kRememberCookie = QStringLiteral("ACCOUNT_CHOOSER");
const QString kChallengeCookie = QStringLiteral("GCHALLENGE");

// The classic page: e-mail and password on one form.
const char* const kOnePageForm = R"HTML(<div class="card signin-card">
<h1 class="banner">Sign in</h1><h2 class="hidden-small">with your Google Account</h2>
<form novalidate method="post" action="/ServiceLoginAuth" id="gaia_loginform">
{{hidden}}<div class="email-div"><label for="email" class="hidden-label">Email</label>
<input id="email" name="Email" type="email" placeholder="Email" value="{{email}}" spellcheck="false" autocomplete="username"></div>
<div class="passwd-div"><label for="passwd" class="hidden-label">Password</label>
<input id="passwd" name="Passwd" type="password" placeholder="Password" autocomplete="current-password"></div>
{{error}}<input id="signIn" name="signIn" class="rc-button rc-button-submit" type="submit" value="Sign in">
<label class="remember"><input id="PersistentCookie" name="PersistentCookie" type="checkbox" value="yes" checked> <span>Stay signed in</span></label>
</form></div>
)HTML";

// The first of two pages: the e-mail alone. The password input is there, out of sight, as on
// the real page (password managers fill both).
const char* const kEmailForm = R"HTML(<div class="card signin-card">
<h1 class="banner">Sign in</h1><h2 class="hidden-small">with your Google Account</h2>
<form novalidate method="post" action="/signin/v1/lookup" id="gaia_loginform">
{{hidden}}<div class="email-div"><label for="email">Enter your email</label>
<input id="email" name="Email" type="email" value="{{email}}" spellcheck="false" autocomplete="username"></div>
<div class="passwd-div off-screen" aria-hidden="true"><input id="passwd" name="Passwd" type="password" tabindex="-1" autocomplete="off"></div>
{{error}}<input id="next" name="signIn" class="rc-button rc-button-submit" type="submit" value="Next">
</form></div>
)HTML";

// The second page: the account's face, the password, and the way back for someone else.
const char* const kPasswordForm = R"HTML(<div class="card signin-card">
<div class="profile-card"><div class="profile-img" aria-hidden="true"></div>
<p class="profile-name">{{name}}</p><p class="profile-email">{{email}}</p></div>
<form novalidate method="post" action="/ServiceLoginAuth" id="gaia_loginform">
{{hidden}}<input type="hidden" name="flow" value="password"><input id="email" name="Email" type="hidden" value="{{email}}">
<div class="passwd-div"><label for="passwd">Password</label>
<input id="passwd" name="Passwd" type="password" autocomplete="current-password" autofocus></div>
{{error}}<input id="signIn" name="signIn" class="rc-button rc-button-submit" type="submit" value="Sign in">
<label class="remember"><input id="PersistentCookie" name="PersistentCookie" type="checkbox" value="yes" checked> <span>Stay signed in</span></label>
</form>
<a id="account-chooser-link" class="not-you" href="{{notYou}}">Not you? Sign in with a different account</a></div>
)HTML";

const char* const kChooser = R"HTML(<div class="card signin-card">
<h1 class="banner">Choose an account</h1>
<ol class="accounts" id="account-list">{{entries}}</ol>
<a id="account-chooser-add-account" class="add-account" href="/ServiceLogin?sacu=1">Use another account</a></div>
)HTML";

const char* const kChallenge = R"HTML(<div class="card signin-card challenge-card">
<h1 class="banner">Verify it's you</h1>
<p>Something seems a bit different about the way you're trying to sign in. Enter the verification code
we sent to the phone of {{email}}.</p>
<form novalidate method="post" action="/signin/challenge" id="challenge">
<label for="code">Enter the code</label> <input id="code" name="code" type="text" inputmode="numeric" autocomplete="one-time-code">
{{error}}<input id="submitChallenge" type="submit" value="Done"></form></div>
)HTML";

QString encoded(const QString& text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

QString errorMessage(const QString& text)
{
    // The message is escaped here, so callers pass plain text; the span takes the place of the
    // template's {{error}}.
    return QStringLiteral("<span role=\"alert\" class=\"error-msg\">%1</span>\n").arg(Html::escape(text));
}

// Where the sign-in goes afterwards: a "continue" on a Google site, else nowhere special.
QString continueOf(const Context& context)
{
    const QString next = context.param("continue");
    // Any continue that isGoogleUrl rejects is dropped, so the forms and redirects built from it
    // carry only a Google address or nothing.
    return context.isGoogleUrl(next) ? next : QString();
}

QString hiddenInputs(const QString& next)
{
    // An empty continue adds no input at all, rather than an empty one.
    return next.isEmpty()
        ? QString()
        : QStringLiteral("<input type=\"hidden\" name=\"continue\" value=\"%1\">").arg(Html::escape(next));
}

PageOptions signInPage()
{
    PageOptions options;
    options.bodyClass = QStringLiteral("signin");
    options.topBar = false;
    return options;
}

void renderOnePage(Context& context, const QString& email, const QString& error)
{
    context.page(QStringLiteral("Sign in - Google Accounts"),
        Html::fill(QString::fromUtf8(kOnePageForm),
            { { "hidden", hiddenInputs(continueOf(context)) }, { "email", Html::escape(email) },
                { "error", error.isEmpty() ? QString() : errorMessage(error) } }),
        signInPage());
}

void renderEmailPage(Context& context, const QString& email, const QString& error)
{
    context.page(QStringLiteral("Sign in - Google Accounts"),
        Html::fill(QString::fromUtf8(kEmailForm),
            { { "hidden", hiddenInputs(continueOf(context)) }, { "email", Html::escape(email) },
                { "error", error.isEmpty() ? QString() : errorMessage(error) } }),
        signInPage());
}

void renderPasswordPage(Context& context, const QJsonObject& account, const QString& error)
{
    const QString next = continueOf(context);
    // The "Not you?" link goes back to the e-mail page with the same continue, so a different
    // account lands in the same place.
    const QString notYou
        = QStringLiteral("/signin/v1/identifier") + (next.isEmpty() ? QString() : "?continue=" + encoded(next));
    context.page(QStringLiteral("Sign in - Google Accounts"),
        Html::fill(QString::fromUtf8(kPasswordForm),
            { { "hidden", hiddenInputs(next) }, { "name", Html::escape(account.value("name").toString()) },
                { "email", Html::escape(account.value("email").toString()) }, { "notYou", Html::escape(notYou) },
                { "error", error.isEmpty() ? QString() : errorMessage(error) } }),
        signInPage());
}

// The accounts this browser signed in with before, newest first (the chooser's entries).
QStringList rememberedIds(const Context& context)
{
    // Parses the dot-separated ACCOUNT_CHOOSER cookie, keeping only all-digit ids and the first
    // copy of each: "7.x.7.3" gives 7, then 3.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QStringList ids;
    for (const QString& id : context.cookie(kRememberCookie).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (digits.match(id).hasMatch() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

void remember(Context& context, const QString& accountId)
{
    QStringList ids = rememberedIds(context);
    // Moves accountId to the front and keeps at most five: "12.34.56" with 34 becomes "34.12.56".
    ids.removeAll(accountId);
    ids.prepend(accountId);
    context.setCookie(
        kRememberCookie, ids.mid(0, 5).join(QLatin1Char('.')), QStringLiteral("; Max-Age=%1").arg(kRememberSeconds));
}

// Signs the browser in: a new session, its cookie here, and the redirect chain that gives the
// settings site and Google+ their own cookie of it before landing on the continue page.
void completeSignIn(Context& context, const QString& accountId, const QString& next, bool persistent)
{
    // A sign-in over an existing session removes the old session first, so the old token leaves
    // the table before the new one enters.
    if (context.session)
        context.sessions.remove(context.session->token);
    const Session session = context.sessions.create(accountId);
    const QString lifetime = persistent ? QStringLiteral("; Max-Age=%1").arg(kPersistentSeconds) : QString();
    context.setCookie(QStringLiteral("SID"), session.token, lifetime);
    remember(context, accountId);
    // With no continue, the chain ends on the settings site's account page.
    const QString landing
        = next.isEmpty() ? context.baseUrl(Host::Settings) + QStringLiteral("/settings/account") : next;
    // The tickets are issued last hop first, because each hop's address must already hold the next
    // hop's address. The browser goes to the settings SetSID, which sets SID there and redirects
    // to plusHop. The Google+ SetSID then sets its own cookie and redirects to landing. Both
    // tickets carry the same token and persistence.
    const QString plusHop = context.baseUrl(Host::Plus) + QStringLiteral("/accounts/SetSID?ticket=")
        + context.sessions.issueTicket(session.token, landing, persistent);
    const QString settingsHop = context.baseUrl(Host::Settings) + QStringLiteral("/accounts/SetSID?ticket=")
        + context.sessions.issueTicket(session.token, plusHop, persistent);
    context.redirect(settingsHop);
}

} // namespace

void logout(Context& context)
{
    // The session leaves the table, and this host's SID and any pending-check cookie are expired
    // with Max-Age=0.
    if (context.session)
        context.sessions.remove(context.session->token);
    context.setCookie(QStringLiteral("SID"), QStringLiteral("deleted"), QStringLiteral("; Max-Age=0"));
    context.setCookie(kChallengeCookie, QStringLiteral("deleted"), QStringLiteral("; Max-Age=0"));
    const QString next = continueOf(context);
    // The chooser option wins over continue: next is used only when the option is off, with the
    // sign-in page as the fallback.
    if (signInOptions(context.store.snapshot()).chooserAfterLogout)
        context.redirect(QStringLiteral("/AccountChooser"));
    else
        context.redirect(next.isEmpty() ? QStringLiteral("/ServiceLogin") : next);
}

void serviceLogin(Context& context)
{
    // Without "sacu" a browser that remembers accounts is offered them first.
    if (!context.hasParam("sacu") && !rememberedIds(context).isEmpty()) {
        context.redirect(QStringLiteral("/AccountChooser"));
        return;
    }
    // The store's options choose between the e-mail-first page and the classic form; either one is
    // prefilled from an Email parameter.
    if (signInOptions(context.store.snapshot()).twoPage)
        renderEmailPage(context, context.param("Email"), QString());
    else
        renderOnePage(context, context.param("Email"), QString());
}

void emailPage(Context& context)
{
    renderEmailPage(context, context.param("Email"), QString());
}

void emailSubmit(Context& context)
{
    // The address is trimmed before the lookup, so stray spaces around it do not make the lookup
    // fail.
    const QString email = context.param("Email").trimmed();
    const std::optional<QJsonObject> account = context.store.accountByEmail(email, kGoogleList);
    if (!account) {
        // An empty field and an unknown address get different messages on the same page.
        renderEmailPage(context, email,
            email.isEmpty() ? QStringLiteral("Enter an email") : QStringLiteral("Couldn't find your Google Account"));
        return;
    }
    const QString next = continueOf(context);
    // The redirect to the password page carries the stored address rather than the typed one,
    // along with the continue.
    context.redirect(QStringLiteral("/signin/v1/password?Email=") + encoded(account->value("email").toString())
        + (next.isEmpty() ? QString() : QStringLiteral("&continue=") + encoded(next)));
}

void passwordPage(Context& context)
{
    const std::optional<QJsonObject> account = context.store.accountByEmail(context.param("Email"), kGoogleList);
    if (!account) {
        // An address that matches no account, as from an edited link, falls back to the e-mail
        // page with the message.
        renderEmailPage(context, context.param("Email"), QStringLiteral("Couldn't find your Google Account"));
        return;
    }
    renderPasswordPage(context, *account, QString());
}

void signInSubmit(Context& context)
{
    const QString email = context.param("Email").trimmed();
    const QString password = context.param("Passwd");
    // Only the two-page password form sends flow=password, and that decides which form a refusal
    // shows.
    const bool passwordPage = context.param("flow") == QLatin1String("password");
    const std::optional<QJsonObject> account = context.store.accountByEmail(email, kGoogleList);
    // The refused-password fault is used up only by a sign-in it could refuse.
    const bool accepted = account && account->value("password").toString() == password
        && !context.store.takeFault(
            account->value("id").toString(), FaultKind::RefusePassword, context.target(), kGoogleList);
    // A wrong password in the two-page flow stays on that account's password page. An unknown
    // e-mail, or any refusal on the one-page form, gets the classic form back with a joint
    // message.
    if (!accepted) {
        // The same form again, with the message inside it.
        if (passwordPage && account)
            renderPasswordPage(context, *account, QStringLiteral("Wrong password. Try again."));
        else
            renderOnePage(context, email, QStringLiteral("The email or password you entered is incorrect."));
        return;
    }
    const QString id = account->value("id").toString();
    const QString next = continueOf(context);
    // This is read only for the direct path: a sign-in that goes through the check is made
    // persistent in challengeSubmit.
    const bool persistent = context.param("PersistentCookie") == QLatin1String("yes");
    // Because of the ||, a Checkpoint fault is taken only from accounts without securityCheck;
    // either condition sends the sign-in to the check.
    const bool verify = account->value("securityCheck").toBool()
        || context.store.takeFault(id, FaultKind::Checkpoint, context.target(), kGoogleList).has_value();
    if (verify) {
        // Only the token goes to the browser, as a cookie without Max-Age; the account and the
        // continue stay in the table.
        const QString token = context.sessions.startChallenge(Challenge { id, next });
        context.setCookie(kChallengeCookie, token);
        context.redirect(QStringLiteral("/signin/challenge"));
        return;
    }
    completeSignIn(context, id, next, persistent);
}

void accountChooser(Context& context)
{
    QString entries;
    // Ids that no longer name a stored account are skipped, so a stale cookie gives fewer entries
    // or an empty list.
    for (const QString& id : rememberedIds(context)) {
        const std::optional<QJsonObject> account = context.store.account(id, kGoogleList);
        if (!account)
            continue;
        const QString email = account->value("email").toString();
        // Only the session's own account shows Signed in; every other entry shows Signed out.
        const bool current = context.session && context.session->accountId == id;
        // Each entry links to the password page for its address, escaped for the double-quoted
        // href.
        entries += QStringLiteral("<li><a class=\"account\" href=\"%1\"><span class=\"account-name\">%2</span> "
                                  "<span class=\"account-email\">%3</span> <span class=\"account-status\">%4</span>"
                                  "</a></li>")
                       .arg(Html::escape(QStringLiteral("/signin/v1/password?Email=") + encoded(email)),
                           Html::escape(account->value("name").toString()), Html::escape(email),
                           current ? QStringLiteral("Signed in") : QStringLiteral("Signed out"));
    }
    context.page(QStringLiteral("Choose an account - Google Accounts"),
        Html::fill(QString::fromUtf8(kChooser), { { "entries", entries } }), signInPage());
}

void challengePage(Context& context)
{
    const std::optional<Challenge> pending = context.sessions.challenge(context.cookie(kChallengeCookie));
    const std::optional<QJsonObject> account
        = pending ? context.store.account(pending->accountId, kGoogleList) : std::nullopt;
    // A missing cookie, an ended check and a deleted account all land here; sacu=1 keeps
    // serviceLogin from sending the browser to the chooser.
    if (!account) {
        context.redirect(QStringLiteral("/ServiceLogin?sacu=1"));
        return;
    }
    // The wrong parameter is set by challengeSubmit's redirect after a wrong code; the message is
    // fixed text, so it is not escaped.
    const QString error = context.hasParam("wrong")
        ? QStringLiteral("<span role=\"alert\" class=\"challenge-error\">Wrong code. Try again.</span>\n")
        : QString();
    context.page(QStringLiteral("Verify it's you - Google Accounts"),
        Html::fill(QString::fromUtf8(kChallenge),
            { { "email", Html::escape(account->value("email").toString()) }, { "error", error } }),
        signInPage());
}

void challengeSubmit(Context& context)
{
    const QString token = context.cookie(kChallengeCookie);
    const std::optional<Challenge> pending = context.sessions.challenge(token);
    const std::optional<QJsonObject> account
        = pending ? context.store.account(pending->accountId, kGoogleList) : std::nullopt;
    if (!account) {
        context.redirect(QStringLiteral("/ServiceLogin?sacu=1"));
        return;
    }
    // A wrong code leaves the check pending, so the same cookie can try again.
    if (context.param("code").trimmed() != account->value("securityCode").toString()) {
        context.redirect(QStringLiteral("/signin/challenge?wrong=1"));
        return;
    }
    // The check and its cookie are removed before the session is made, so the same code cannot
    // complete a second sign-in.
    context.sessions.endChallenge(token);
    context.setCookie(kChallengeCookie, QStringLiteral("deleted"), QStringLiteral("; Max-Age=0"));
    completeSignIn(context, pending->accountId, pending->continueUrl, true);
}

void setSid(Context& context)
{
    // This runs on both the settings and Google+ hosts; the ticket is used up even when it is
    // refused.
    const std::optional<SessionTable::Ticket> ticket = context.sessions.redeemTicket(context.param("ticket"));
    if (!ticket) {
        // A used or expired ticket sets nothing: the site's home page asks for a sign-in.
        context.redirect(QStringLiteral("/"));
        return;
    }
    // The copied cookie gets the same lifetime rule as the one completeSignIn set on the accounts
    // host.
    const QString lifetime = ticket->persistent ? QStringLiteral("; Max-Age=%1").arg(kPersistentSeconds) : QString();
    context.setCookie(QStringLiteral("SID"), ticket->sessionToken, lifetime);
    // next is the following hop, or the landing page on the last hop.
    context.redirect(ticket->next);
}

} // namespace Sandbox::Google
