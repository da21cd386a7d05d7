#pragma once

// The login phase of a Twitter run: Twitter::CTwitterLogin opens the Twitter home page and, on
// every tick, reads who is signed in (the mini profile of the current user). The right account
// ends the login with success; another account is signed out; nobody signed in gets the
// sign-in form filled and sent (the /login page when the home page has no form). A visible
// error in the message drawer is a refused sign-in, and a security check (an image with a code)
// is shown to a person through the security-check dialog (TwitterCaptcha.cpp). A new account
// (no id yet) takes whichever account Twitter signs in.
//
// The password goes only into a page of the Twitter site whose form stays on it
// (agent/engine/SiteGuard.h); anywhere else the login fails with the reason.

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/FacebookLogin.h"

namespace Twitter {

// The signed-in account as the page shows it; read is false when the page shows none.
struct CSignedInAccount {
    bool read = false;
    QString id;
    QString userName;
};

// The account of the current user's mini profile ("current-user", then its
// "account-group js-mini-current-user"): its "data-user-id", and its "fullname" text or else its
// "data-screen-name". Not read without the id or without a name.
CSignedInAccount ReadTwitterAccount(const Mshtml::CDispatchDriver& document);

class CTwitterLogin : public CWebLoginAction {
public:
    CTwitterLogin(const CUser& user, const Login::CLoginServices& services);

    // The Twitter home page with the login step.
    int Run() override;
    CWebAction* Clone() override;
    QString GetName() const override { return QStringLiteral("CTwitterLogin"); }

    // The step: 1 once the right account is signed in (LoginFinished(1) has been called).
    static int LoginStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    // Set once a form was sent for an account with no id yet: the next account read is taken
    // as this one. Lives for one attempt.
    int m_acceptAnyAccount = 0;

private:
    enum class CaptchaResult {
        // The answer, the e-mail and the password were filled in and the check's form sent.
        Sent,
        // The check's image is still loading, or the page cannot tell yet whether the password
        // may go into it: look again at the next tick.
        NotYet,
        // The person cancelled, or the check's page lacks what the answer needs.
        NotAnswered,
    };

    int Step(Mshtml::CDispatchDriver& document);
    // SolveTwitterCaptcha (TwitterCaptcha.cpp): shows the check's image to a person through the
    // security-check dialog and sends the answer with the account's e-mail and password.
    CaptchaResult SolveTwitterCaptcha(const Mshtml::CDispatchDriver& document);
    int SecurityCheck(const Mshtml::CDispatchDriver& document);
    int SignInForm(const Mshtml::CDispatchDriver& document);

    Login::CLoginServices m_services;
    // Ends the login once per attempt: signed in, refused (a visible error, a security check
    // not answered) or failed for a reason no new attempt mends.
    Login::CLoginOutcome m_outcome;
    // Why the login must fail at its first step (a refused site address setting); empty
    // otherwise.
    QString m_failure;
};

} // namespace Twitter
