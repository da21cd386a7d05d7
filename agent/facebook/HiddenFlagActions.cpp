/*
 * Handles yes/no settings held in a named hidden input on a settings page. CHiddenFlagAction loads
 * the page it was given, syncs the input found by its name against one CBoolProp, then queues
 * Mshtml::AwaitSubmissionResponse. The three subclasses only pick the property, the page path and
 * the input name.
 */
#include "agent/facebook/HiddenFlagActions.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/NetworkControls.h"

#include "agent/policy/FacebookSettings.h"

namespace Facebook {

CHiddenFlagAction::CHiddenFlagAction(
    Settings::CFacebookSettings& settings, Settings::CBoolProp& property, const QString& page, const QString& input)
    : CFacebookSectionAction(settings)
    , m_property(&property)
    , m_page(page)
    , m_input(input)
{
    m_properties.push_back(m_property);
}

int CHiddenFlagAction::Run()
{
    const int started = StartPage(m_page);
    m_steps.push_back(&CHiddenFlagAction::FlagStep);
    // Queued after FlagStep, so the response is awaited only once the flag step has run.
    m_steps.push_back(&Mshtml::AwaitSubmissionResponse);
    return started;
}

int CHiddenFlagAction::FlagStep(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CHiddenFlagAction*>(action);
    const Mshtml::CDispatchDriver input = Mshtml::CHtmlHelpers::FirstByName(document, self->m_input);
    if (!input)
        return scope.Done(0);
    // With no input of that name on the page the step reports 0; otherwise its result is
    // SyncHiddenFlag's.
    return scope.Done(Mshtml::SyncHiddenFlag(self->Job(), input, self->m_property));
}

} // namespace Facebook

namespace Privacy {

CFacebookAutoplayVideos::CFacebookAutoplayVideos(Settings::CFacebookSettings& settings)
    : CHiddenFlagAction(settings, settings.m_FAutoplayVideos, QStringLiteral("/settings?tab=videos"),
        QStringLiteral("autoplay_enabled"))
{
}

} // namespace Privacy

namespace Tagging {

CReviewOthersTagsBeforeAppear::CReviewOthersTagsBeforeAppear(Settings::CFacebookSettings& settings)
    : CHiddenFlagAction(settings, settings.m_FReviewOthersTagsBeforeAppear,
        QStringLiteral("/settings?tab=timeline&section=tagreview"), QStringLiteral("tag_review_enabled"))
{
}

CReviewPostsFriendsTag::CReviewPostsFriendsTag(Settings::CFacebookSettings& settings)
    : CHiddenFlagAction(settings, settings.m_FReviewPostsFriendsTag,
        QStringLiteral("/settings?tab=timeline&section=review"), QStringLiteral("tag_approval_enabled"))
{
}

} // namespace Tagging
