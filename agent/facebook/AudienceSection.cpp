/*
 * Runs the audience section pattern. Run loads the page and queues SectionStep. SectionStep
 * locates the section through GetSection (by default the parent of the section link) and passes
 * it, with the action's property, to SyncSection.
 */
#include "agent/facebook/AudienceSection.h"

#include "agent/facebook/SectionClose.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/PrivacyCombo.h"
#include "agent/engine/PrivacySelector.h"

#include "agent/policy/FacebookPermissionProp.h"

namespace Facebook {

Mshtml::CDispatchDriver SectionOfLink(const Mshtml::CDispatchDriver& document, const QString& link)
{
    // The link is searched for only inside the content area, not the whole document.
    const Mshtml::CDispatchDriver link_ = Mshtml::CHtmlHelpers::FindLinkByUrl(ContentArea(document), link);
    return Mshtml::CHtmlHelpers::GetParent(link_);
}

CAudienceSectionAction::CAudienceSectionAction(Settings::CFacebookSettings& settings,
    Settings::CPermissionProp& property, const QString& page, const QString& link)
    : CFacebookSectionAction(settings)
    , m_property(&property)
    , m_page(page)
    , m_link(link)
{
    m_properties.push_back(m_property);
}

int CAudienceSectionAction::Run()
{
    const int started = StartPage(m_page);
    m_steps.push_back(&CAudienceSectionAction::SectionStep);
    return started;
}

Mshtml::CDispatchDriver CAudienceSectionAction::GetSection(const Mshtml::CDispatchDriver& document)
{
    return SectionOfLink(document, m_link);
}

int CAudienceSectionAction::SyncSection(
    CWebAction& action, const Mshtml::CDispatchDriver& section, Settings::CPermissionProp& property)
{
    // Returning 0 retries the step at the next tick while the section has not appeared.
    if (!section)
        return 0;
    Mshtml::CHtmlPrivacySelector selector(section, 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
    // The section is closed only after Sync succeeds, since && stops at the first failure. Either
    // failure returns 0, and the step runs again.
    if (selector.IsFound())
        return selector.Sync(action.Job(), &property) && CloseEditedSection(action, section) ? 1 : 0;
    // Pages without a visible selector fall back to the popover combo.
    CFacebookPrivacyCombo combo(section, 0);
    if (!combo.IsFound())
        return 0;
    return combo.Sync(action.Job(), &property) && CloseEditedSection(action, section) ? 1 : 0;
}

int CAudienceSectionAction::SectionStep(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CAudienceSectionAction*>(action);
    return scope.Done(SyncSection(*self, self->GetSection(document), self->Property()));
}

} // namespace Facebook
