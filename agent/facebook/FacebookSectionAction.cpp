/*
 * Implements the shared base of the Facebook settings actions: it keeps the settings pointer,
 * answers review and may-widen from the job, and holds two write rules. SyncCheckBox and
 * DecideFriendsOrOnlyMe both record the site's value first and copy it into the policy in review.
 * In an update they change the site only when it differs from the policy and the job may widen or
 * the change narrows.
 */
#include "agent/facebook/FacebookSectionAction.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"

namespace Facebook {

CFacebookSectionAction::CFacebookSectionAction(Settings::CFacebookSettings& settings)
    : m_settings(&settings)
{
}

bool CFacebookSectionAction::IsReview() const
{
    return Job().IsReview();
}

bool CFacebookSectionAction::MayWiden() const
{
    return !Job().OnlyFixViolations();
}

void CFacebookSectionAction::SyncCheckBox(const Mshtml::CDispatchDriver& box, Settings::CBoolProp& property) const
{
    const int checked = Mshtml::CHtmlHelpers::GetChecked(box) ? 1 : 0;
    property.m_site = checked;
    if (IsReview()) {
        property.m_policy = checked;
        return;
    }
    // For example, an unattended job with policy 1 leaves an unchecked box alone, since checked is
    // 0 and widening is barred; with policy 0 a checked box is clicked. The write is counted
    // before the click.
    if (checked != property.m_policy && (MayWiden() || checked)) {
        Job().CountWrite();
        Mshtml::CHtmlHelpers::Click(box);
    }
}

CFacebookSectionAction::Decision CFacebookSectionAction::DecideFriendsOrOnlyMe(
    Settings::CPermissionProp& property, std::optional<int> siteCode, FriendsOrOnlyMe codes, int* writeCode) const
{
    Settings::EFacebookPermission site = Settings::FacebookUndefined;
    // An empty optional compares unequal to both codes, so a page showing no number records
    // FacebookUndefined.
    if (siteCode == codes.friendsCode)
        site = Settings::FacebookFriends;
    else if (siteCode == codes.onlyMeCode)
        site = Settings::FacebookOnlyMe;
    property.m_site = site;
    if (IsReview()) {
        property.m_policy = site;
        return Decision::Keep;
    }
    const Settings::EFacebookPermission policy = property.m_policy;
    // No wish in the policy: nothing to write (as for every other control).
    if (policy == Settings::FacebookUndefined || site == policy)
        return Decision::Keep;
    // An unattended job only narrows: "no one" stays.
    if (!MayWiden() && site == Settings::FacebookOnlyMe)
        return Decision::Keep;
    // For example, with codes {40, 10}, a site showing 40 and a policy of OnlyMe, writeCode
    // becomes 10 and Write is returned. Any other policy value is one the page cannot offer, so it
    // yields CannotWrite.
    if (policy == Settings::FacebookFriends)
        *writeCode = codes.friendsCode;
    else if (policy == Settings::FacebookOnlyMe)
        *writeCode = codes.onlyMeCode;
    else
        return Decision::CannotWrite;
    return Decision::Write;
}

int CFacebookSectionAction::StartPage(const QString& path)
{
    return StartOnSite(QStringLiteral("Facebook"), path);
}

Mshtml::CDispatchDriver ContentArea(const Mshtml::CDispatchDriver& document)
{
    return Mshtml::ElementById(document, QStringLiteral("contentarea"));
}

} // namespace Facebook
