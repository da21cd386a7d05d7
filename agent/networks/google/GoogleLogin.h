#pragma once

// The login phase of a Google+ run: Google::CGoogleLogin signs any account out, signs the
// account in with Google's sign-in form and reads who is signed in from the Google+ row of the
// account's settings ("/settings/general-light": the link to the profile's "/about" page, the
// user name beside it). It ends the login itself (LoginFinished): with success once the right
// account is read, with failure for a refused password, an account without a Google+ profile,
// or a security check nobody can pass here. Another account than the stored one never succeeds
// (the step fails on its time-out).
//
// The password goes only into a page of the accounts site whose form stays on it
// (agent/engine/SiteGuard.h); anywhere else the login fails with the reason.

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/networks/google/GoogleBases.h"

namespace Google {

// The login's sentence when Google asks for a check of the sign-in that only a person can pass
// and nobody can be shown it (no browser dialog, an unattended job).
QString VerifySignInMessage();
// Whether path (lower-cased, without leading and trailing "/") is Google's page that asks a
// person to verify the sign-in.
bool IsSecurityCheckPath(const QString& path);
// The path of an address as the login compares it (see Login::PagePath).
using Login::PagePath;
// The account id in a profile link's href: the run of decimal digits right after plusHost + "/"
// (host compared without regard to case); empty when the link is not on that host.
QString ProfileIdFromHref(const QString& href, const QString& plusHost);

class CGoogleLogin : public CWebLoginAction {
public:
    CGoogleLogin(const CUser& user, const Login::CLoginServices& services);

    // The accounts site's sign-out, continuing to its sign-in page, with the login step.
    int Run() override;
    CWebAction* Clone() override;
    QString GetName() const override { return QStringLiteral("CGoogleLogin"); }

    // The step: 1 once the right account is read (LoginFinished(1) has been called).
    static int LoginStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // The browser dialog's callback on the security check (data: the CGoogleLogin); non-zero
    // closes the dialog (the check has been passed, or the page has gone).
    static int SecurityCheckCallback(void* data);

    // Set once the form was submitted for an account with no id yet: the next account read is
    // taken as this one. Lives for one attempt.
    int m_acceptAnyAccount = 0;

private:
    int Step(Mshtml::CDispatchDriver& document);
    // The signed-in account from the Google+ row; false when not read.
    bool ReadAccount(const Mshtml::CDispatchDriver& document, QString* id, QString* userName);
    int SignInForm(const Mshtml::CDispatchDriver& document);
    int SecurityCheck();
    void Navigate(Base base, const QString& pathAndQuery);

    Login::CLoginServices m_services;
    // Ends the login once per attempt: signed in, a refused password or no profile (Refused),
    // or another reason (Failed).
    Login::CLoginOutcome m_outcome;
    Login::CLoginDialog m_dialog;
    // Why the login must fail at its next step (a refused site address setting); empty otherwise.
    QString m_failure;
};

} // namespace Google
