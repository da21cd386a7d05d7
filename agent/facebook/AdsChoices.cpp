/*
 * Carries out the advertising choices. Run loads the choice's page and queues ChoiceStep.
 * ChoiceStep finds the form whose action attribute contains m_formAction, sets the form's first
 * drop-down to the index DecideFriendsOrOnlyMe asks for, and submits it. When it submits,
 * FormGoneStep follows and holds the action until the form has left the page. The two Tagging
 * classes only bind a property, a page and a form fragment to this shared base.
 */
#include "agent/facebook/AdsChoices.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/policy/FacebookSettings.h"

namespace Facebook {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

CAdsChoiceAction::CAdsChoiceAction(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property,
    const QString& page, const QString& formAction)
    : CFacebookSectionAction(settings)
    , m_property(&property)
    , m_page(page)
    , m_formAction(formAction)
{
    // The one property this action handles.
    m_properties.push_back(m_property);
}

int CAdsChoiceAction::Run()
{
    const int started = StartPage(m_page);
    m_steps.push_back(&CAdsChoiceAction::ChoiceStep);
    return started;
}

CDispatchDriver CAdsChoiceAction::FindForm(const CDispatchDriver& document) const
{
    return CHtmlHelpers::FindByTagAndAttributePart(document.GetObject(QStringLiteral("documentElement")),
        QStringLiteral("form"), QStringLiteral("action"), m_formAction, false);
}

int CAdsChoiceAction::ChoiceStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CAdsChoiceAction*>(action);
    Settings::CPermissionProp& property = *self->m_property;
    const CDispatchDriver form = self->FindForm(document);
    const CDispatchDriver list = CHtmlHelpers::FirstByTag(form, QStringLiteral("select"));
    // Returning 0 runs the step again at the next tick, so a form that is still loading is waited
    // for.
    if (!form || !list)
        return scope.Done(0);
    bool isNumber = false;
    const int index = list.GetProperty(QStringLiteral("selectedIndex")).toInt(&isNumber);
    int wanted = -1;
    // The current index is passed only when selectedIndex reads as a number. Keep ends the step at
    // once; any other decision but Write retries it.
    const Decision decision
        = self->DecideFriendsOrOnlyMe(property, isNumber ? std::optional(index) : std::nullopt, { 0, 1 }, &wanted);
    if (decision != Decision::Write)
        return scope.Done(decision == Decision::Keep ? 1 : 0);
    CHtmlHelpers::PutSelectedIndex(list, wanted);
    CHtmlHelpers::Click(list);
    const CDispatchDriver submit = CHtmlHelpers::FindSubmitButton(form);
    if (submit) {
        // A submit button that stays disabled returns 0, and the next tick redoes the selection
        // from the start.
        if (!CHtmlHelpers::WaitFor([&] { return !CHtmlHelpers::IsDisabled(submit); }))
            return scope.Done(0);
        self->m_steps.push_back(&CAdsChoiceAction::FormGoneStep);
        CHtmlHelpers::Click(submit);
    }
    // Without a submit button, the selection and the click on the list are the whole change.
    return scope.Done(1);
}

int CAdsChoiceAction::FormGoneStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    return scope.Done(static_cast<CAdsChoiceAction*>(action)->FindForm(document) ? 0 : 1);
}

} // namespace Facebook

namespace Tagging {

CWhoCanSeeThirdPartyAds::CWhoCanSeeThirdPartyAds(Settings::CFacebookSettings& settings)
    : CAdsChoiceAction(settings, settings.m_EWhoCanSeeThirdPartyAds,
        QStringLiteral("/settings?tab=ads&section=platform"), QStringLiteral("/settings/ads/platform.php"))
{
}

CPairSocialActionsWithAdsFor::CPairSocialActionsWithAdsFor(Settings::CFacebookSettings& settings)
    : CAdsChoiceAction(settings, settings.m_EPairSocialActionsWithAdsFor,
        QStringLiteral("/settings?tab=ads&section=social"), QStringLiteral("/settings/ads/social.php"))
{
}

} // namespace Tagging
