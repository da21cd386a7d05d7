#include "agent/facebook/TagSuggestions.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"

#include "agent/policy/FacebookSettings.h"

namespace Tagging {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

CWhoCanSeeTagSuggestions::CWhoCanSeeTagSuggestions(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_EWhoCanSeeTagSuggestions);
}

int CWhoCanSeeTagSuggestions::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=timeline&section=suggestions"));
    m_steps.push_back(&CWhoCanSeeTagSuggestions::SuggestionStep);
    return started;
}

int CWhoCanSeeTagSuggestions::SuggestionStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    Settings::CPermissionProp& property
        = static_cast<CWhoCanSeeTagSuggestions*>(action)->FacebookSettings().m_EWhoCanSeeTagSuggestions;
    const CDispatchDriver input = CHtmlHelpers::FirstByName(document, QStringLiteral("tag_suggestion_enabled"));
    if (!Mshtml::IsElementComplete(input))
        return scope.Done(0);
    bool isNumber = false;
    const int flag = CHtmlHelpers::GetValue(input).trimmed().toInt(&isNumber);
    Settings::EFacebookPermission site = Settings::FacebookUndefined;
    if (isNumber && flag == 0)
        site = Settings::FacebookOnlyMe;
    else if (isNumber && flag == 1)
        site = Settings::FacebookFriends;
    property.m_site = site;
    if (IsReview()) {
        property.m_policy = site;
        return scope.Done(1);
    }
    const Settings::EFacebookPermission policy = property.m_policy;
    // No wish in the policy: nothing to write (as for every other control).
    if (policy == Settings::FacebookUndefined || site == policy)
        return scope.Done(1);
    // An unattended job leaves "no one" alone: it only narrows.
    if (!MayWiden() && site == Settings::FacebookOnlyMe)
        return scope.Done(1);
    QString text;
    if (policy == Settings::FacebookFriends)
        text = QStringLiteral("1");
    else if (policy == Settings::FacebookOnlyMe)
        text = QStringLiteral("0");
    else
        return scope.Done(0); // the page knows only Friends and no one
    const CDispatchDriver form = CHtmlHelpers::FindAncestorByTag(input, QStringLiteral("form"));
    if (!form)
        return scope.Done(0);
    CHtmlHelpers::SetValue(input, text);
    CHtmlHelpers::SubmitForm(form);
    return scope.Done(1);
}

} // namespace Tagging
