/*
 * Runs a LinkedIn settings form from its description. FormStep syncs each registered control
 * closure in order and presses the save control when required, then appends WaitStep, which waits
 * until the marker element has gone.
 */
#include "agent/networks/linkedin/LinkedInFormAction.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/RunContext.h"

namespace LinkedIn {

using Mshtml::CDispatchDriver;

int CLinkedInFormAction::Run()
{
    return StartOnLinkedIn(m_page, { &CLinkedInFormAction::FormStep });
}

void CLinkedInFormAction::AddCheckBox(const QString& id, Settings::CBoolProp* property)
{
    m_properties.push_back(property);
    // The closure captures this, so it may only run while this action lives; Job() is read at each
    // call.
    m_controls.push_back([this, id, property](const CDispatchDriver& document, int* changed) {
        Mshtml::CHtmlNetworkCheckBox box(document, id);
        if (!box.IsFound())
            return 0;
        return box.Sync(Job(), property, changed);
    });
}

void CLinkedInFormAction::AddPermissionList(const QString& id, Settings::CNetworkPermissionProp* property)
{
    m_properties.push_back(property);
    m_controls.push_back([this, id, property](const CDispatchDriver& document, int* changed) {
        *changed = 0; // the list does not say whether it wrote; its page is saved on every update
        Mshtml::CHtmlNetworkPermission list(document, id);
        if (!list.IsFound())
            return 0;
        return list.Sync(Job(), property);
    });
}

void CLinkedInFormAction::SaveById(const QString& id, Save when)
{
    m_saveId = id;
    // With a save id, the save button itself is the element whose disappearance ends the wait.
    m_goneId = id;
    m_when = when;
}

void CLinkedInFormAction::SaveByClass(const QString& cls, const QString& goneId)
{
    m_saveClass = cls;
    m_goneId = goneId;
    // A save button found by class is pressed only when a control clicked.
    m_when = Save::WhenChanged;
}

int CLinkedInFormAction::FormStep(CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CLinkedInFormAction&>(*action);
    if (!document)
        return 0;
    bool changed = false;
    for (const Control& control : self.m_controls) {
        int clicked = 0;
        // The first control returning 0 ends the step, and the retry syncs every control again
        // from the first.
        if (!control(document, &clicked))
            return 0;
        changed = changed || clicked != 0;
    }
    return self.Saved(document, changed);
}

int CLinkedInFormAction::Saved(const CDispatchDriver& document, bool changed)
{
    // EveryUpdate saves whenever the job is not a review; WhenChanged saves exactly when some
    // control reported a click.
    const bool save = m_when == Save::EveryUpdate ? !Job().IsReview() : changed;
    if (!save)
        return 1;
    // An empty m_saveClass selects the lookup by id.
    const CDispatchDriver button = m_saveClass.isEmpty() ? Mshtml::ElementById(document, m_saveId)
                                                         : FindByClassInDocument(document, m_saveClass);
    if (!button)
        return 0;
    Click(button);
    // WaitStep is appended to m_steps so it follows this step.
    m_steps.push_back(&CLinkedInFormAction::WaitStep);
    return 1;
}

bool CLinkedInFormAction::PageGone(const CDispatchDriver& document)
{
    return !Mshtml::ElementById(document, m_goneId);
}

int CLinkedInFormAction::WaitStep(CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CLinkedInFormAction&>(*action);
    // 0 while the document is empty or the marker element is still present.
    return document && self.PageGone(document) ? 1 : 0;
}

} // namespace LinkedIn
