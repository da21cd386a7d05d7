/*
 * Finds the Custom privacy dialog in a document, reads the audience its controls amount to or
 * writes one, and then saves or cancels it. The constructor locates the form and its three
 * controls once, and ReadAudience and WriteAudience work only on those cached drivers. Close
 * clicks save or cancel and waits until a fresh lookup no longer finds the form. Apply joins these
 * as read-then-cancel or write-then-save, and ApplyWhenOpen keeps building new instances until the
 * dialog appears; every step returns 0 so the caller can try again.
 */
#include "agent/engine/CustomPrivacyPopup.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/PrivacySelector.h"
#include "agent/engine/TickTimer.h"

#include "agent/policy/FacebookPermissionProp.h"

namespace Mshtml {

namespace {
// The class string that marks one person or list inside a token box, shared by TokenCount and
// ReadAudience.
const QString kTokenClass = QStringLiteral("uiToken removable");

int TokenCount(const CDispatchDriver& box)
{
    CElementList tokens;
    CHtmlHelpers::FindAllByClass(box, kTokenClass, tokens);
    return int(tokens.size());
}
} // namespace

CHtmlCustomPrivacyPopup::CHtmlCustomPrivacyPopup(const CDispatchDriver& document, const Engine::CRunContext* run)
    : m_run(run)
    , m_document(document)
{
    // The "_s" form counts as the dialog only when it holds a friends_value element; otherwise
    // m_form stays empty, IsFound is false and the caller looks again later.
    const CDispatchDriver form = FindByTagAndClassInDocument(document, QStringLiteral("form"), QStringLiteral("_s"));
    const CDispatchDriver friendsValue = FindByNameAttribute(form, QStringLiteral("friends_value"));
    if (!friendsValue)
        return;
    m_form = form;
    // Both token boxes are found by a part of their aria-labelledby attribute; either may be
    // empty, and each later use checks for that.
    m_visibleTo = FindByTagAndAttributePart(
        form, QStringLiteral("div"), QStringLiteral("aria-labelledby"), QStringLiteral("customVisibleTo"), false);
    m_hiddenFrom = FindByTagAndAttributePart(
        form, QStringLiteral("div"), QStringLiteral("aria-labelledby"), QStringLiteral("customHiddenFrom"), false);
    // A hidden friends_value only carries the form's mode; the token boxes then hold the audience.
    if (friendsValue.GetString(QStringLiteral("type")) != QLatin1String("hidden"))
        m_friendsValue = friendsValue;
}

CHtmlCustomPrivacyPopup::~CHtmlCustomPrivacyPopup() = default;

int CHtmlCustomPrivacyPopup::RemoveTokens(const CDispatchDriver& box)
{
    // A missing box is a failure, so WriteAudience stops instead of reporting a box as emptied.
    if (!box)
        return 0;
    const QString removeClass = QStringLiteral("remove uiCloseButton");
    // Each pass clicks the first remove link still present and reports not done; the wait ends
    // once none is left, so three tokens take three clicking passes plus a final check, and an
    // empty box succeeds on the first pass.
    return WaitFor([&] {
        const CDispatchDriver remove = FindByTagAndClassPart(box, QStringLiteral("a"), removeClass);
        if (!remove)
            return true;
        Click(remove);
        return false;
    })
        ? 1
        : 0;
}

int CHtmlCustomPrivacyPopup::ReadAudience()
{
    // Precedence: anyone hidden outweighs everything, then the drop-down's label, then the
    // visible-to box; e.g. a single "Friends" token maps through AudienceLabelValue of its text,
    // while two tokens or checked tag expansion mean Specific People.
    if (TokenCount(m_hiddenFrom) > 0)
        return Settings::FacebookSpecificPeople;
    if (m_friendsValue)
        return AudienceLabelValue(GetValue(m_friendsValue));
    if (m_visibleTo) {
        const CDispatchDriver expansion
            = FindByTagAndNamePart(m_visibleTo, QStringLiteral("input"), QStringLiteral("enable_tag_expansion"));
        if (expansion && GetChecked(expansion))
            return Settings::FacebookSpecificPeople;
        CElementList tokens;
        FindAllByClass(m_visibleTo, kTokenClass, tokens);
        if (tokens.size() >= 2)
            return Settings::FacebookSpecificPeople;
        if (tokens.size() == 1)
            return AudienceLabelValue(GetInnerText(tokens.front()));
        return Settings::FacebookUndefined;
    }
    return Settings::FacebookUndefined;
}

int CHtmlCustomPrivacyPopup::WriteAudience(int value)
{
    if (m_friendsValue) {
        CElementList options;
        // An empty class prefix takes every option in document order, so the loop's index matches
        // the list's selectedIndex.
        FindAllByTagAndClassPrefix(m_friendsValue, QStringLiteral("option"), QString(), options);
        int index = -1;
        for (int i = 0; i < int(options.size()); ++i) {
            if (AudienceLabelValue(GetInnerText(options[i])) == value) {
                index = i;
                break;
            }
        }
        // No option's label maps to value: the dialog cannot express it and the write fails.
        if (index < 0)
            return 0;
        // The index is put again on each pass until selectedIndex reads it back.
        const bool selected = WaitFor([&] {
            PutSelectedIndex(m_friendsValue, index);
            return m_friendsValue.GetProperty(QStringLiteral("selectedIndex")).toInt() == index;
        });
        if (!selected)
            return 0;
        // The hidden-from box is emptied afterwards, since any token left there makes ReadAudience
        // report Specific People.
        return RemoveTokens(m_hiddenFrom);
    }
    // The token form offers one audience of its own: Friends of Friends, which the page only
    // takes from a real mouse click on its suggestion image.
    if (value != Settings::FacebookFriendsOfFriends || !m_visibleTo)
        return 0;
    // The visible-to box is emptied first so the clicked suggestion becomes its only token.
    if (!RemoveTokens(m_visibleTo))
        return 0;
    const CDispatchDriver tokenizer
        = FindByTagAndClassPart(m_visibleTo, QStringLiteral("div"), QStringLiteral("uiInlineTokenizer"));
    CDispatchDriver image;
    // Clicking the tokenizer opens its suggestions; the click repeats until the Friends of Friends
    // image appears anywhere in the document.
    const bool shown = WaitFor([&] {
        image = FindByTagAndAttributePart(
            m_document, QStringLiteral("img"), QStringLiteral("src"), QStringLiteral("fof_custom_dialog.png"), false);
        if (image)
            return true;
        Click(tokenizer);
        return false;
    });
    if (!shown)
        return 0;
    // Without a browser window to click in, or when the click adds no token, nothing was
    // written: the write fails instead of leaving the dialog emptied.
    if (!ClickAt(image, 0, 0, false) || !WaitFor([&] { return TokenCount(m_visibleTo) > 0; }))
        return 0;
    const CDispatchDriver expansion
        = FindByTagAndNamePart(m_visibleTo, QStringLiteral("input"), QStringLiteral("enable_tag_expansion"));
    // Checked tag expansion would make ReadAudience report Specific People, so it is switched off
    // with a click.
    if (expansion && GetChecked(expansion))
        Click(expansion);
    return RemoveTokens(m_hiddenFrom);
}

int CHtmlCustomPrivacyPopup::Close(bool submit)
{
    const CDispatchDriver button = submit
        ? FindSubmitButton(m_form)
        : FindByTagAndClassPart(m_form, QStringLiteral("a"), QStringLiteral("cancel"));
    // A button that is absent or not yet complete gives 0, so the action tries again.
    if (!IsElementComplete(button))
        return 0;
    // The owner document is taken before the click; each waiting pass builds a new popup on it to
    // see whether the form has gone.
    const CDispatchDriver owner = button.GetObject(QStringLiteral("ownerDocument"));
    Click(button);
    if (!WaitFor([&] { return !CHtmlCustomPrivacyPopup(owner).IsFound(); }))
        return 0;
    // Once the dialog has closed, the page gets one second; if the step timer runs out meanwhile,
    // the close counts as failed.
    return Settle(1000) ? 1 : 0;
}

int CHtmlCustomPrivacyPopup::ApplyWhenOpen(const Engine::CRunContext& run, const CDispatchDriver& document,
    Settings::CPermissionProp* property, int readMode)
{
    // Bounded both by this 9999 ms timer and by the shared step timer, whichever ends first; each
    // pass rebuilds the popup because the constructor is its only lookup.
    CTickTimer patience;
    patience.Start(9999);
    while (!patience.Expired()) {
        CHtmlCustomPrivacyPopup popup(document, &run);
        if (popup.IsFound())
            return popup.Apply(property, readMode);
        if (Engine::StepTimeExpired())
            return 0;
        PumpMessages();
    }
    return 0;
}

int CHtmlCustomPrivacyPopup::Apply(Settings::CPermissionProp* property, int readMode)
{
    if (!property || !IsFound())
        return 0;
    // Reading sets both site and policy to the audience found; an undefined audience leaves the
    // dialog open and returns 0.
    if (readMode) {
        const auto value = static_cast<Settings::EFacebookPermission>(ReadAudience());
        property->m_site = value;
        property->m_policy = value;
        return value != Settings::FacebookUndefined ? Close(false) : 0;
    }
    // A failed write returns 0 without saving or closing the dialog.
    if (!WriteAudience(property->m_policy))
        return 0;
    return Close(true);
}

long CHtmlCustomPrivacyPopup::BrowserHtmlWindow()
{
    // Without a run context this gives 0, the case in which the header says the image click cannot
    // be made.
    return m_run ? m_run->BrowserWindow() : 0;
}

} // namespace Mshtml
