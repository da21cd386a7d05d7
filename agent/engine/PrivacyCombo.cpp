/*
 * Works the popover audience control. The constructor finds the toggle link with a page script and
 * keeps it with its document. Menu follows the toggle's "aria-owns" to the menu layer, OpenMenu
 * clicks and waits for that layer to fill, Items lists its links, and ElementValue turns an
 * element's first span text into an audience value. The privacy subclass builds reading, checking,
 * selecting and the Custom dialog on these, and hands the synchronisation rule to SyncAudience.
 * When the toggle was not found, every query works on empty drivers.
 */
#include "agent/engine/PrivacyCombo.h"

#include "agent/engine/AudienceSync.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/CustomPrivacyPopup.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/PrivacySelector.h"

using namespace Mshtml;

namespace {

// The first a of every div whose className contains "uiPopover" (any case) and holds one.
const char kPopoverToggles[] = LUMIVEIL_PAGE_SCRIPT("c",
    "var d=c.getElementsByTagName('div'),r=[];"
    "for(var i=0;i<d.length;i++){if(L(CLS(d[i])).indexOf('uipopover')<0)continue;"
    "var a=d[i].getElementsByTagName('a');if(a.length)r.push(a[0]);}"
    "return r;");

// The first non-empty innerText among the element's span descendants.
const char kFirstSpanText[] = LUMIVEIL_PAGE_SCRIPT("e",
    "var s=e.getElementsByTagName('span');"
    "for(var i=0;i<s.length;i++){var t=s[i].innerText;if(t)return t;}"
    "return '';");

} // namespace

CFacebookPopoverCombo::CFacebookPopoverCombo(const CDispatchDriver& container, int index)
{
    CVariant found;
    // When the script fails, m_toggle stays empty and IsFound is false.
    if (!RunInPage(container, kPopoverToggles, {}, &found))
        return;
    const CElementList toggles = ToElementList(found);
    // An index outside the found toggles leaves the control unfound. For example, with two
    // toggles, index 2 or -1 finds nothing.
    if (index >= 0 && index < int(toggles.size())) {
        m_toggle = toggles[index];
        // The document is kept for looking up the "aria-owns" id in Menu.
        m_document = m_toggle.GetObject(QStringLiteral("document"));
    }
}

CFacebookPopoverCombo::~CFacebookPopoverCombo() = default;

bool CFacebookPopoverCombo::IsExpanded() const
{
    return GetAttributeText(m_toggle, QStringLiteral("aria-expanded"), false) == QLatin1String("true");
}

CDispatchDriver CFacebookPopoverCombo::Menu() const
{
    const QString owns = GetAttributeText(m_toggle, QStringLiteral("aria-owns"), false);
    // No "aria-owns" means the menu layer has not been created yet, so there is nothing to look
    // up.
    if (owns.isEmpty())
        return {};
    return FirstByTag(ElementById(m_document, owns), QStringLiteral("ul"));
}

bool CFacebookPopoverCombo::OpenMenu()
{
    if (!m_toggle)
        return false;
    // Only a toggle without "aria-owns" needs a click. Once the attribute is set, the layer exists
    // and the wait below is enough. An already expanded toggle is not clicked, so the menu is not
    // closed.
    if (GetAttributeText(m_toggle, QStringLiteral("aria-owns"), false).isEmpty()) {
        if (!IsExpanded())
            Click(m_toggle);
        if (!WaitFor([&] { return !GetAttributeText(m_toggle, QStringLiteral("aria-owns"), false).isEmpty(); }))
            return false;
    }
    // Succeeds once the menu is complete and holds at least one link; false when WaitFor gives up
    // first.
    return WaitFor([&] {
        const CDispatchDriver menu = Menu();
        return IsElementComplete(menu) && bool(FirstByTag(menu, QStringLiteral("a")));
    });
}

CElementList CFacebookPopoverCombo::Items()
{
    CDispatchDriver menu = Menu();
    if (!menu) {
        // A failed open is not reported here; the items are read from whatever Menu returns
        // afterwards.
        OpenMenu();
        menu = Menu();
    }
    CElementList items;
    FindAllByTagAndClassPrefix(menu, QStringLiteral("a"), QString(), items);
    return items;
}

int CFacebookPopoverCombo::ElementValue(const CDispatchDriver& element)
{
    CVariant text;
    // A failed call or a toggle with no span text gives FacebookUndefined. Otherwise the text is
    // translated and parsed.
    if (!RunInPage(element, kFirstSpanText, {}, &text) || text.toString().isEmpty())
        return Settings::FacebookUndefined;
    return AudienceLabelValue(text.toString());
}

CFacebookPrivacyCombo::CFacebookPrivacyCombo(const CDispatchDriver& container, int index)
    : CFacebookPopoverCombo(container, index)
{
}

int CFacebookPrivacyCombo::ReadValue(const Engine::CRunContext& run)
{
    const int value = ElementValue(m_toggle);
    // A Custom toggle only says "Custom". The real audience is read by choosing Custom and reading
    // the dialog (readMode 1) into a scratch property, whose m_site is returned.
    if (value != Settings::FacebookCustom)
        return value;
    Settings::CPermissionProp scratch;
    SetCustom(run, &scratch, 1);
    return scratch.m_site;
}

CDispatchDriver CFacebookPrivacyCombo::ItemOfValue(int value)
{
    for (const CDispatchDriver& item : Items()) {
        // Menu order decides: the first item with the value wins.
        if (ElementValue(item) == value)
            return item;
    }
    return {};
}

int CFacebookPrivacyCombo::HasValue(int value)
{
    return ItemOfValue(value) ? 1 : 0;
}

int CFacebookPrivacyCombo::SelectValue(int value)
{
    const CDispatchDriver item = ItemOfValue(value);
    if (!item)
        return 0;
    Click(item);
    // Fails when the page does not settle within the 1000 ms. The final wait confirms the choice:
    // the menu must be closed and the toggle must show the value.
    if (!Settle(1000))
        return 0;
    return WaitFor([&] { return !IsExpanded() && ElementValue(m_toggle) == value; }) ? 1 : 0;
}

int CFacebookPrivacyCombo::SetCustom(const Engine::CRunContext& run, Settings::CPermissionProp* property, int readMode)
{
    if (!property)
        return 0;
    // Without a Custom item in the menu, nothing is clicked and 0 is returned.
    const CDispatchDriver item = ItemOfValue(Settings::FacebookCustom);
    if (!item)
        return 0;
    Click(item);
    // The dialog is looked for in the toggle's ownerDocument, and its result becomes this method's
    // result.
    return CHtmlCustomPrivacyPopup::ApplyWhenOpen(
        run, m_toggle.GetObject(QStringLiteral("ownerDocument")), property, readMode);
}

int CFacebookPrivacyCombo::Sync(const Engine::CRunContext& run, Settings::CPermissionProp* property)
{
    // The shared rule in SyncAudience gets this control as its reader and writer.
    return SyncAudience(run, *this, property);
}
