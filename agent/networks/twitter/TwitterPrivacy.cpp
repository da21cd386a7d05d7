#include "agent/networks/twitter/TwitterPrivacy.h"

#include "agent/networks/twitter/TwitterPageMark.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/NetworkControls.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/SiteGuard.h"

#include "agent/accounts/User.h"
#include "agent/policy/TwitterSettings.h"

namespace Twitter {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::ElementById;
using Settings::CTwitterSettings;

// The page's check boxes, in the order they are synchronised; a box that is not required may
// be missing from the page (it is then skipped).
struct CBoxRow {
    const char* id;
    Settings::CBoolProp CTwitterSettings::*property;
    bool required;
};

constexpr CBoxRow kBoxes[] = {
    { "user_protected", &CTwitterSettings::m_FProtectTweets, true },
    { "user_geo_enabled", &CTwitterSettings::m_FAddLocation, true },
    { "user_discoverable_by_email", &CTwitterSettings::m_FLetOthersFindMe, true },
    { "use_cookie_personalization", &CTwitterSettings::m_FTailorTwitter, false },
    { "allow_ads_personalization", &CTwitterSettings::m_FTailorAdds, true },
};

// The save button reads as disabled: its "disabled" attribute says so, or the page has
// disabled it through the property (which leaves the attribute empty).
bool ReadsDisabled(const CDispatchDriver& button)
{
    return CTwitterWebAction::GetAttributeText(button, QStringLiteral("disabled"), false).toLower()
        == QLatin1String("disabled")
        || CTwitterWebAction::IsDisabled(button);
}

// Gives field the keyboard focus when another element has it; true once field has it.
const char kFocus[] = LUMIVEIL_PAGE_SCRIPT(
    "el", "var d=el.ownerDocument;if(d.activeElement!==el)el.focus();return d.activeElement===el;");

bool HasFocus(const CDispatchDriver& field)
{
    Mshtml::CVariant result;
    return Mshtml::RunInPage(field, kFocus, {}, &result) && result.toBool();
}

} // namespace

CTwitterPrivacy::CTwitterPrivacy(CTwitterSettings& settings)
    : m_settings(settings)
{
    for (const CBoxRow& row : kBoxes)
        m_properties.push_back(&(settings.*row.property));
}

int CTwitterPrivacy::Run()
{
    return StartOnTwitter(QStringLiteral("/settings"), { &CTwitterPrivacy::OpenStep, &CTwitterPrivacy::CheckBoxStep });
}

int CTwitterPrivacy::OpenStep(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CTwitterPrivacy*>(action);
    const CDispatchDriver link = FindLinkByUrl(Mshtml::DocumentElement(document), QStringLiteral("/settings/security"));
    if (!link)
        return 0;
    // The page follows its links on a person's clicks only. The boxes are looked for on the
    // page that replaces this one.
    MarkDocumentLeft(document);
    if (!self->ClickInMiddle(link))
        return 0;
    // The second click may find the page already gone (the first one was followed); that is
    // what both were for.
    self->ClickInMiddle(link);
    return 1;
}

int CTwitterPrivacy::CheckBoxStep(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CTwitterPrivacy*>(action);
    return IsDocumentLeft(document) ? 0 : self->SyncBoxes(document);
}

int CTwitterPrivacy::SyncBoxes(const CDispatchDriver& document)
{
    for (const CBoxRow& row : kBoxes) {
        Mshtml::CHtmlNetworkCheckBox box(document, QString::fromLatin1(row.id));
        if (!box.IsFound()) {
            if (row.required)
                return 0;
            continue;
        }
        int changed = 0;
        if (!box.Sync(Job(), &(m_settings.*row.property), &changed))
            return 0;
        if (changed)
            m_boxChanged = true;
    }
    if (!m_boxChanged)
        return 1; // nothing to save (always so in a review)

    // The page enables its save button once something changed; a button that still reads as
    // disabled saves nothing, and nothing is pushed.
    const CDispatchDriver save = ElementById(document, QStringLiteral("settings_save"));
    if (!save)
        return 0;
    if (!ReadsDisabled(save)) {
        Click(save);
        m_steps.push_back(&CTwitterPrivacy::PasswordStep);
        m_steps.push_back(&CTwitterPrivacy::SaveWaitStep);
    }
    return 1;
}

int CTwitterPrivacy::PasswordStep(CDispatchDriver& document, CWebAction* action)
{
    return static_cast<CTwitterPrivacy*>(action)->TypePassword(document);
}

int CTwitterPrivacy::TypePassword(const CDispatchDriver& document)
{
    const CDispatchDriver field = ElementById(document, QStringLiteral("auth_password"));
    if (!field)
        return 0;
    const Engine::IRunController* controller = View() ? View()->RunController() : nullptr;
    CUser account;
    if (!controller || !account.Load(controller->CurrentNetwork(), controller->CurrentLoginName(), true))
        return 0; // the confirmation waits until the step time-out
    const CDispatchDriver confirm = ElementById(document, QStringLiteral("save_password"));
    if (!confirm)
        return 0;
    QString reason;
    switch (Engine::CheckPasswordPage(View(), SiteName(), confirm, &reason)) {
    case Engine::SiteCheck::OnSite:
        break;
    case Engine::SiteCheck::Unknown:
        return 0;
    case Engine::SiteCheck::OffSite:
        FailAttempt(reason);
        return 0;
    }
    if (!BrowserHtmlWindow())
        return 0;

    // The keys go to whichever element has the keyboard focus: only the confirmation's field may
    // have it. It starts empty, in case an earlier tick stopped half-way through.
    if (!HasFocus(field))
        return 0;
    SetValue(field, QString());
    for (const char32_t code : account.m_password.toUcs4()) {
        if (!SendCharacter(document, code))
            return 0;
        PumpMessages();
    }
    return ClickInMiddle(confirm) ? 1 : 0;
}

int CTwitterPrivacy::SaveWaitStep(CDispatchDriver& document, CWebAction*)
{
    // The page disables its save button again once it has stored the change (or takes it away).
    const CDispatchDriver save = ElementById(document, QStringLiteral("settings_save"));
    return !save || ReadsDisabled(save) ? 1 : 0;
}

} // namespace Twitter
