#pragma once

// The older popover variant of Facebook's audience control, used where a section has no
// audience selector: a "uiPopover" toggle link whose "aria-owns" names the menu layer once it
// was opened. Same reading and writing as the selector (PrivacySelector.h).
//
//   CFacebookPrivacyCombo combo(section, 0);
//   return combo.Sync(action->Job(), &settings.m_EWhoCanFollowMe);

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/RunContext.h"

namespace Settings {
class CPermissionProp;
}

class CFacebookPopoverCombo : public Mshtml::CHtmlHelpers {
public:
    // The first a of each div under container whose className contains "uiPopover" (any
    // case) and that holds one; the toggle is the one at index.
    CFacebookPopoverCombo(const Mshtml::CDispatchDriver& container, int index);
    ~CFacebookPopoverCombo() override;

    bool IsFound() const { return bool(m_toggle); }
    const Mshtml::CDispatchDriver& Toggle() const { return m_toggle; }
    const Mshtml::CDispatchDriver& Document() const { return m_document; }

    // The toggle's "aria-expanded" is "true".
    bool IsExpanded() const;
    // The first ul of the element named by the toggle's "aria-owns"; empty before opening.
    Mshtml::CDispatchDriver Menu() const;
    // Opens the menu (when it was never opened) and waits until it holds a link.
    bool OpenMenu();
    // The menu's a elements, opening it first when needed.
    Mshtml::CElementList Items();
    // The audience of an element: its first non-empty span text, translated and parsed.
    static int ElementValue(const Mshtml::CDispatchDriver& element);

protected:
    Mshtml::CDispatchDriver m_toggle;
    Mshtml::CDispatchDriver m_document;
};

class CFacebookPrivacyCombo : public CFacebookPopoverCombo {
public:
    CFacebookPrivacyCombo(const Mshtml::CDispatchDriver& container, int index);

    // The toggle's own audience (the Custom dialog's for Custom); 8 when unknown.
    int ReadValue(const Engine::CRunContext& run);
    // 1 when some menu item has that value.
    virtual int HasValue(int value);
    // Clicks the item; 1 once the menu has closed and the toggle shows the value.
    int SelectValue(int value);
    int SetCustom(const Engine::CRunContext& run, Settings::CPermissionProp* property, int readMode);
    int Sync(const Engine::CRunContext& run, Settings::CPermissionProp* property);

protected:
    Mshtml::CDispatchDriver ItemOfValue(int value);
};
