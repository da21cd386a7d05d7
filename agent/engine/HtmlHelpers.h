#pragma once

// The DOM search library every step uses: find elements by tag, class, attribute, link target
// or ancestry, read them and act on them. The networks' pages carry few stable ids, so most
// searches combine a tag name with a class name or a fragment of one.
//
// Rules shared by all searches:
// - class text is the element's className lower-cased and trimmed at both ends; "equals cls"
//   compares it with cls without regard to case (whole text: "a b" does not match "a b c");
//   the Part/Prefix searches test for a fragment or a beginning instead;
// - every operation accepts an empty driver and then returns empty, 0 or false at once;
// - everything is read from the live document at the moment of the call, nothing is cached.
//   Searches run inside the page in one round trip (PageScript.h).
//
// The class holds no data; it is a base of CWebAction so that steps call these directly.

#include "agent/engine/DispatchDriver.h"

#include <functional>

namespace Mshtml {

class CHtmlHelpers {
public:
    virtual ~CHtmlHelpers() = default;

    // --- Single-element searches: the first match, or empty. ---

    // collection.item(index, index).
    static CDispatchDriver ItemAt(const CDispatchDriver& collection, int index);
    static CDispatchDriver FirstByTag(const CDispatchDriver& element, const QString& tag);
    static CDispatchDriver FirstByName(const CDispatchDriver& document, const QString& name);
    // Among element.getElementsByTagName(tag): class text equals cls.
    static CDispatchDriver FindByTagAndClass(const CDispatchDriver& element, const QString& tag, const QString& cls);
    static CDispatchDriver FindByTagAndClassInDocument(
        const CDispatchDriver& document, const QString& tag, const QString& cls);
    // Depth first through children, each child before its descendants: the first matching
    // descendant in document order.
    static CDispatchDriver FindByClass(const CDispatchDriver& element, const QString& cls);
    static CDispatchDriver FindByClassInDocument(const CDispatchDriver& document, const QString& cls);
    // Children from the last, descendants before the child: the last match in document order.
    static CDispatchDriver FindByClassReverse(const CDispatchDriver& element, const QString& cls);
    static CDispatchDriver FindByClassReverseInDocument(const CDispatchDriver& document, const QString& cls);
    // Lower-cased className contains lower-cased part.
    static CDispatchDriver FindByTagAndClassPart(
        const CDispatchDriver& element, const QString& tag, const QString& part);
    // The "name" attribute (no fall-back), lower-cased, contains lower-cased part.
    static CDispatchDriver FindByTagAndNamePart(
        const CDispatchDriver& element, const QString& tag, const QString& part);
    static CDispatchDriver FindByTagAndAttributePart(const CDispatchDriver& element, const QString& tag,
        const QString& attribute, const QString& part, bool fallback);
    // Over element.all: the "name" (or "role") attribute, lower-cased, equals the given text
    // exactly (callers pass lower case).
    static CDispatchDriver FindByNameAttribute(const CDispatchDriver& element, const QString& name);
    static CDispatchDriver FindByRole(const CDispatchDriver& element, const QString& role);
    // Walk parentElement upward from the element's parent.
    static CDispatchDriver FindAncestorByTag(const CDispatchDriver& element, const QString& tag);
    static CDispatchDriver FindAncestorByClass(const CDispatchDriver& element, const QString& cls);
    static CDispatchDriver FindAncestorByClassPart(const CDispatchDriver& element, const QString& part);
    // First "a" whose href (lower-cased, trimmed) contains part; else the first whose
    // "ajaxify" contains it or whose "data-meta" holds "ajaxify": and contains it.
    static CDispatchDriver FindLinkByUrl(const CDispatchDriver& element, const QString& part);
    // First input of type submit (any case), else first button of type "submit".
    static CDispatchDriver FindSubmitButton(const CDispatchDriver& form);
    // The parent of the first "generic_dialog_popup" whose parent is not hidden by its style.
    static CDispatchDriver GetOpenDialog(const CDispatchDriver& document);
    static bool IsNoDialogOpen(const CDispatchDriver& document);
    static CDispatchDriver FindInOpenDialog(const CDispatchDriver& document, const QString& name);

    // --- List searches: append the matches to list in document order. ---

    static void FindAllLinksByUrl(const CDispatchDriver& element, const QString& part, CElementList& list);
    static void FindAllByTagAndClassPrefix(
        const CDispatchDriver& element, const QString& tag, const QString& prefix, CElementList& list);
    static void FindAllByTagAndClassPart(
        const CDispatchDriver& element, const QString& tag, const QString& part, CElementList& list);
    static void FindAllByTagAndAttributePart(const CDispatchDriver& element, const QString& tag,
        const QString& attribute, const QString& part, bool fallback, CElementList& list);
    // Every descendant whose class text equals cls, matches' descendants included.
    static void FindAllByClass(const CDispatchDriver& element, const QString& cls, CElementList& list);
    static void FindAllByRole(const CDispatchDriver& element, const QString& role, CElementList& list);

    // --- Reading and acting. ---

    // getAttribute(name, 0) when it is text. When that is empty and fallback is set, the value
    // is taken from the lower-cased outerHTML after the first name="… (so it is lower-case),
    // for attributes the browser does not hand out through getAttribute.
    static QString GetAttributeText(const CDispatchDriver& element, const QString& name, bool fallback);
    static QString GetOuterHtml(const CDispatchDriver& element);
    static QString GetClassName(const CDispatchDriver& element);
    static QString GetTagName(const CDispatchDriver& element);
    static QString GetInnerText(const CDispatchDriver& element);
    static CDispatchDriver GetParent(const CDispatchDriver& element);
    static QString GetValue(const CDispatchDriver& element);
    static bool SetValue(const CDispatchDriver& element, const QString& text);
    static bool Click(const CDispatchDriver& element);
    static bool IsDisabled(const CDispatchDriver& element);
    static bool IsDisabledState(const CDispatchDriver& element);
    static bool GetChecked(const CDispatchDriver& element);
    static bool PutChecked(const CDispatchDriver& element, bool checked);
    static bool PutSelectedIndex(const CDispatchDriver& element, int index);
    static bool SubmitForm(const CDispatchDriver& form);
    // 0 while the element is not complete (readyStateValue != 4); else *checked and 1.
    static int GetCheckState(const CDispatchDriver& element, bool* checked);
    // Clicks the box when its state differs from wanted. 1 when it then matches, or when it
    // still differs but the box is disabled (nothing more can be done); else 0.
    static int SetCheckState(const CDispatchDriver& element, bool wanted);
    // A real mouse click (button down, button up) at the element's top left corner + (dx, dy)
    // + 1 in the browser's HTML window, for controls that ignore scripted clicks.
    // False when there is no browser window to click in or the element has no place on the page.
    bool ClickAt(const CDispatchDriver& element, int dx, int dy, bool scrollFirst);
    // A real character key press (the character code a window's character message carries) in
    // the browser's HTML window: the page's focused element gets it as typed. node is any
    // object of the page (its document). False when there is no browser window to type in or
    // the page did not take it.
    bool SendCharacter(const CDispatchDriver& node, char32_t code);
    // Dispatches every message waiting in the calling thread's queue, without waiting.
    static void PumpMessages();

    // The waiting pattern of steps: test condition; while it fails, pump messages and test
    // again, giving up when the engine's step timer has expired. True when it held.
    static bool WaitFor(const std::function<bool()>& condition);

protected:
    // The browser's HTML window (where ClickAt's button goes down and up); 0 when none.
    virtual long BrowserHtmlWindow() { return 0; }
};

} // namespace Mshtml
