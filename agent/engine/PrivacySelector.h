#pragma once

// Facebook's audience selector: a toggle button that opens a menu of audiences (Public,
// Friends, Only Me, ...). The menu's items exist only once it has been opened; the toggle's
// "aria-label" usually names the chosen audience, so reading opens the menu only when that
// label is missing or unknown. Labels are in the user's interface language and go through
// the translation table (Settings::Translate) before they are parsed (Settings::LabelToValue).
//
// In a step:
//   Mshtml::CHtmlPrivacySelector selector(section, 0, 1, Mshtml::kAudienceSelectorPrefix);
//   return selector.Sync(action->Job(), &settings.m_EWhoCanSeeYourFuturePosts);

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/RunContext.h"

namespace Settings {
class CPermissionProp;
}

namespace Mshtml {

// The class prefix of Facebook's audience selectors (compared lower-cased).
inline constexpr char kAudienceSelectorPrefix[] = "uiselector inlineblock audienceselector";

// The value of an audience label as shown on a page: translated, then parsed (8 when unknown).
int AudienceLabelValue(const QString& label);

// Finding one selector and working its menu.
class CHtmlMenuInnerSelector : public CHtmlHelpers {
public:
    // The selector at index among the container's div elements whose lower-cased className
    // begins with classPrefix; with skipHidden, selectors inside a part of the page whose
    // className contains "hidden" (up to, not including, the container) are not counted.
    CHtmlMenuInnerSelector(const CDispatchDriver& container, int index, int skipHidden, const QString& classPrefix);
    ~CHtmlMenuInnerSelector() override;

    bool IsFound() const { return bool(m_root); }
    const CDispatchDriver& Root() const { return m_root; }

    // The toggle link: the first a of the root's "wrap" (or "uiToggle wrap") element once
    // that element is complete; empty otherwise.
    CDispatchDriver Toggle() const;
    // The marker the root carries while its menu is open: a div whose class contains
    // "opentoggler".
    CDispatchDriver OpenMarker() const;
    // The menu's a elements, loading the menu first when it has never been opened.
    CElementList MenuItems();
    // The index of the first item whose "aria-checked" is "true", or -1.
    int SelectedItem();

    // The label of a menu item ("data-label" of its li, else the itemLabel span's leading
    // text, else its innerText) and its audience value.
    static QString ItemLabel(const CDispatchDriver& item);
    static int ItemValue(const CDispatchDriver& item);

protected:
    // Opens the menu once so that its items exist, and closes it again. False when the step
    // timer expired first.
    bool LoadMenu();
    // Opens the menu and clicks item until the menu has closed, then lets 100 ms pass.
    bool SelectItem(const CDispatchDriver& item);

    CDispatchDriver m_root;
};

class CHtmlPrivacySelector : public CHtmlMenuInnerSelector {
public:
    using CHtmlMenuInnerSelector::CHtmlMenuInnerSelector;

    // The audience shown (8 when none): the toggle's "aria-label" when it names a known
    // audience; else the checked menu item's, reading the Custom dialog for Custom.
    int ReadValue(const Engine::CRunContext& run);
    // 1 when some menu item has that value.
    int HasValue(int value);
    // Chooses the first item of that value; 1 when done.
    int SelectValue(int value);
    // Chooses Custom and applies the Custom dialog (reads it into property when readMode is
    // set, else writes the property's policy value). 1 when done.
    int SetCustom(const Engine::CRunContext& run, Settings::CPermissionProp* property, int readMode);
    // The synchronisation rule (SyncRule.h) with this control's reader and writer.
    int Sync(const Engine::CRunContext& run, Settings::CPermissionProp* property);
};

} // namespace Mshtml
