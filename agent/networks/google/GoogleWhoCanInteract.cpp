/*
 * Synchronises two privacy selectors of the Google+ settings page, one row per successful Step
 * call. It works through m_pairs front first and reloads the page between rows, because a synced
 * selector's list stays open.
 */
#include "agent/networks/google/GoogleWhoCanInteract.h"

#include "agent/networks/google/GoogleSelectors.h"

#include "agent/policy/GoogleSettings.h"

namespace Google {

namespace {
const QString kPage = QStringLiteral("/settings/plus");
}

CGoogleWhoCanInteract::CGoogleWhoCanInteract(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties = { &m_settings.m_EWhoCanSendYouNotifications, &m_settings.m_EWhoCanCommentYourPosts };
}

int CGoogleWhoCanInteract::Run()
{
    const int started = StartOnGoogle(Base::Settings, kPage);
    m_steps.push_back(&CGoogleWhoCanInteract::Step);
    // Refilled on every Run, so each started action does both rows again, notifications first.
    m_pairs = {
        { QStringLiteral("p=who_can_notify_you"), &m_settings.m_EWhoCanSendYouNotifications },
        { QStringLiteral("p=who_can_comment"), &m_settings.m_EWhoCanCommentYourPosts },
    };
    return started;
}

int CGoogleWhoCanInteract::Step(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CGoogleWhoCanInteract&>(*action);
    if (self.m_pairs.empty())
        return 1;
    const CPair& pair = self.m_pairs.front();
    Mshtml::CGooglePrivacySelector selector(document, QStringLiteral("tr"), pair.linkText);
    if (!selector.IsFound() || !selector.Sync(self.Job(), document, pair.property))
        return 0;
    // The row is popped only once synced, so a failure retries the same row.
    self.m_pairs.pop_front();
    if (self.m_pairs.empty())
        return 1;
    // The selector's list stays open; the next row is worked on a fresh page.
    self.NavigateOnGoogle(Base::Settings, kPage);
    // 0 keeps Step queued; it runs again on the reloaded page for the next row.
    return 0;
}

} // namespace Google
