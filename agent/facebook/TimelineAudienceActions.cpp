/*
 * Binds each of four timeline and tagging audience actions to its stored permission, the settings
 * section address it opens, and a page name, all handed to CAudienceSectionAction. These classes
 * add no steps of their own, so the inherited ones do the work.
 */
#include "agent/facebook/TimelineAudienceActions.h"

#include "agent/policy/FacebookSettings.h"

namespace Tagging {

CWhoCanPostOnTimeline::CWhoCanPostOnTimeline(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanPostOnTimeline,
        QStringLiteral("/settings?tab=timeline&section=posting"), QStringLiteral("posting.php"))
{
}

CWhoCanSeeOthersPosts::CWhoCanSeeOthersPosts(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanSeeOthersPosts,
        QStringLiteral("/settings?tab=timeline&section=others"), QStringLiteral("others.php"))
{
}

CWhoCanSeeTaggedPosts::CWhoCanSeeTaggedPosts(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EWhoCanSeeTaggedPosts,
        QStringLiteral("/settings?tab=timeline&section=tagging"), QStringLiteral("tagging.php"))
{
}

CAddAudienceTaggedPosts::CAddAudienceTaggedPosts(Settings::CFacebookSettings& settings)
    : CAudienceSectionAction(settings, settings.m_EAddAudienceTaggedPosts,
        QStringLiteral("/settings?tab=timeline&section=expansion"), QStringLiteral("expansion.php"))
{
}

} // namespace Tagging
