/*
 * Syncs the profile options of the settings page in a single step. First comes the community-posts
 * box, found by its id. Next is the "who can send messages" privacy selector, found by class
 * inside the section with class "iac". Last come six ARIA checkboxes in that same section, matched
 * to kBoxes by position. During an update, a confirmation dialog that opens after a box is
 * answered with "yes" before the next box is handled. Any part that does not finish returns 0, so
 * the step runs again. m_properties lists the eight properties in a different order from the order
 * in which they are synced.
 */
#include "agent/networks/google/GoogleProfile.h"

#include "agent/networks/google/GoogleSelectors.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/GoogleSettings.h"

#include <iterator>

namespace Google {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Settings::CBoolProp;
using Settings::CGoogleSettings;

// The profile section's ARIA boxes, in the page's order.
CBoolProp CGoogleSettings::*const kBoxes[] = {
    &CGoogleSettings::m_FShowProfileTabsPhotos,
    &CGoogleSettings::m_FShowProfileTabsVideos,
    &CGoogleSettings::m_FShowProfileTabsPlusOne,
    &CGoogleSettings::m_FShowProfileTabsReviews,
    &CGoogleSettings::m_FAllowSendMessageFromProfile,
    &CGoogleSettings::m_FShowInSearchResults,
};

// The open confirmation: the first element of role "dialog" that is not aria-hidden.
bool IsConfirmationOpen(const CDispatchDriver& document)
{
    // Every element with role "dialog" in the whole document is checked, and one whose aria-hidden
    // text, lower-cased, is anything other than "true" counts as open.
    CElementList dialogs;
    CGoogleWebAction::FindAllByRole(Mshtml::DocumentElement(document), QStringLiteral("dialog"), dialogs);
    for (const CDispatchDriver& dialog : dialogs) {
        if (CGoogleWebAction::GetAttributeText(dialog, QStringLiteral("aria-hidden"), false).toLower()
            != QStringLiteral("true"))
            return true;
    }
    return false;
}

// A box's change that the page asks to confirm: "yes" is clicked and the save awaited. False
// when the dialog has no "yes" or the save did not end before the step time-out.
bool ConfirmIfAsked(const CDispatchDriver& document)
{
    // With no open dialog there is nothing to confirm, so the caller carries on.
    if (!IsConfirmationOpen(document))
        return true;
    // "yes" is searched for by name across the whole document, not only inside the open dialog.
    const CDispatchDriver yes = CGoogleWebAction::FirstByName(document, QStringLiteral("yes"));
    if (!yes)
        return false;
    CGoogleWebAction::Click(yes);
    return CGoogleWebAction::WaitSaved(document, SavedText::NoEllipsis);
}

} // namespace

CGoogleProfile::CGoogleProfile(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties.push_back(&settings.m_FShowCommuntiesPosts);
    m_properties.push_back(&settings.m_FShowInSearchResults);
    m_properties.push_back(&settings.m_FAllowSendMessageFromProfile);
    m_properties.push_back(&settings.m_EWhoCanSendMessageFromProfile);
    m_properties.push_back(&settings.m_FShowProfileTabsPhotos);
    m_properties.push_back(&settings.m_FShowProfileTabsVideos);
    m_properties.push_back(&settings.m_FShowProfileTabsPlusOne);
    m_properties.push_back(&settings.m_FShowProfileTabsReviews);
}

int CGoogleProfile::Run()
{
    return StartOnGoogle(Base::Settings, QStringLiteral("/settings/plus"), { &CGoogleProfile::Step });
}

// The cast relies on this step being registered only by CGoogleProfile::Run.
int CGoogleProfile::Step(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CGoogleProfile*>(action);
    CGoogleSettings& settings = self->m_settings;
    const Engine::CRunContext& job = self->Job();

    if (!SyncSavedCheckBox(document,
            Mshtml::ElementById(document, QStringLiteral("profiles-profiles-settings-profilePostVisibility")),
            &settings.m_FShowCommuntiesPosts, true, job))
        return 0;

    const CDispatchDriver section = FindByClassInDocument(document, QStringLiteral("iac"));
    // The selector is built from the section's button, so a missing section or button leaves it
    // unfound and the step returns 0.
    Mshtml::CGooglePrivacySelector messages(FindByClass(section, QStringLiteral("d-k-l d-y-r-c g-h-f-ck b-qb")));
    if (!messages.IsFound() || !messages.Sync(job, document, &settings.m_EWhoCanSendMessageFromProfile))
        return 0;

    CElementList boxes;
    FindAllByRole(section, QStringLiteral("checkbox"), boxes);
    // Boxes are matched by index, so the page must list them in kBoxes order. With fewer than six
    // boxes the step waits, and any boxes beyond the sixth are ignored.
    if (boxes.size() < std::size(kBoxes))
        return 0;
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
        if (!SyncAriaCheckBox(document, boxes[i], &(settings.*kBoxes[i]), true, job))
            return 0;
        // This check runs after each box, so a dialog opened by one change is answered before the
        // next box is clicked. A review writes nothing, so no dialog is looked for.
        if (!job.IsReview() && !ConfirmIfAsked(document))
            return 0;
    }
    return 1;
}

} // namespace Google
