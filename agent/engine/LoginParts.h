#pragma once

// The pieces every network's login shares around its own pages: the once-per-attempt end of a
// login (refused, failed with a reason, or signed in), the rule that a password goes only into
// a page of the network's site whose form stays on it (SiteGuard.h), and the browser dialog
// in which a person passes a check the site asks for.

#include "agent/engine/DispatchDriver.h"
#include "agent/engine/LoginDialogs.h"

#include <QString>

class CFacebookView;
class CUser;

namespace Login {

class ILoginController;

// Ends one login attempt, once: whatever comes after the first end is not told to the run
// controller again (a new attempt is a new action, with a new outcome).
class CLoginOutcome {
public:
    explicit CLoginOutcome(ILoginController* controller)
        : m_controller(controller)
    {
    }

    bool Ended() const { return m_ended; }
    // The site refused the account or its password: SetFailedLogin(id, email), LoginFinished(0).
    void Refused(const QString& id, const QString& email);
    // For what no new attempt would mend: SetLoginFailure(reason), LoginFinished(0).
    void Failed(const QString& reason);
    // The right account is signed in and the login ends the phase itself:
    // SetLoggedInAccount(account), LoginFinished(1).
    void SignedIn(const CUser& account);

    // Whether the password may go into the page of submitter now (a page of network's site whose
    // form stays on it). A page off the site fails the login with the reason; a page that did not
    // answer yet is looked at again at the next tick.
    bool PasswordMayGo(CFacebookView* view, const QString& network, const Mshtml::CDispatchDriver& submitter);

private:
    ILoginController* m_controller;
    bool m_ended = false;
};

// The browser dialog a login shows a page in for a person; closed with Cancel when the login
// goes away while the dialog is still open on its behalf. The dialog may be null (no display,
// the command line): then nothing can be shown.
class CLoginDialog {
public:
    explicit CLoginDialog(IBrowserDlg* dialog)
        : m_dialog(dialog)
    {
    }
    ~CLoginDialog();
    CLoginDialog(const CLoginDialog&) = delete;
    CLoginDialog& operator=(const CLoginDialog&) = delete;

    bool Available() const { return m_dialog != nullptr; }
    // Shows the dialog modally with the step timer stopped (a person takes their time); the
    // timer stays stopped for the caller to start or reset.
    void ShowModal(Engine::IBrowserDialog::Callback callback, void* data);

private:
    IBrowserDlg* m_dialog;
    bool m_shown = false;
};

// Whether the run in view is a job nobody watches (a person cannot be asked anything).
bool IsUnattendedRun(CFacebookView* view);

// The path of an address: after scheme and host, before query and fragment, lower-cased and
// without leading and trailing "/" ("https://www.google.com/settings/account?x" ->
// "settings/account").
QString PagePath(const QString& url);

} // namespace Login
