/*
 * Sets who sees tag suggestions through a hidden input on the timeline settings page. Run opens
 * the suggestions section and queues SuggestionStep, which writes the input and posts its form. It
 * then queues AwaitSubmissionResponse, which waits for the reply to that post.
 */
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
    m_steps.push_back(&Mshtml::AwaitSubmissionResponse);
    return started;
}

int CWhoCanSeeTagSuggestions::SuggestionStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CWhoCanSeeTagSuggestions*>(action);
    Settings::CPermissionProp& property = self->FacebookSettings().m_EWhoCanSeeTagSuggestions;
    const CDispatchDriver input = CHtmlHelpers::FirstByName(document, QStringLiteral("tag_suggestion_enabled"));
    if (!Mshtml::IsElementComplete(input))
        return scope.Done(0);
    bool isNumber = false;
    // A value that is not a number is passed on as no value, which leaves the choice to
    // DecideFriendsOrOnlyMe; for example, " 1 " trims to 1.
    const int flag = CHtmlHelpers::GetValue(input).trimmed().toInt(&isNumber);
    int wanted = 0;
    const Decision decision
        = self->DecideFriendsOrOnlyMe(property, isNumber ? std::optional(flag) : std::nullopt, { 1, 0 }, &wanted);
    if (decision != Decision::Write)
        return scope.Done(decision == Decision::Keep ? 1 : 0);
    const CDispatchDriver form = CHtmlHelpers::FindAncestorByTag(input, QStringLiteral("form"));
    if (!form)
        return scope.Done(0);
    CHtmlHelpers::SetValue(input, QString::number(wanted));
    Mshtml::SubmitFormAwaitingResponse(form);
    return scope.Done(1);
}

} // namespace Tagging
