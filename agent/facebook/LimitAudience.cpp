/*
 * Runs the site's one-way command that limits past posts' audience, when the policy is yes and the
 * job is not a review. It loads the privacy section, clicks the confirm link, clicks the open
 * dialog's button twice and then waits until no dialog is open.
 */
#include "agent/facebook/LimitAudience.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

CLimitAudience::CLimitAudience(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_FLimitAudience);
}

int CLimitAudience::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=privacy&section=masher"));
    if (IsReview() || FacebookSettings().m_FLimitAudience.m_policy == 0)
        return started;
    m_steps.push_back(&CLimitAudience::OpenDialogStep);
    m_steps.push_back(&CLimitAudience::DialogButtonStep);
    m_steps.push_back(&CLimitAudience::DialogButtonStep);
    m_steps.push_back(&CLimitAudience::DialogClosedStep);
    return started;
}

int CLimitAudience::OpenDialogStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver link = CHtmlHelpers::FindLinkByUrl(
        document.GetObject(QStringLiteral("documentElement")), QStringLiteral("masher_confirm.php"));
    if (!link)
        return scope.Done(0);
    CHtmlHelpers::Click(link);
    return scope.Done(1);
}

int CLimitAudience::DialogButtonStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CLimitAudience*>(action);
    const CDispatchDriver button
        = CHtmlHelpers::FirstByTag(CHtmlHelpers::GetOpenDialog(document), QStringLiteral("input"));
    if (!Mshtml::IsElementComplete(button))
        return scope.Done(0);
    const QString value = CHtmlHelpers::GetValue(button).toLower().trimmed();
    // A button with the same value as the last one clicked means the dialog has not moved on yet,
    // so the step reports 0 rather than clicking it again. This way the second DialogButtonStep
    // only clicks a button whose value differs from the first one's.
    if (value == self->m_lastButton)
        return scope.Done(0);
    self->m_lastButton = value;
    CHtmlHelpers::Click(button);
    return scope.Done(1);
}

int CLimitAudience::DialogClosedStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    return scope.Done(CHtmlHelpers::IsNoDialogOpen(document) ? 1 : 0);
}

} // namespace Privacy
