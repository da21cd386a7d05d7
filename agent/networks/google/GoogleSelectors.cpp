/*
 * Drives two kinds of dropdown selectors on the Google+ pages: a privacy selector with five
 * options and a hangout selector with three. The shared base opens the popup, collects its direct
 * children that have role "option" by running a page script, and finds the current choice by
 * matching the button's trimmed text against each option's text. Each Sync wires Read and Select
 * into CSyncSteps and leaves the comparing, writing and violation decisions to SyncProperty.
 * Privacy options map to values through a fixed table, while a hangout value is simply the
 * option's index. The hangout popup is closed after its sync, whereas the privacy popup is not.
 */
#include "agent/networks/google/GoogleSelectors.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/SyncRule.h"
#include "agent/engine/TickTimer.h"

#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"

#include <array>

namespace Mshtml {

namespace {

const QString kPrivacyButtonClass = QStringLiteral("d-k-l d-y-r-c g-h-f-ck b-qb");
const QString kPrivacyPopupClass = QStringLiteral("d-r d-r-ih g-h-f-ck-r");
const QString kHangoutPopupClass = QStringLiteral("d-r d-r-ih");
const QString kHangoutDialogClass = QStringLiteral("g-q m6b");

// Read returns the undefined value whenever the popup has a different number of options, so a list
// that has changed is never mapped by position.
constexpr int kPrivacyOptions = 5;
constexpr int kHangoutOptions = 3;
// How long a click on a privacy selector is given to open its list before it is clicked again:
// clicking while the list is still on its way would close it.
constexpr std::uint32_t kReopenMs = 1000;

// The list's options in their order, by value: Extended circles, Anyone, Your circles, Only
// you, Specific people.
constexpr std::array<int, kPrivacyOptions> kPrivacyValueOfOption = {
    Settings::GoogleExtendedCircles,
    Settings::GoogleAnyone,
    Settings::GoogleYourCircles,
    Settings::GoogleOnlyYou,
    Settings::GoogleSpecificPeople,
};

// The script receives the popup as p and returns its direct children whose role is "option", in
// document order; any deeper descendants are not included.
const char kOptions[] = LUMIVEIL_PAGE_SCRIPT("p",
    "var r=[],c=p.children;"
    "for(var i=0;i<c.length;i++){if(c[i].getAttribute('role')==='option')r.push(c[i]);}"
    "return r;");

} // namespace

// Example: option 3 gives GoogleOnlyYou. The -1 that ShownOption returns when nothing matches
// gives GoogleUndefined.
int GooglePrivacyValueOfOption(int option)
{
    if (option < 0 || option >= kPrivacyOptions)
        return Settings::GoogleUndefined;
    return kPrivacyValueOfOption[std::size_t(option)];
}

// Example: GoogleAnyone gives option 1. GoogleUndefined, or any other value missing from the
// table, gives -1, which callers treat as unwritable.
int GooglePrivacyOptionOfValue(int value)
{
    // Specific People names people the policy cannot name: it is read, never written.
    if (value == Settings::GoogleSpecificPeople)
        return -1;
    for (int option = 0; option < kPrivacyOptions; ++option) {
        if (kPrivacyValueOfOption[std::size_t(option)] == value)
            return option;
    }
    return -1;
}

// --- The common part. ---

CGoogleSelectorBase::CGoogleSelectorBase(const CDispatchDriver& element, int dx, int dy)
    : m_element(element)
    , m_dx(dx)
    , m_dy(dy)
{
}

CGoogleSelectorBase::~CGoogleSelectorBase() = default;

// A null popup or a script that fails gives an empty list, which every Read then reports as
// undefined.
CElementList CGoogleSelectorBase::Options(const CDispatchDriver& popup)
{
    CVariant found;
    if (!popup || !RunInPage(popup, kOptions, {}, &found))
        return {};
    return ToElementList(found);
}

// The browser window is stored before the found check. The method returns false when the element
// is missing or the popup never appeared, and true even if the option list comes back empty.
bool CGoogleSelectorBase::OpenForSync(const Engine::CRunContext& run, CElementList* options)
{
    m_browserWindow = run.BrowserWindow();
    if (!IsFound())
        return false;
    const CDispatchDriver popup = Open();
    if (!popup)
        return false;
    *options = Options(popup);
    return true;
}

// Returns -1 when no option's text equals the shown text.
int CGoogleSelectorBase::ShownOption(const CElementList& options) const
{
    const QString shown = GetInnerText(m_element).trimmed();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (GetInnerText(options[i]).trimmed() == shown)
            return int(i);
    }
    return -1;
}

// --- The hangout selector. ---

CGoogleHangoutSelector::CGoogleHangoutSelector(const CDispatchDriver& element, int dx, int dy)
    : CGoogleSelectorBase(element, dx, dy)
{
}

CGoogleHangoutSelector::~CGoogleHangoutSelector() = default;

// Clicks only once, then waits for the last element in the document with the popup class. If the
// wait runs out, a null popup is returned.
CDispatchDriver CGoogleHangoutSelector::Open()
{
    const CDispatchDriver document = m_element.GetObject(QStringLiteral("document"));
    ClickAt(m_element, m_dx, m_dy, true);
    CDispatchDriver popup;
    WaitFor([&] {
        popup = FindByClassReverseInDocument(document, kHangoutPopupClass);
        return bool(popup);
    });
    return popup;
}

