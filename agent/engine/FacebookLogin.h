#pragma once

// The login phase of a Facebook run: Login::CLogin recognises the login state on Facebook's
// pages, logs out another account, fills and submits the login form, passes checkpoint pages
// and reports a refused password; Login::CLoginEnd hands over to the settings phase. A password
// (the stored one, or a new one the user types for a checkpoint) goes only into a page of the
// configured Facebook site whose form stays on it (SiteGuard.h); anywhere else the login fails
// with the reason.

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/LoginDialogs.h"
#include "agent/engine/LoginParts.h"

namespace Settings {
class CFacebookSettings;
}

namespace Login {

// What the login tells the run controller and leaves in the run state.
class ILoginController {
public:
    // ok = 0 aborts the run (refused password); ok = 1 starts the settings phase.
    virtual void LoginFinished(int ok) = 0;
    // The account whose password was refused (for the report or the chooser's failed form).
    virtual void SetFailedLogin(const QString& id, const QString& email) = 0;
    // The account as logged in: id and user name read from the site.
    virtual void SetLoggedInAccount(const CUser& account) = 0;
    // Another account is being logged out: keeps the run state as it is until this login ends.
    virtual void LockRunState() = 0;
    // Why the login is about to fail, when it is not a refused password (a check the site asks
    // for that nobody can answer here, a login page off the site, a refused site address
    // setting). Followed by LoginFinished(0).
    virtual void SetLoginFailure(const QString& reason) = 0;

protected:
    ~ILoginController() = default;
};

// What the login tells when the site asks for a check only a person can pass and no browser
// dialog can be shown (no display, the command line).
QString CheckpointNeedsPersonMessage();

// Everything a login action needs besides its account; none of it is owned. The dialogs may be
// null (then the checkpoint is not shown and no new password can be given).
struct CLoginServices {
    ILoginController* controller = nullptr;
    IBrowserDlg* browserDialog = nullptr;
    INewSitePasswordDlg* newPasswordDialog = nullptr;
    // The security-check dialog (LinkedIn, Twitter); null: the check cannot be answered.
    ICaptchaDlg* captchaDialog = nullptr;
    // Receives the logged-in account's profile address.
    Settings::CFacebookSettings* facebook = nullptr;
};

class CLogin : public CWebLoginAction {
public:
    CLogin(const CUser& user, const CLoginServices& services);

    // The Facebook home page with the login step.
    int Run() override;
    CWebAction* Clone() override;
    QString GetName() const override { return QStringLiteral("CLogin"); }

    // The step: 1 once the right account is logged in.
    static int LoginStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // The browser dialog's callback on a checkpoint page (data: the CLogin); non-zero closes.
    static int CheckpointCallback(void* data);

    // Set after the form was submitted for an account with no id yet: the next logged-in page
    // is taken as that account. (Kept here rather than in CWebLoginAction: the other networks'
    // logins do not use it yet.)
    int m_acceptAnyAccount = 0;
    // The checkpoint page may be shown to the user once per attempt.
    int m_mayShowCheckpoint = 1;

private:
    int Step(Mshtml::CDispatchDriver& document);
    int Checkpoint(const Mshtml::CDispatchDriver& bar);

    CLoginServices m_services;
    // A refused password or a failure is reported once per attempt.
    CLoginOutcome m_outcome;
    CLoginDialog m_dialog;
    // Why the login must fail at its next step (the site address setting is refused, the
    // checkpoint asked for the new password off the site); empty otherwise.
    QString m_failure;
};

class CLoginEnd : public CWebAction {
public:
    explicit CLoginEnd(ILoginController* controller);
    int Run() override;
    CWebAction* Clone() override { return new CLoginEnd(m_controller); }
    QString GetName() const override { return QStringLiteral("CLoginEnd"); }

private:
    ILoginController* m_controller;
};

// Page readers, also used by the profile actions.
// The navigation bar ("pagehead", else "pagelet_bluebar"): only on a logged-in session's pages.
Mshtml::CDispatchDriver GetBlueBar(const Mshtml::CDispatchDriver& document);
// The logged-in user's numeric id from a head script ("user":"<digits>", blanks ignored), else
// the value of the first element named "targetid"; empty when none.
QString GetUserId(const Mshtml::CDispatchDriver& document);
// The user's display name from the navigation bar; empty without it.
QString GetUserName(const Mshtml::CDispatchDriver& document);
// The address of the user's profile "about" page; empty without the navigation bar.
QString GetProfileUrl(const Mshtml::CDispatchDriver& document);

} // namespace Login
