#pragma once

// Facebook's Custom privacy dialog, opened by the Custom entry of an audience control: the
// form "_s" with either a "friends_value" drop-down list or two token boxes, "visible to" and
// "hidden from". Reading tells the audience it amounts to; writing sets it and saves.

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/RunContext.h"

namespace Settings {
class CPermissionProp;
}

namespace Mshtml {

class CHtmlCustomPrivacyPopup : public CHtmlHelpers {
public:
    // Looks for the dialog in document; not found while it is not (yet) open. run gives the
    // browser window for the one real mouse click the dialog needs (none: that write fails).
    explicit CHtmlCustomPrivacyPopup(const CDispatchDriver& document, const Engine::CRunContext* run = nullptr);
    ~CHtmlCustomPrivacyPopup() override;

    bool IsFound() const { return bool(m_form); }

    // readMode: the property's site and policy value become the dialog's audience; the
    // dialog is closed with cancel. Otherwise the property's policy value is written and the
    // dialog saved. 1 when done, 0 to try again.
    int Apply(Settings::CPermissionProp* property, int readMode);
    // The Custom entry has just been clicked: waits for the dialog to open in document (ten
    // seconds at most, never past the step's time) and applies property to it. 0 when it did
    // not open.
    static int ApplyWhenOpen(const Engine::CRunContext& run, const CDispatchDriver& document,
        Settings::CPermissionProp* property, int readMode);

    // The audience the dialog amounts to (5 Specific People when anybody is hidden or people
    // are named; 8 when nothing tells).
    int ReadAudience();
    // Sets the audience; only what the dialog can express (see the .cpp). 1 when done.
    int WriteAudience(int value);
    // Saves (submit) or cancels the dialog and waits until it is gone. 1 when done.
    int Close(bool submit);
    // Clicks every token's remove button in box. 1 when the box exists and is emptied.
    static int RemoveTokens(const CDispatchDriver& box);

protected:
    // The run's browser window, for the real click on the image.
    long BrowserHtmlWindow() override;

private:
    const Engine::CRunContext* m_run = nullptr;
    CDispatchDriver m_document;
    CDispatchDriver m_form;
    CDispatchDriver m_friendsValue;
    CDispatchDriver m_visibleTo;
    CDispatchDriver m_hiddenFrom;
};

} // namespace Mshtml
