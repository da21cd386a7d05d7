/*
 * Works one audience selector. The constructor finds its root with a page script, and everything
 * else starts from that root and reads the live page each time. Toggle finds the toggle link.
 * LoadMenu opens and closes the menu once so that its items exist, and MenuItems and SelectedItem
 * call it lazily when no "uiMenuInner" is there yet. ItemLabel and ItemValue read an item's
 * audience with one page call each. SelectItem opens the menu and clicks until it closes.
 * CHtmlPrivacySelector builds reading, checking, choosing and the Custom dialog from these,
 * preferring the toggle's "aria-label" so that the menu is opened only when needed.
 */
#include "agent/engine/PrivacySelector.h"

#include "agent/engine/AudienceSync.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/CustomPrivacyPopup.h"
#include "agent/engine/PageScript.h"

#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/Translation.h"

namespace Mshtml {

namespace {

// The selector at index among the container's div elements whose lower-cased className
// begins with prefix, skipping (with skip) those inside a part whose className contains
// "hidden", from the element itself up to but not including the container.
const char kFindSelector[] = LUMIVEIL_PAGE_SCRIPT("c,prefix,skip,index",
    "var d=c.getElementsByTagName('div'),n=0;"
    "for(var i=0;i<d.length;i++){var e=d[i];if(L(CLS(e)).indexOf(prefix)!==0)continue;"
    "if(skip){var hid=false;for(var "
    "a=e;a&&a!==c;a=a.parentElement){if(L(CLS(a)).indexOf('hidden')>=0){hid=true;break;}}"
    "if(hid)continue;}"
    "if(n===index)return e;n++;}"
    "return null;");

// The label of a menu item: "data-label" of its nearest li ancestor, else the text just inside
// the start of its first span whose class contains "itemLabel", else its innerText.
const char kItemLabel[] = LUMIVEIL_PAGE_SCRIPT("a",
    "var li=a.parentElement;while(li&&L(li.tagName)!=='li')li=li.parentElement;"
    "if(li){var dl=li.getAttribute('data-label');if(dl)return dl;}"
    "var s=a.getElementsByTagName('span');"
    "for(var i=0;i<s.length;i++){if(CLS(s[i]).indexOf('itemLabel')>=0){var f=s[i].firstChild;"
    "var t=(f&&f.nodeType===3)?f.nodeValue:'';if(t)return t;break;}}"
    "return a.innerText||'';");

// The index of the first item whose "aria-checked" is "true" in any case, or -1.
const char kCheckedIndex[] = LUMIVEIL_PAGE_SCRIPT("m",
    "var a=m.getElementsByTagName('a');"
    "for(var i=0;i<a.length;i++){if(L(a[i].getAttribute('aria-checked'))==='true')return i;}"
    "return -1;");

} // namespace

int AudienceLabelValue(const QString& label)
{
    // Translation comes before parsing, so a label in any interface language parses to the same
    // value; an unknown label gives FacebookUndefined.
    return Settings::LabelToValue(Settings::Translate(label));
}

CHtmlMenuInnerSelector::CHtmlMenuInnerSelector(
    const CDispatchDriver& container, int index, int skipHidden, const QString& classPrefix)
{
    CVariant found;
    // The prefix is lower-cased here because the script compares it with lower-cased class names.
    // For example, "UISelector ..." would otherwise never match. When the call fails, m_root stays
    // empty.
    if (RunInPage(container, kFindSelector, { classPrefix.toLower(), skipHidden != 0, index }, &found))
        m_root = found.toDispatch();
}

CHtmlMenuInnerSelector::~CHtmlMenuInnerSelector() = default;

CDispatchDriver CHtmlMenuInnerSelector::Toggle() const
{
    // "wrap" is looked for first, and "uiToggle wrap" only when that finds nothing.
    CDispatchDriver wrap = FindByClass(m_root, QStringLiteral("wrap"));
    if (!wrap)
        wrap = FindByClass(m_root, QStringLiteral("uiToggle wrap"));
    // An incomplete wrap gives no toggle, so callers treat the selector as not ready yet.
    if (!IsElementComplete(wrap))
        return {};
    return FirstByTag(wrap, QStringLiteral("a"));
}

CDispatchDriver CHtmlMenuInnerSelector::OpenMarker() const
{
    return FindByTagAndClassPart(m_root, QStringLiteral("div"), QStringLiteral("opentoggler"));
}

bool CHtmlMenuInnerSelector::LoadMenu()
{
    const CDispatchDriver toggle = Toggle();
    if (!toggle)
        return false;
    // Each step waits for the one before it: the open marker, then a complete menu holding a link.
    // Any expired wait returns false and may leave the menu open.
    Click(toggle);
    if (!WaitFor([&] { return IsElementComplete(OpenMarker()); }))
        return false;
    if (!WaitFor([&] {
            const CDispatchDriver menu = FindByClass(m_root, QStringLiteral("uiMenuInner"));
            return IsElementComplete(menu) && bool(FirstByTag(menu, QStringLiteral("a")));
        }))
        return false;
    // The second click closes the menu again; the menu itself is then found by MenuItems and
    // SelectedItem.
    Click(toggle);
    return WaitFor([&] { return !OpenMarker(); });
}

CElementList CHtmlMenuInnerSelector::MenuItems()
{
    CDispatchDriver menu = FindByClass(m_root, QStringLiteral("uiMenuInner"));
    // Without a root, nothing is clicked and the list stays empty.
    if (!menu && m_root) {
        LoadMenu();
        menu = FindByClass(m_root, QStringLiteral("uiMenuInner"));
    }
    CElementList items;
    // An incomplete menu gives an empty list rather than a partial one.
    if (IsElementComplete(menu))
        FindAllByTagAndClassPrefix(menu, QStringLiteral("a"), QString(), items);
    return items;
}

int CHtmlMenuInnerSelector::SelectedItem()
{
    // Without a toggle, -1 is returned before anything is clicked.
    if (!Toggle())
        return -1;
    CDispatchDriver menu = FindByClass(m_root, QStringLiteral("uiMenuInner"));
    if (!menu) {
        LoadMenu();
        menu = FindByClass(m_root, QStringLiteral("uiMenuInner"));
    }
    if (!IsElementComplete(menu))
        return -1;
    CVariant index;
    if (!RunInPage(menu, kCheckedIndex, {}, &index))
        return -1;
    bool ok = false;
    // A result that is not an integer, such as null, also gives -1.
    const int value = index.toInt(&ok);
    return ok ? value : -1;
}

QString CHtmlMenuInnerSelector::ItemLabel(const CDispatchDriver& item)
{
    CVariant label;
    if (!RunInPage(item, kItemLabel, {}, &label))
        return {};
    return label.toString();
}

int CHtmlMenuInnerSelector::ItemValue(const CDispatchDriver& item)
{
    return AudienceLabelValue(ItemLabel(item));
}

bool CHtmlMenuInnerSelector::SelectItem(const CDispatchDriver& item)
{
    const CDispatchDriver toggle = Toggle();
    if (!toggle || !item)
        return false;
    // The menu is opened first, so that the item is clickable.
    Click(toggle);
    if (!WaitFor([&] { return IsElementComplete(OpenMarker()); }))
        return false;
    // The menu closes once the choice has been taken; until then the click is repeated.
    if (!WaitFor([&] {
            // Each poll either sees the menu closed (done) or clicks the item again and reports
            // "not yet". The item is therefore clicked repeatedly until the page takes the choice
            // or WaitFor gives up.
            if (!OpenMarker())
                return true;
            Click(item);
            return false;
        }))
        return false;
    // A short settle after the close lets the page apply the choice before the caller reads it.
    return Settle(100);
}

int CHtmlPrivacySelector::ReadValue(const Engine::CRunContext& run)
{
    const CDispatchDriver toggle = Toggle();
    const QString ariaLabel = GetAttributeText(toggle, QStringLiteral("aria-label"), true);
    // An empty label, or one that parses to FacebookUndefined, falls through to the checked menu
    // item.
    if (!ariaLabel.isEmpty()) {
        const int value = AudienceLabelValue(ariaLabel);
        if (value != Settings::FacebookUndefined)
            return value;
    }
    const int selected = SelectedItem();
    // Items are fetched only when an item is checked. A checked index at or past the list's end
    // gives FacebookUndefined.
    const CElementList items = selected >= 0 ? MenuItems() : CElementList();
    const int value
        = selected >= 0 && selected < int(items.size()) ? ItemValue(items[selected]) : int(Settings::FacebookUndefined);
    if (value != Settings::FacebookCustom)
        return value;
    // A Custom audience is only described inside its dialog.
    Settings::CPermissionProp scratch;
    // Reading Custom chooses Custom and opens its dialog in read mode (1); the scratch property's
    // m_site is the result.
    SetCustom(run, &scratch, 1);
    return scratch.m_site;
}

int CHtmlPrivacySelector::HasValue(int value)
{
    for (const CDispatchDriver& item : MenuItems()) {
        if (ItemValue(item) == value)
            return 1;
    }
    return 0;
}

int CHtmlPrivacySelector::SelectValue(int value)
{
    // Without a toggle, 0 is returned before the menu is loaded.
    if (!Toggle())
        return 0;
    // Menu order decides: only the first item with the value is selected.
    for (const CDispatchDriver& item : MenuItems()) {
        if (ItemValue(item) == value)
            return SelectItem(item) ? 1 : 0;
    }
    return 0;
}

int CHtmlPrivacySelector::SetCustom(const Engine::CRunContext& run, Settings::CPermissionProp* property, int readMode)
{
    // Custom must be chosen successfully before its dialog, looked for in the root's
    // ownerDocument, is applied.
    if (!property || !SelectValue(Settings::FacebookCustom))
        return 0;
    return CHtmlCustomPrivacyPopup::ApplyWhenOpen(
        run, m_root.GetObject(QStringLiteral("ownerDocument")), property, readMode);
}

int CHtmlPrivacySelector::Sync(const Engine::CRunContext& run, Settings::CPermissionProp* property)
{
    // The shared rule in SyncAudience gets this selector as its reader and writer.
    return SyncAudience(run, *this, property);
}

} // namespace Mshtml
