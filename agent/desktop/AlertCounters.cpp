/*
 * Keeps counts across jobs and decides from them whether the alert shows. CountViolations works
 * out one job's count from the settings, to be fed to CountJob.
 */
#include "agent/desktop/AlertCounters.h"

#include "agent/policy/Settings.h"

#include <algorithm>

namespace Desktop {

void CAlertCounters::CountJob(int violations)
{
    m_jobs += 1;
    m_total += violations;
    m_largest = std::max(m_largest, violations);
}

bool CAlertCounters::ShouldShow() const
{
    // The average uses integer division. Jobs of 2, 3 and 3 give a total of 8 and 8/3 = 2, which
    // is below 3, and the largest is 3, below 5, so there is no alert.
    return m_largest >= kJobThreshold || (m_jobs >= 2 && m_total / m_jobs >= kAverageThreshold);
}

void CAlertCounters::Reset()
{
    *this = CAlertCounters();
}

int CountViolations(const Settings::CSettings& settings)
{
    int count = 0;
    for (const auto& [name, property] : settings.GetSiteSettings()) {
        if (!property->m_writeOnly && property->IsViolation())
            ++count;
    }
    // App entries count only when the current site settings are the m_facebook object itself,
    // compared by address.
    if (&settings.CurrentSiteSettings() == &settings.m_facebook) {
        for (const Settings::CAppEntry& app : settings.m_facebook.m_apps)
            count += int(app.m_ECanSee.IsViolation()) + int(app.m_FNonrequired.IsViolation());
    }
    return count;
}

} // namespace Desktop
