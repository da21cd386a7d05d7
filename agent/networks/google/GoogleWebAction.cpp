/*
 * Carries Google actions onto the engine's web action. A base plus a path either starts the action
 * on the base's site or builds the address to navigate to, and real clicks go to the web action's
 * browser window.
 */
#include "agent/networks/google/GoogleWebAction.h"

#include "agent/engine/FacebookView.h"

int CGoogleWebAction::StartOnGoogle(Google::Base base, const QString& pathAndQuery)
{
    return StartOnSite(Google::SiteName(base), pathAndQuery);
}

int CGoogleWebAction::StartOnGoogle(Google::Base base, const QString& pathAndQuery, std::initializer_list<StepFn> steps)
{
    // The given steps are appended after whatever m_steps already holds, and the start's result is
    // returned unchanged.
    const int started = StartOnGoogle(base, pathAndQuery);
    m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    return started;
}

bool CGoogleWebAction::NavigateOnGoogle(Google::Base base, const QString& pathAndQuery)
{
    QString url;
    QString error;
    if (!Google::BaseUrl(base, pathAndQuery, &url, &error)) {
        FailAttempt(error);
        return false;
    }
    if (!View())
        return false;
    View()->Navigate(&url);
    return true;
}

long CGoogleWebAction::BrowserHtmlWindow()
{
    return CWebAction::BrowserHtmlWindow();
}
