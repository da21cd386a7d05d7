#pragma once

// The base of every Google+ settings action: a web action with Google's page operations
// (CGoogleHtmlHelpers). Google's pages live on three sites, the accounts base (sign-in and
// sign-out), the settings base (account and Google+ settings) and the Google+ base; an action
// starts on a path of one of them:
//
//   int CGoogleGeneral::Run()
//   {
//       return StartOnGoogle(Google::Base::Settings, QStringLiteral("/settings/plus"), { &CGoogleGeneral::Step });
//   }
//
// The actions keep CWebAction's CheckPage (Google's pages ask nothing of every page).

#include "agent/engine/WebAction.h"
#include "agent/networks/google/GoogleBases.h"
#include "agent/networks/google/GoogleHtmlHelpers.h"

#include <QString>

#include <initializer_list>

// Not in a namespace, as the other networks' bases (ActionFamilies.h).
class CGoogleWebAction : public CWebAction, public Google::CGoogleHtmlHelpers {
public:
    // Start on pathAndQuery ("/settings/plus") of base. When the base's address setting is
    // refused, nothing is loaded and the attempt fails at once with the reason.
    int StartOnGoogle(Google::Base base, const QString& pathAndQuery);
    // The same, with the action's steps in the order they run.
    int StartOnGoogle(Google::Base base, const QString& pathAndQuery, std::initializer_list<StepFn> steps);
    // Navigates the running action's browser to pathAndQuery of base (a step that goes to
    // another page, or loads its page again). False when the base's setting is refused (the
    // attempt has then failed with the reason) or the action has no view.
    bool NavigateOnGoogle(Google::Base base, const QString& pathAndQuery);

    // Both bases bring CHtmlHelpers' ClickAt; this one clicks in the action's view's browser.
    bool ClickAt(const Mshtml::CDispatchDriver& element, int dx, int dy, bool scrollFirst)
    {
        return CWebAction::ClickAt(element, dx, dy, scrollFirst);
    }

protected:
    long BrowserHtmlWindow() override;
};
