/*
 * Drives the public search check box on the privacy settings page. Run opens the search section
 * and queues two steps. BoxStep sets the box toward the stored policy. ConfirmStep then confirms
 * the site's dialog and waits for the box to settle. A step that returns 0 is run again, so each
 * step waits until its element is complete.
 */
#include "agent/facebook/PublicSearch.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

CDispatchDriver SearchBox(const CDispatchDriver& document)
{
    return CHtmlHelpers::FirstByName(document, QStringLiteral("search_filter_public"));
}

} // namespace

CPublicSearch::CPublicSearch(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    // This is the only property the action reads and writes; BoxStep and ConfirmStep fetch it
    // again through FacebookSettings.
    m_properties.push_back(&settings.m_FPublicSearch);
}

int CPublicSearch::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=privacy&section=search"));
    m_steps.push_back(&CPublicSearch::BoxStep);
    m_steps.push_back(&CPublicSearch::ConfirmStep);
    return started;
}

int CPublicSearch::BoxStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CPublicSearch*>(action);
    Settings::CBoolProp& property = self->FacebookSettings().m_FPublicSearch;
    const CDispatchDriver box = SearchBox(document);
    if (!Mshtml::IsElementComplete(box))
        return scope.Done(0);
    // An unattended job only turns public search off, never on.
    self->SyncCheckBox(box, property);
    return scope.Done(1);
}

int CPublicSearch::ConfirmStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CPublicSearch*>(action);
    const Settings::CBoolProp& property = self->FacebookSettings().m_FPublicSearch;
    const CDispatchDriver confirm = CHtmlHelpers::FindInOpenDialog(document, QStringLiteral("confirm"));
    if (Mshtml::IsElementComplete(confirm))
        CHtmlHelpers::Click(confirm);
    // The site saves while its dialog is open (and keeps the box disabled meanwhile): ending
    // the action then would stop the page before the change reached the site.
    if (!CHtmlHelpers::IsNoDialogOpen(document))
        return scope.Done(0);
    const CDispatchDriver box = SearchBox(document);
    if (!Mshtml::IsElementComplete(box))
        return scope.Done(0);
    const int checked = CHtmlHelpers::GetChecked(box) ? 1 : 0;
    // An update that may not widen accepts an unchecked box whatever the policy says. With policy
    // 1 and the box at 0, this returns 1 rather than waiting for a check that would widen.
    if (!self->IsReview() && !self->MayWiden() && !checked)
        return scope.Done(1);
    // Otherwise the step is done only when the box equals the policy (0 or 1), or when the box is
    // disabled.
    return scope.Done(checked == property.m_policy || CHtmlHelpers::IsDisabled(box) ? 1 : 0);
}

} // namespace Privacy
