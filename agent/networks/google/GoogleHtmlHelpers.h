#pragma once

// The page operations every Google+ settings action and control shares. The Google+ pages save
// each toggle at once and then show a status text in the element of class "gd" ("Saving..."
// while the save runs, the saved text after); so a writer clicks one control at a time and
// waits for that status before the next.
//
// The class holds no data: it is a mix-in of CGoogleWebAction (so steps call these directly)
// and the base of the two Google pop-up selectors. The job (review or update, the unattended
// rule, the write count) comes in as the action's Job():
//
//   const CDispatchDriver box = Mshtml::ElementById(document, QStringLiteral("pbe"));
//   return action->SyncSavedCheckBox(document, box, &settings.m_FShareEndorsements, false, action->Job());
//
// Waits pump messages and give up when the engine's step timer expires (HtmlHelpers.h,
// WaitFor); a step that gets 0 is called again at the next tick.

#include "agent/engine/HtmlHelpers.h"

namespace Engine {
class CRunContext;
}

namespace Settings {
class CBoolProp;
}

namespace Google {

// When the save status counts as saved.
enum class SavedText {
    // The status text does not contain "..." (plain check boxes).
    NoEllipsis,
    // The status text is not empty (ARIA check boxes and the privacy selector).
    NonEmpty,
};

class CGoogleHtmlHelpers : public Mshtml::CHtmlHelpers {
public:
    // The save status: the document's first element of class "gd"; empty when none.
    static Mshtml::CDispatchDriver GetStatus(const Mshtml::CDispatchDriver& document);

    // Wait idle: while the status element exists and its innerText contains "...", click it,
    // pump and look again. False when the step timer expired first.
    static bool WaitIdle(const Mshtml::CDispatchDriver& document);
    // Wait saved: until the status element exists and its innerText is saved by rule (a missing
    // status element is not saved yet), pumping between tries. False on the step time-out.
    static bool WaitSaved(const Mshtml::CDispatchDriver& document, SavedText rule);

    // A plain check box (an input whose "checked" holds the setting). 1 when done, 0 to try
    // again at the next tick:
    //  1. 0 when box is empty or not complete (readyStateValue other than 4);
    //  2. review: the property's policy and site value become "checked"; go to 5;
    //  3. update: the site value becomes "checked"; an unattended job (automatic-test mode off)
    //     never turns an option on: an unchecked box returns 1;
    //  4. when "checked" differs from the policy value: wait idle, click, and with waitSaved
    //     wait saved (SavedText::NoEllipsis);
    //  5. "checked" read again equals the policy value: 1; otherwise 1 for a disabled box (nothing
    //     more can be done), else 0.
    // job is the action's Job().
    static int SyncSavedCheckBox(const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& box,
        Settings::CBoolProp* property, bool waitSaved, const Engine::CRunContext& job);
    // An ARIA check box (an element of role "checkbox" whose "aria-checked", lower-cased, is
    // "true" when checked): as SyncSavedCheckBox, but waiting saved ends on a non-empty status
    // (SavedText::NonEmpty), and a state that still differs in step 5 returns 0 also for a
    // disabled box.
    static int SyncAriaCheckBox(const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& box,
        Settings::CBoolProp* property, bool waitSaved, const Engine::CRunContext& job);

    // Among the document's input elements, the first of type "checkbox" whose "data-dest" and
    // "data-bid" attributes are both strings equal to dest and bid without regard to case.
    static Mshtml::CDispatchDriver FindDataCheckBox(
        const Mshtml::CDispatchDriver& document, const QString& dest, const QString& bid);

    // Among the elements of role "dialog", the parent of the first whose parent has no style
    // or a style whose display is not "none" (any case); empty when none.
    static Mshtml::CDispatchDriver GetOpenRoleDialog(const Mshtml::CDispatchDriver& document);

    // The state of an ARIA check box: "aria-checked", lower-cased, is "true".
    static bool GetAriaChecked(const Mshtml::CDispatchDriver& box);
};

} // namespace Google
