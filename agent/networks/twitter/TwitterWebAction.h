#pragma once

// The base of Twitter's settings action: a web action that starts on a page of the Twitter site
// (its base address is the "Twitter" site setting) and keeps CWebAction's CheckPage (Twitter's
// pages ask nothing of every page).
//
//   int CTwitterPrivacy::Run()
//   {
//       return StartOnTwitter(QStringLiteral("/settings"), { &OpenStep, &CheckBoxStep });
//   }

#include "agent/engine/WebAction.h"

#include <QString>

#include <initializer_list>

// Not in a namespace, as the other networks' bases (ActionFamilies.h).
class CTwitterWebAction : public CWebAction {
public:
    // The Twitter site's name among the site settings (SiteAddresses.h).
    static QString SiteName() { return QStringLiteral("Twitter"); }

    // Start on path ("/settings") of the Twitter site with the action's steps in the order they
    // run. When the site's address setting is refused, nothing is loaded and the attempt fails
    // at once with the reason.
    int StartOnTwitter(const QString& path, std::initializer_list<StepFn> steps);

    // A real mouse click (ClickAt, no scrolling) in the middle of element. The browser hit-tests
    // the element's rounded corners as a person sees them, so a click at the very corner of a
    // rounded button lands beside it. False as ClickAt.
    bool ClickInMiddle(const Mshtml::CDispatchDriver& element);
};
