#include "agent/networks/linkedin/LinkedInWebAction.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteGuard.h"

#include "agent/accounts/User.h"

int CLinkedInWebAction::StartOnLinkedIn(const QString& pathAndQuery, std::initializer_list<StepFn> steps)
{
    const int started = StartOnSite(LinkedIn::kSiteName, pathAndQuery);
    m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    return started;
}

int CLinkedInWebAction::CheckPage(Mshtml::CDispatchDriver& document)
{
    if (!document)
        return 1;
    const Mshtml::CDispatchDriver form = Mshtml::ElementById(document, LinkedIn::kSignInFormId);
    if (!form)
        return 1;
    // The setting's page was answered with the sign-in form: nothing of the setting is here.
    const Mshtml::CDispatchDriver password = Mshtml::ElementById(document, LinkedIn::kSignInPasswordId);
    // A password already in the field was put there by us: the form is on its way.
    if (!password || !GetValue(password).isEmpty())
        return 0;
    const Engine::IRunController* controller = View() ? View()->RunController() : nullptr;
    CUser account;
    if (!controller || !account.Load(controller->CurrentNetwork(), controller->CurrentLoginName(), true))
        return 0; // without the account the step stays held back until its time-out
    // The stored password goes only into a form of the LinkedIn site that posts to it.
    QString reason;
    const Engine::SiteCheck check = Engine::CheckPasswordPage(View(), LinkedIn::kSiteName, form, &reason);
    if (check == Engine::SiteCheck::OffSite) {
        FailAttempt(reason);
        return 0;
    }
    if (check != Engine::SiteCheck::OnSite)
        return 0;
    const Mshtml::CDispatchDriver email = Mshtml::ElementById(document, LinkedIn::kSignInEmailId);
    if (email)
        SetValue(email, account.m_email);
    SetValue(password, account.m_password);
    SubmitForm(form);
    return 0;
}
