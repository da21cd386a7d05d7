/*
 * Reads or sets who sees the account's activity in old mobile versions, starting from the
 * applications tab. ChooseStep looks for one of two links and queues the matching step. A link to
 * "old_versions.php" sends the view to that section, which SectionStep syncs through
 * CAudienceSectionAction::SyncSection. The instant personalization editor's link queues DialogStep
 * instead, which syncs the one audience control in the content area.
 */
#include "agent/facebook/OldVersionsForMobile.h"

#include "agent/facebook/AudienceSection.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/FacebookView.h"
#include "agent/engine/PrivacyCombo.h"
#include "agent/engine/PrivacySelector.h"
#include "agent/engine/SiteAddresses.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

const QString kSectionLink = QStringLiteral("old_versions.php");
const QString kDialogLink = QStringLiteral("settings/applications/edit_personalization/");

} // namespace

COldVersionsForMobile::COldVersionsForMobile(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_EOldVersionsForMobile);
}

int COldVersionsForMobile::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=applications"));
    m_steps.push_back(&COldVersionsForMobile::ChooseStep);
    return started;
}

int COldVersionsForMobile::ChooseStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const CDispatchDriver root = document.GetObject(QStringLiteral("documentElement"));
    // The section link is checked first, so a page with both links takes the section route.
    if (CHtmlHelpers::FindLinkByUrl(root, kSectionLink)) {
        QString url;
        QString error;
        if (!Engine::FacebookUrl(QStringLiteral("/settings?tab=applications&section=old_versions"), &url, &error)) {
            action->FailAttempt(error);
            return scope.Done(0);
        }
        // SectionStep is queued before navigating; with no view the step still reports 1 and
        // nothing is loaded.
        action->m_steps.push_back(&COldVersionsForMobile::SectionStep);
        if (CFacebookView* view = action->View())
            view->Navigate(&url);
        return scope.Done(1);
    }
    if (CHtmlHelpers::FindLinkByUrl(root, kDialogLink)) {
        action->m_steps.push_back(&COldVersionsForMobile::DialogStep);
        return scope.Done(1);
    }
    return scope.Done(0);
}

int COldVersionsForMobile::SectionStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<COldVersionsForMobile*>(action);
    const CDispatchDriver section = Facebook::SectionOfLink(document, kSectionLink);
    return scope.Done(Facebook::CAudienceSectionAction::SyncSection(
        *self, section, self->FacebookSettings().m_EOldVersionsForMobile));
}

int COldVersionsForMobile::DialogStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<COldVersionsForMobile*>(action);
    Settings::CPermissionProp& property = self->FacebookSettings().m_EOldVersionsForMobile;
    const CDispatchDriver content = Facebook::ContentArea(document);
    if (!content)
        return scope.Done(0);
    // The dialog's one control; with more than one on the page it is not clear which is meant.
    const QString prefix = QString::fromLatin1(Mshtml::kAudienceSelectorPrefix);
    Mshtml::CHtmlPrivacySelector selector(content, 0, 1, prefix);
    // A kind of control is used only when exactly one of it is there. For example, two selectors
    // (index 1 found) skip the selectors and try the combo; two combos, or none of either, report
    // 0.
    if (selector.IsFound() && !Mshtml::CHtmlPrivacySelector(content, 1, 1, prefix).IsFound())
        return scope.Done(selector.Sync(self->Job(), &property));
    CFacebookPrivacyCombo combo(content, 0);
    if (combo.IsFound() && !CFacebookPrivacyCombo(content, 1).IsFound())
        return scope.Done(combo.Sync(self->Job(), &property));
    return scope.Done(0);
}

} // namespace Privacy
