/*
 * Helpers of the Twitter base action: starting on a path of the Twitter site, with the given steps
 * appended to m_steps after StartOnSite, and clicking an element at its centre.
 */
#include "agent/networks/twitter/TwitterWebAction.h"

int CTwitterWebAction::StartOnTwitter(const QString& path, std::initializer_list<StepFn> steps)
{
    const int started = StartOnSite(SiteName(), path);
    m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    return started;
}

bool CTwitterWebAction::ClickInMiddle(const Mshtml::CDispatchDriver& element)
{
    const Mshtml::CDispatchDriver rect = element.Invoke(QStringLiteral("getBoundingClientRect")).toDispatch();
    if (!rect)
        return false;
    // ClickAt adds one pixel to the offsets from the top left corner.
    const int dx = int(rect.GetProperty(QStringLiteral("width")).toDouble() / 2) - 1;
    const int dy = int(rect.GetProperty(QStringLiteral("height")).toDouble() / 2) - 1;
    return ClickAt(element, dx > 0 ? dx : 0, dy > 0 ? dy : 0, false);
}
