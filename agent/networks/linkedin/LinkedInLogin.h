#pragma once

// The login phase of a LinkedIn run: LinkedIn::CLinkedInLogin opens LinkedIn's home page and
// looks, at every tick, at who is signed in (the account menu's link and picture). It ends the
// login itself (LoginFinished): with success once the right account (or, for a new account, any
// account) is read; with failure when LinkedIn refuses the sign-in ("alert error") or a security
// check is cancelled or cannot be answered. Another account is signed out through its sign-out
// link; without a sign-in form on the page it goes to LinkedIn's sign-in page.
//
// The password goes only into a page of the LinkedIn site whose form stays on it
// (agent/engine/SiteGuard.h); anywhere else the login fails with the reason.

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/FacebookLogin.h"

namespace LinkedIn {

// Who is signed in, from the account menu's link (class containing "account-toggle"): the
// digits after "?id=" in its href and its first picture's "alt" text. False when either is
// missing or empty.
bool ReadSignedInAccount(const Mshtml::CDispatchDriver& document, QString* id, QString* userName);
// The run of decimal digits right after "?id=" in href; empty without it.
QString AccountIdFromHref(const QString& href);

class CLinkedInLogin : public CWebLoginAction {
public:
    CLinkedInLogin(const CUser& user, const Login::CLoginServices& services);

    // LinkedIn's home page with the login step.
    int Run() override;
    CWebAction* Clone() override;
    QString GetName() const override { return QStringLiteral("CLinkedInLogin"); }

    static int LoginStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    // Set once the form was submitted for an account with no id yet: the next account read is
    // taken as this one. Lives for one attempt.
    int m_acceptAnyAccount = 0;

private:
    int Step(Mshtml::CDispatchDriver& document);
    int SecurityCheck(const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& form);
    int SignInForm(const Mshtml::CDispatchDriver& document);

    Login::CLoginServices m_services;
    Login::CLoginOutcome m_outcome;
};

} // namespace LinkedIn
