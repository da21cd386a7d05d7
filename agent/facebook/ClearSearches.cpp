/*
 * Clears the account's search history in three queued steps: the privacy page's activity-log link
 * is followed with a search filter added, the clear link is clicked, then the dialog's form is
 * submitted. Run always starts the privacy page, but queues the steps only in an update whose
 * policy is not zero. Each step returns 1 when it acted and 0 when its element is missing or the
 * check fails.
 */
#include "agent/facebook/ClearSearches.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteGuard.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

// Both the clear link's address and the dialog form's action contain this page name, so one string
// finds both.
const QString kClearStory = QStringLiteral("clear_search_story.php");

CDispatchDriver Root(const CDispatchDriver& document)
{
    return document.GetObject(QStringLiteral("documentElement"));
}

} // namespace

CFacebookClearSearches::CFacebookClearSearches(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_FClearSearches);
}

int CFacebookClearSearches::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=privacy"));
    // A review or a zero policy ends here, with only the page load and no step queued.
    if (IsReview() || FacebookSettings().m_FClearSearches.m_policy == 0)
        return started;
    m_steps.push_back(&CFacebookClearSearches::OpenSearchLogStep);
    m_steps.push_back(&CFacebookClearSearches::OpenClearDialogStep);
    m_steps.push_back(&CFacebookClearSearches::ConfirmStep);
    return started;
}

int CFacebookClearSearches::OpenSearchLogStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const CDispatchDriver link
        = CHtmlHelpers::FindLinkByUrl(Root(document), QStringLiteral("privacy_source=privacy_settings_page"));
    if (!link)
        return scope.Done(0);
    // The activity log's address comes from the page: it is followed only on the site.
    const QString url = link.GetString(QStringLiteral("href")) + QStringLiteral("&log_filter=search");
    QString reason;
    // A rejected address records the reason on the action and stops with 0 before any navigation.
    if (!Engine::IsSiteLink(QStringLiteral("Facebook"), url, &reason)) {
        action->FailAttempt(reason);
        return scope.Done(0);
    }
    // Without a view nothing is navigated, yet the step still reports 1.
    if (CFacebookView* view = action->View())
        view->Navigate(&url);
    return scope.Done(1);
}

int CFacebookClearSearches::OpenClearDialogStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver link = CHtmlHelpers::FindLinkByUrl(Root(document), kClearStory);
    if (!link)
        return scope.Done(0);
    CHtmlHelpers::Click(link);
    return scope.Done(1);
}

int CFacebookClearSearches::ConfirmStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const auto form = [&document] {
        return CHtmlHelpers::FindByTagAndAttributePart(
            Root(document), QStringLiteral("form"), QStringLiteral("action"), kClearStory, false);
    };
    // The dialog opens a moment after the click: until its form is there nothing is cleared,
    // and the form being gone would mean nothing.
    const CDispatchDriver dialogForm = form();
    const CDispatchDriver submit = CHtmlHelpers::FindSubmitButton(dialogForm);
    if (!submit)
        return scope.Done(0);
    CHtmlHelpers::Click(submit);
    // Success means the dialog's form disappeared after the click; a wait that times out returns
    // 0.
    return scope.Done(CHtmlHelpers::WaitFor([&] { return !form(); }) ? 1 : 0);
}

} // namespace Privacy
