/*
 * Handles login, the home page, logout, the security checkpoint and password re-prompts.
 * loginSubmit checks the credentials and consumes the account's one-shot faults: a refused
 * password, a checkpoint and a reprompt. It then creates a session whose token goes into the xs
 * cookie, with the account id in c_user. A pending checkpoint stored on the session sends the
 * browser to checkpointPage, and checkpointSubmit clears it; reauthSubmit clears the reprompt
 * flag. logoutSubmit, checkpointPage, checkpointSubmit and reauthSubmit all dereference
 * context.session without a check, so they need a request that has a session.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Faults.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QRandomGenerator>

#include <httplib.h>

namespace Sandbox::Facebook {

namespace {

// Thirty days, which is 2,592,000 seconds; used as Max-Age for both cookies when "Keep me logged
// in" is ticked.
constexpr int kPersistentSeconds = 30 * 24 * 3600;

// The code a "code" security check shows and wants back: the fault's own, else six random
// digits.
QString checkpointCode(const QJsonObject& fault)
{
    const QString given = fault.value("code").toString();
    if (!given.isEmpty())
        return given;
    QString code;
    // Each digit comes from bounded(10), giving 0–9, so the code always has six characters and may
    // start with zeros, such as "042917".
    for (int i = 0; i < 6; ++i)
        code += QChar(QLatin1Char(char('0' + QRandomGenerator::global()->bounded(10))));
    return code;
}

// Html::fill replaces {{error}}, {{email}} and {{lsd}}. The password field is never prefilled.
const char* const kLoginForm = R"HTML(<div id="globalContainer"><div id="content">
<form id="login_form" action="/login.php?login_attempt=1" method="post" novalidate>
{{error}}<div class="field"><label for="email">Email or Phone</label> <input type="text" class="inputtext" name="email" id="email" value="{{email}}" autocomplete="username"></div>
<div class="field"><label for="pass">Password</label> <input type="password" class="inputtext" name="pass" id="pass" autocomplete="current-password"></div>
<div class="field"><input type="checkbox" id="persist_box" name="persistent" value="1"> <label for="persist_box">Keep me logged in</label></div>
<input type="hidden" name="lsd" value="{{lsd}}">
<label class="uiButton uiButtonConfirm" id="loginbutton"><input value="Log In" type="submit"></label>
</form></div></div>
)HTML";

const char* const kWelcomeBox
    = R"HTML(<div id="globalContainer"><div id="leftCol"><div id="pagelet_welcome_box"><div class="fbxWelcomeBox">
<div class="fbxWelcomeBoxBlock"><a class="fbxWelcomeBoxName" href="{{profile}}">{{name}}</a>
<a class="fbxWelcomeBoxEdit" href="{{profile}}/about?ref=home_edit_profile">Edit Profile</a></div>
</div></div>
<ul class="uiSideNav"><li><a href="/settings?tab=privacy">Privacy Settings</a></li><li><a href="/settings">Account Settings</a></li></ul></div>
<div id="contentarea" role="main">{{content}}</div></div>
)HTML";

// A refused login adds the error box and refills the escaped email. Every render puts a new random
// lsd value into the form.
void renderLogin(Context& context, const QString& email, bool refused)
{
    const QString error = refused
        ? QStringLiteral(
            "<div class=\"login_error_box\" role=\"alert\"><div class=\"fsl fwb\">Please re-enter your password"
            "</div><div>The password you entered is incorrect.</div></div>\n")
        : QString();
    context.page(QStringLiteral("Log into Facebook"),
        Html::fill(QString::fromUtf8(kLoginForm),
            { { "error", error }, { "email", Html::escape(email) }, { "lsd", randomToken(6) } }));
}

// extra is appended after SameSite=Lax; for example, "; Max-Age=0" expires the cookie.
void setCookie(Context& context, const QString& name, const QString& value, const QString& extra)
{
    context.response.set_header(
        "Set-Cookie", QStringLiteral("%1=%2; Path=/; SameSite=Lax%3").arg(name, value, extra).toStdString());
}

} // namespace

// A visitor without a login sees the login form at /. sk=welcome swaps the news feed for the
// welcome dashboard.
void homePage(Context& context)
{
    if (!context.loggedIn()) {
        renderLogin(context, QString(), false);
        return;
    }
    const QString name = Html::escape(context.account.value("name").toString());
    const bool welcome = context.param("sk") == QLatin1String("welcome");
    const QString content = welcome
        ? QStringLiteral("<div id=\"welcome_dashboard\"><h2>Welcome to Facebook, %1</h2>"
                         "<p>Find your friends and add a profile picture.</p></div>")
              .arg(name)
        : QStringLiteral("<div id=\"stream_pagelet\"><h2>News Feed</h2><p>No new stories.</p></div>");
    context.page(welcome ? QStringLiteral("Welcome to Facebook") : QStringLiteral("Facebook"),
        Html::fill(QString::fromUtf8(kWelcomeBox),
            { { "profile", Html::escape(context.profileUrl()) }, { "name", name }, { "content", content } }));
}

void loginPage(Context& context)
{
    // login_attempt keeps the form showing even for a visitor who is already logged in.
    if (context.loggedIn() && !context.hasParam("login_attempt")) {
        context.redirect(QStringLiteral("/"));
        return;
    }
    renderLogin(context, context.param("email"), false);
}

void loginSubmit(Context& context)
{
    // Only the email is trimmed; the password must match exactly.
    const QString email = context.param("email").trimmed();
    const QString password = context.param("pass");
    const std::optional<QJsonObject> account = context.store.accountByEmail(email);
    // The refused-password fault is used up only by a login it could refuse.
    const bool accepted = account && account->value("password").toString() == password
        && !context.store.takeFault(account->value("id").toString(), FaultKind::RefusePassword, context.target());
    if (!accepted) {
        // The form comes back on the login page's own address, which is how the site said no.
        renderLogin(context, email, true);
        return;
    }
    const QString id = account->value("id").toString();
    // The visitor's previous session is removed first, so its token stops working after the new
    // login.
    if (context.session)
        context.sessions.remove(context.session->token);
    Session session = context.sessions.create(id);
    if (const auto checkpoint = context.store.takeFault(id, FaultKind::Checkpoint, context.target())) {
        // A checkpoint fault without a "variant" becomes "continue", which checkpointPage shows as
        // the generic check.
        session.checkpoint = checkpoint->value("variant").toString(QStringLiteral("continue"));
        if (session.checkpoint == QLatin1String("code")) {
            // The account's state tells the code too, so that a test can play the person who
            // reads it off the page.
            session.checkpointCode = checkpointCode(*checkpoint);
            context.store.updateAccount(id, [&session](QJsonObject& stored) {
                stored["checkpointCode"] = session.checkpointCode;
                return true;
            });
        }
    }
    // A reprompt fault is consumed at login and stays on the session until reauthSubmit clears it.
    session.reprompt = context.store.takeFault(id, FaultKind::Reprompt, context.target()).has_value();
    context.sessions.update(session);

    const QString lifetime = context.param("persistent") == QLatin1String("1")
        ? QStringLiteral("; Max-Age=%1").arg(kPersistentSeconds)
        : QString();
    setCookie(context, QStringLiteral("c_user"), id, lifetime);
    // The cookies are set before any redirect, so the checkpoint page already receives the new
    // session.
    setCookie(context, QStringLiteral("xs"), session.token, lifetime + QStringLiteral("; HttpOnly"));

    if (!session.checkpoint.isEmpty()) {
        context.redirect(QStringLiteral("/checkpoint/?next"));
        return;
    }
    bool welcome = false;
    // Reads and clears the one-time welcome flag. Only the first login after the flag was set
    // lands on /?sk=welcome.
    context.store.updateAccount(id, [&welcome](QJsonObject& stored) {
        welcome = stored.value("welcome").toBool();
        stored["welcome"] = false;
        return welcome;
    });
    context.redirect(welcome ? QStringLiteral("/?sk=welcome") : QStringLiteral("/"));
}

void logoutSubmit(Context& context)
{
    // Removes the session, then expires both cookies with Max-Age=0.
    context.sessions.remove(context.session->token);
    setCookie(context, QStringLiteral("c_user"), QStringLiteral("deleted"), QStringLiteral("; Max-Age=0"));
    setCookie(context, QStringLiteral("xs"), QStringLiteral("deleted"), QStringLiteral("; Max-Age=0; HttpOnly"));
    context.redirect(QStringLiteral("/"));
}

void checkpointPage(Context& context)
{
    if (context.session->checkpoint.isEmpty()) {
        context.redirect(QStringLiteral("/"));
        return;
    }
    // newPassword, code and manual each get their own body and button. Any other variant,
    // including "continue", gets the generic check. The mismatch and wrong parameters come from
    // checkpointSubmit's redirects.
    const QString variant = context.session->checkpoint;
    QString main;
    QString bar;
    if (variant == QLatin1String("newPassword")) {
        main = QStringLiteral("<h2>Create a New Password</h2><p>Your account was temporarily locked. Please choose a "
                              "new password that you don't use on any other site.</p>%1"
                              "<div><label for=\"new_pass\">New password</label> <input type=\"password\" "
                              "id=\"new_pass\" name=\"password_new\" class=\"inputtext\"></div>"
                              "<div><label for=\"confirm_pass\">Confirm password</label> <input type=\"password\" "
                              "id=\"confirm_pass\" name=\"password_confirm\" class=\"inputtext\"></div>")
                   .arg(context.hasParam("mismatch") ? QStringLiteral(
                            "<div class=\"login_error_box\">The passwords must be filled in and match.</div>")
                                                     : QString());
        bar = QStringLiteral("<button type=\"submit\" id=\"checkpointSubmitButton\" name=\"submit[Continue]\" "
                             "class=\"uiButton uiButtonConfirm\">Continue</button>");
    } else if (variant == QLatin1String("code")) {
        // Only a person passes this one: the login finds no submit input in the bar to click.
        main = QStringLiteral("<h2>Enter the Security Code</h2><p>To confirm that this is your account, type this "
                              "code: <strong id=\"checkpointCodeText\">%1</strong></p>%2"
                              "<div><label for=\"approvals_code\">Code</label> <input type=\"text\" "
                              "id=\"approvals_code\" name=\"approvals_code\" class=\"inputtext\" autocomplete=\"off\" "
                              "autofocus></div>")
                   .arg(Html::escape(context.session->checkpointCode),
                       context.hasParam("wrong")
                           ? QStringLiteral("<div class=\"login_error_box\">The code you entered is not right. "
                                            "Please try again.</div>")
                           : QString());
        bar = QStringLiteral("<button type=\"submit\" name=\"submit[Submit Code]\" class=\"uiButton uiButtonConfirm\">"
                             "Submit Code</button>");
    } else if (variant == QLatin1String("manual")) {
        main = QStringLiteral("<h2>Was This You?</h2><p>We noticed a login from a device you don't usually use.</p>");
        bar = QStringLiteral("<button type=\"submit\" name=\"submit[This was me]\" class=\"uiButton uiButtonConfirm\">"
                             "This Was Me</button>");
    } else {
        main = QStringLiteral("<h2>Security Check</h2><p>Please confirm that this is your account.</p>");
        bar = QStringLiteral("<label class=\"uiButton uiButtonConfirm\"><input type=\"submit\" value=\"Continue\" "
                             "name=\"submit[Continue]\"></label>");
    }
    context.page(QStringLiteral("Security Check"),
        QStringLiteral(
            "<div id=\"globalContainer\"><form class=\"checkpoint\" method=\"post\" action=\"/checkpoint/?next\">"
            "<div class=\"checkpointMain\">%1</div><input type=\"hidden\" name=\"fb_dtsg\" value=\"%2\">"
            "<div id=\"checkpointBottomBar\" class=\"checkpointBottomBar\">%3</div></form></div>\n")
            .arg(main, Html::escape(context.session->dtsg), bar),
        PageOptions { false, false });
}

void checkpointSubmit(Context& context)
{
    // Works on a copy of the session; the copy is written back only once the check has been
    // passed.
    Session session = *context.session;
    if (session.checkpoint.isEmpty()) {
        context.redirect(QStringLiteral("/"));
        return;
    }
    if (session.checkpoint == QLatin1String("newPassword")) {
        const QString password = context.param("password_new");
        // An empty password or a mismatched confirmation redirects back with mismatch=1. The
        // checkpoint stays pending and the password is unchanged.
        if (password.isEmpty() || password != context.param("password_confirm")) {
            context.redirect(QStringLiteral("/checkpoint/?next&mismatch=1"));
            return;
        }
        context.store.updateAccount(session.accountId, [&password](QJsonObject& account) {
            account["password"] = password;
            return true;
        });
    }
    // The entered code is trimmed before it is compared. A wrong code redirects with wrong=1 and
    // keeps the same code.
    if (session.checkpoint == QLatin1String("code")
        && context.param("approvals_code").trimmed() != session.checkpointCode) {
        context.redirect(QStringLiteral("/checkpoint/?next&wrong=1"));
        return;
    }
    // Clearing the checkpoint ends the check; the manual and generic variants reach this step on
    // any submit.
    session.checkpoint.clear();
    context.sessions.update(session);
    context.redirect(QStringLiteral("/"));
}

void reauthSubmit(Context& context)
{
    // A wrong password answers 400 and leaves the reprompt flag set; the right one clears the
    // flag.
    if (context.param("ajax_password") != context.account.value("password").toString()) {
        context.json(QJsonObject { { "ok", false }, { "error", QStringLiteral("incorrect password") } }, 400);
        return;
    }
    Session session = *context.session;
    session.reprompt = false;
    context.sessions.update(session);
    context.json(QJsonObject { { "ok", true } });
}

} // namespace Sandbox::Facebook
