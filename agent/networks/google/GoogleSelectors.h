#pragma once

// Google+'s two pop-up selectors: a button that opens a list of elements of role "option".
//
// Mshtml::CGooglePrivacySelector chooses who may do something (five options: Extended circles,
// Anyone, Your circles, Only you, Specific people, in that order); it is found through the link
// of its settings row, or given as its button:
//
//   Mshtml::CGooglePrivacySelector selector(document, QStringLiteral("tr"), QStringLiteral("p=who_can_comment"));
//   return selector.IsFound() && selector.Sync(action->Job(), document, &settings.m_EWhoCanCommentYourPosts);
//
// Mshtml::CGoogleHangoutSelector is a row of the hangout dialog (three options: hangout
// directly, send a request, ignore).
//
// Both follow the synchronisation rule (agent/engine/SyncRule.h) with the unattended rule: an
// unattended job (automatic-test mode off) only writes a value that fixes a violation. Their
// names are the ones the Google+ code has always used, though they hold Chromium DOM drivers.

#include "agent/engine/RunContext.h"
#include "agent/networks/google/GoogleHtmlHelpers.h"

namespace Settings {
class CGoogleHangoutProp;
class CGooglePermissionProp;
} // namespace Settings

namespace Mshtml {

// The privacy value (Settings::EGooglePermission) an option stands for, by its index in the
// pop-up list: 0 Extended Circles, 1 Anyone, 2 Your Circles, 3 Only You, 4 Specific People;
// GoogleUndefined (6) for any other index.
int GooglePrivacyValueOfOption(int option);
// The option that writes value: Anyone 1, Extended Circles 0, Your Circles 2, Only You 3; -1
// for a value that is never written (Specific People, undefined).
int GooglePrivacyOptionOfValue(int value);

class CGoogleSelectorBase : public Google::CGoogleHtmlHelpers {
public:
    CGoogleSelectorBase(const CDispatchDriver& element, int dx, int dy);
    ~CGoogleSelectorBase() override;

    bool IsFound() const { return bool(m_element); }
    const CDispatchDriver& Element() const { return m_element; }
    // Clicks the selector and waits for its pop-up list; empty when it did not open.
    virtual CDispatchDriver Open() = 0;

protected:
    // What every Sync starts with: real clicks go to run's browser window, then the selector's
    // list is opened. Its options, or false when the selector is missing or its list did not open.
    bool OpenForSync(const Engine::CRunContext& run, CElementList* options);
    // Real mouse clicks go to the job's browser window (ClickAt), set by Sync.
    long BrowserHtmlWindow() override { return m_browserWindow; }
    // The pop-up list's children whose "role" is exactly "option", in order.
    static CElementList Options(const CDispatchDriver& popup);
    // The index of the first option whose trimmed innerText equals the element's; -1 when none.
    int ShownOption(const CElementList& options) const;

    CDispatchDriver m_element;
    // Click offsets in pixels from the element's top left corner (0 for Google's controls).
    int m_dx = 0;
    int m_dy = 0;
    long m_browserWindow = 0;
};

class CGoogleHangoutSelector : public CGoogleSelectorBase {
public:
    // element: the row's selector button (class "d-k-l d-y-r-c b-qb"); empty: not found.
    explicit CGoogleHangoutSelector(const CDispatchDriver& element, int dx = 0, int dy = 0);
    ~CGoogleHangoutSelector() override;

    // Opens the list, reads or writes, closes the list. Non-zero when done. In review mode
    // the value read is both values of the property; -1 (no option matches) is not done.
    int Sync(const Engine::CRunContext& run, const CDispatchDriver& document, Settings::CGoogleHangoutProp* property);

    // The steps, public for the step that reads every row.
    CDispatchDriver Open() override;
    // The value shown (Settings::EGoogleHangout), -1 when no option matches; options are the
    // open list's (exactly 3, else -1).
    int Read(const CElementList& options) const;
    // Clicks the option of value and reads again; 1 when it shows value.
    int Select(const CElementList& options, int value);
    // Clicks the dialog (class "g-q m6b") so that the list closes.
    void Close(const CDispatchDriver& document);
};

class CGooglePrivacySelector : public CGoogleSelectorBase {
public:
    // element: the selector button; empty: not found.
    explicit CGooglePrivacySelector(const CDispatchDriver& element, int dx = 0, int dy = 0);
    // The button (class "d-k-l d-y-r-c g-h-f-ck b-qb") inside the nearest tag ancestor of the
    // link whose address contains linkText.
    CGooglePrivacySelector(const CDispatchDriver& document, const QString& tag, const QString& linkText);
    ~CGooglePrivacySelector() override;

    // Opens the list and reads or writes; the list is not closed. Non-zero when done; in review
    // mode an undefined value (6) is not done, and a policy of Specific People or undefined is
    // never written.
    int Sync(
        const Engine::CRunContext& run, const CDispatchDriver& document, Settings::CGooglePermissionProp* property);

    // The steps.
    CDispatchDriver Open() override;
    // The value shown (Settings::EGooglePermission); 6 when no option matches or the list does
    // not have exactly 5 options.
    int Read(const CElementList& options) const;
    // Waits idle, clicks the option of value, waits saved; 1 when the button then shows value.
    int Select(const CDispatchDriver& document, const CElementList& options, int value);
};

} // namespace Mshtml
