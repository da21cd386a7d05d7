#pragma once

// The base of every LinkedIn settings action. LinkedIn may answer any settings page with its
// sign-in form instead (the session ran out); CheckPage then signs the current account in again
// with its stored e-mail and password and holds the step back until the setting's page is back.
//
//   int CLinkedInSecurity::Run()
//   {
//       return StartOnLinkedIn(QStringLiteral("/settings/security-v2"), { &CLinkedInFormAction::FormStep });
//   }

#include "agent/engine/WebAction.h"

#include <QString>

#include <initializer_list>

namespace LinkedIn {

// The site name of LinkedIn's address setting (SiteAddresses.h).
inline const QString kSiteName = QStringLiteral("LinkedIn");

// The page of the LinkedIn sign-in form ("login"), with its e-mail and password fields.
inline const QString kSignInFormId = QStringLiteral("login");
inline const QString kSignInEmailId = QStringLiteral("session_key-login");
inline const QString kSignInPasswordId = QStringLiteral("session_password-login");

} // namespace LinkedIn

// Not in a namespace, as the other networks' bases (ActionFamilies.h).
class CLinkedInWebAction : public CWebAction {
public:
    // Start on pathAndQuery ("/settings/browse-map") of the LinkedIn site with the action's
    // steps. When the site's address setting is refused, nothing is loaded and the attempt fails
    // at once with the reason.
    int StartOnLinkedIn(const QString& pathAndQuery, std::initializer_list<StepFn> steps);

    // 1 when the page is no sign-in form; on the sign-in form the current account is signed in
    // again (once the page is ready for it) and the step is held back (0).
    int CheckPage(Mshtml::CDispatchDriver& document) override;
};
