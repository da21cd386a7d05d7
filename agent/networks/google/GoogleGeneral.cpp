#include "agent/networks/google/GoogleGeneral.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/GoogleSettings.h"

namespace Google {

namespace {

using Mshtml::CDispatchDriver;

// The page lets its last save reach the server before the action ends (and the view releases
// the browser, which would cancel a save still on its way).
constexpr std::uint32_t kSettleAfterUpdateMs = 1000;

// The box of "subscribe to people outside my circles": by its id, or on pages that lost the id,
// the first input whose class holds "gic".
CDispatchDriver OutsideCirclesBox(const CDispatchDriver& document)
{
    if (CDispatchDriver box = Mshtml::ElementById(document, QStringLiteral("gic")))
        return box;
    return CGoogleWebAction::FindByTagAndClassPart(
        Mshtml::DocumentElement(document), QStringLiteral("input"), QStringLiteral("gic"));
}

} // namespace

CGoogleGeneral::CGoogleGeneral(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties.push_back(&settings.m_FSubscriptFriends);
    m_properties.push_back(&settings.m_FSubscriptOutside);
    m_properties.push_back(&settings.m_FChangePresentation);
    m_properties.push_back(&settings.m_FAddHashtags);
    m_properties.push_back(&settings.m_FLocationSharing);
}

int CGoogleGeneral::Run()
{
    return StartOnGoogle(Base::Settings, QStringLiteral("/settings/plus"), { &CGoogleGeneral::Step });
}

int CGoogleGeneral::Step(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CGoogleGeneral*>(action);
    Settings::CGoogleSettings& settings = self->m_settings;
    const Engine::CRunContext& job = self->Job();

    // Each box must be done before the next is touched; a failure tries all again next tick
    // (boxes already done then need no click).
    if (!SyncSavedCheckBox(document, Mshtml::ElementById(document, QStringLiteral("accessibilityMode-optIn")),
            &settings.m_FChangePresentation, true, job))
        return 0;
    if (!SyncSavedCheckBox(document, Mshtml::ElementById(document, QStringLiteral("oz-settings-relateds-section")),
            &settings.m_FAddHashtags, true, job))
        return 0;
    if (!SyncSavedCheckBox(document, FindDataCheckBox(document, QStringLiteral("1"), QStringLiteral("37")),
            &settings.m_FSubscriptFriends, true, job))
        return 0;
    if (!SyncSavedCheckBox(document, OutsideCirclesBox(document), &settings.m_FSubscriptOutside, true, job))
        return 0;
    const CDispatchDriver location = FindByClassInDocument(document, QStringLiteral("dhc"));
    if (!SyncAriaCheckBox(
            document, FindByRole(location, QStringLiteral("checkbox")), &settings.m_FLocationSharing, true, job))
        return 0;
    if (!job.IsReview() && !Mshtml::Settle(kSettleAfterUpdateMs))
        return 0;
    return 1;
}

} // namespace Google