int CGoogleHangoutSelector::Read(const CElementList& options) const
{
    if (options.size() != std::size_t(kHangoutOptions))
        return Settings::HangoutUndefined;
    return ShownOption(options);
}

// An out-of-range value is refused. Otherwise the option is clicked and the method returns 1 only
// once the shown text reads back as that index.
int CGoogleHangoutSelector::Select(const CElementList& options, int value)
{
    if (value < 0 || value >= int(options.size()))
        return 0;
    ClickAt(options[std::size_t(value)], m_dx, m_dy, false);
    return WaitFor([&] { return Read(options) == value; }) ? 1 : 0;
}

// The dialog element is clicked at offset 0,0. Sync calls this whatever SyncProperty returned.
void CGoogleHangoutSelector::Close(const CDispatchDriver& document)
{
    ClickAt(FindByClassInDocument(document, kHangoutDialogClass), 0, 0, true);
}

int CGoogleHangoutSelector::Sync(
    const Engine::CRunContext& run, const CDispatchDriver& document, Settings::CGoogleHangoutProp* property)
{
    CElementList options;
    if (!property || !OpenForSync(run, &options))
        return 0;
    CSyncSteps steps;
    steps.found = true;
    steps.undefined = Settings::HangoutUndefined;
    steps.read = [&] { return Read(options); };
    steps.write = [&](int policy) { return Select(options, policy); };
    steps.violates = [](int site, int policy) {
        return Settings::IsViolation(Settings::EGoogleHangout(site), Settings::EGoogleHangout(policy));
    };
    const int done = SyncProperty(run, *property, steps);
    Close(document);
    return done;
}

// --- The privacy selector. ---

CGooglePrivacySelector::CGooglePrivacySelector(const CDispatchDriver& element, int dx, int dy)
    : CGoogleSelectorBase(element, dx, dy)
{
}

// The link found by its URL text leads to its nearest ancestor with the given tag, and the privacy
// button is looked up inside that row. Each lookup starts from the result of the one before it.
CGooglePrivacySelector::CGooglePrivacySelector(
    const CDispatchDriver& document, const QString& tag, const QString& linkText)
    : CGoogleSelectorBase({}, 0, 0)
{
    const CDispatchDriver link = FindLinkByUrl(DocumentElement(document), linkText);
    const CDispatchDriver row = FindAncestorByTag(link, tag);
    m_element = FindByClass(row, kPrivacyButtonClass);
}

CGooglePrivacySelector::~CGooglePrivacySelector() = default;

// Clicks again after every kReopenMs until the popup appears. The first pass clicks at once
// because the timer has not been started yet.
CDispatchDriver CGooglePrivacySelector::Open()
{
    const CDispatchDriver document = m_element.GetObject(QStringLiteral("document"));
    CDispatchDriver popup;
    CTickTimer sinceClick;
    WaitFor([&] {
        popup = FindByClassInDocument(document, kPrivacyPopupClass);
        if (popup)
            return true;
        if (!sinceClick.IsStarted() || sinceClick.Expired()) {
            ClickAt(m_element, m_dx, m_dy, true);
            sinceClick.Start(kReopenMs);
        }
        return false;
    });
    return popup;
}

int CGooglePrivacySelector::Read(const CElementList& options) const
{
    if (options.size() != std::size_t(kPrivacyOptions))
        return Settings::GoogleUndefined;
    return GooglePrivacyValueOfOption(ShownOption(options));
}

// The order matters: the method waits for idle, clicks, waits for the save, and then waits until
// Read maps the shown text back to the value. Specific People and values outside the table are
// refused before anything is clicked.
int CGooglePrivacySelector::Select(const CDispatchDriver& document, const CElementList& options, int value)
{
    const int option = GooglePrivacyOptionOfValue(value);
    if (option < 0 || options.size() != std::size_t(kPrivacyOptions))
        return 0;
    if (!WaitIdle(document))
        return 0;
    ClickAt(options[std::size_t(option)], m_dx, m_dy, false);
    if (!WaitSaved(document, Google::SavedText::NonEmpty))
        return 0;
    return WaitFor([&] { return Read(options) == value; }) ? 1 : 0;
}

int CGooglePrivacySelector::Sync(
    const Engine::CRunContext& run, const CDispatchDriver& document, Settings::CGooglePermissionProp* property)
{
    CElementList options;
    if (!property || !OpenForSync(run, &options))
        return 0;
    CSyncSteps steps;
    steps.found = true;
    steps.undefined = Settings::GoogleUndefined;
    steps.read = [&] { return Read(options); };
    steps.write = [&](int policy) { return Select(document, options, policy); };
    steps.violates = [](int site, int policy) {
        return Settings::IsViolation(Settings::EGooglePermission(site), Settings::EGooglePermission(policy));
    };
    // Specific People is left as the site has it.
    steps.neverWritten = [](int policy) { return policy == Settings::GoogleSpecificPeople; };
    // A property is written only where SyncProperty decides to, and Specific People is excluded
    // through neverWritten.
    return SyncProperty(run, *property, steps);
}

} // namespace Mshtml
