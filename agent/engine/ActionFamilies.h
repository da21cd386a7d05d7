#pragma once

// The bases of the networks' actions. None adds data; each adds the behaviour its network
// needs on every page.

#include "agent/engine/WebAction.h"

#include "agent/accounts/User.h"

// Base of every Facebook settings action: answers the site's password re-prompt.
class CFacebookWebAction : public CWebAction {
public:
    // When the page asks for the account password again ("ajax_password"), fills in the
    // stored password, clicks the confirm button and holds the front step back (returns 0).
    // The password goes only into a page of the Facebook site whose confirmation stays on the
    // site (SiteGuard.h); elsewhere the attempt fails with the reason. Login::CLogin is let
    // through at once.
    int CheckPage(Mshtml::CDispatchDriver& document) override;
};

// Base of the four login actions; carries the account to log in. A login action is not
// optional: when it fails for good the run ends.
class CWebLoginAction : public CWebAction, public CUser {
public:
    explicit CWebLoginAction(const CUser& user);
    // An unattended job: the usual three attempts; otherwise the user waits for the login,
    // so it is tried again without limit.
    bool CanRetry() override;
};

// Google's base, CGoogleWebAction, lives with Google's actions (agent/networks/google).

// LinkedIn's base, CLinkedInWebAction (its re-sign-in on every settings page), lives with
// LinkedIn's actions (agent/networks/linkedin).

// Twitter's base, CTwitterWebAction, lives with Twitter's actions (agent/networks/twitter).
