#pragma once

// The checks that keep the account's password, and the pages a step opens, on the network's
// own site (SiteAddresses.h says what the site is and when an address lies on it).
//
// Before any password (the stored one, or a new one the user just typed) goes into a page:
//   1. the top frame's address, as the browser knows it (never the page's document.URL, which
//      the page's script can forge), must lie on the network's site;
//   2. when the fill is followed by a submission (a form submitted, a submit button clicked),
//      the address the form would go to must lie on the site as well.
// A step that navigates to an address read from a page (a link's href) goes only to the site.
// A refusal comes with one sentence for the log and the job's failure, and nothing is filled.

#include "agent/engine/DispatchDriver.h"

#include <QString>

class CFacebookView;

namespace Engine {

enum class SiteCheck {
    OnSite,
    // The browser or the page did not answer (a navigation under way): fill nothing now, look
    // again at the next tick; the step time-out bounds the wait.
    Unknown,
    OffSite,
};

// Rules 1 and 2 for a password of network's account about to go into the current page of view;
// submitter is the form that will be submitted or the button that will be clicked (may be
// empty). *reason is set for OffSite.
SiteCheck CheckPasswordPage(
    CFacebookView* view, const QString& network, const Mshtml::CDispatchDriver& submitter, QString* reason);

// Whether a step may navigate to address (read from a page of network's site); false with
// *reason otherwise.
bool IsSiteLink(const QString& network, const QString& address, QString* reason);

// Where submitting would send the data: for a form, its action; for a submit button (input or
// button of type submit or image), its formaction, else its form's action; empty when the
// element submits nothing. Read through the DOM prototypes' own getters, so that a field named
// "action" or a property a script put on the element does not change the answer. False when the
// page did not answer.
bool SubmissionAddress(const Mshtml::CDispatchDriver& element, QString* address);

} // namespace Engine
