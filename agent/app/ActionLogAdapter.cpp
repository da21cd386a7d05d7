#include "agent/app/ActionLogAdapter.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/RunContext.h"
#include "agent/engine/WebAction.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

namespace App {

QString LogName(const QString& className)
{
    return Engine::ActionLogName(className);
}

void CActionLogAdapter::LogActionResult(const CWebAction& action, bool succeeded, const QString& reason)
{
    const QString className = action.GetName();
    // The login's closing step is bookkeeping, not a page of the site.
    if (className == QLatin1String("CLoginEnd"))
        return;
    Reports::ActionLogRecord record;
    record.className = className;
    record.optional = action.m_optional;
    record.review = action.View() && action.Job().IsReview() ? 1 : 0;
    record.account = m_settings.m_email;
    // The applications action's entries are logged by app name, as the reports name them.
    const bool readsAppEntries = className == QLatin1String("CApplications");
    Reports::AddActionProperties(&record, action.m_properties, m_settings.m_facebook.m_apps, readsAppEntries);
    m_report.LogActionResult(record, succeeded, reason);
    if (m_listener)
        m_listener(ActionResult { LogName(className), succeeded, reason, record.review });
}

} // namespace App
