/*
 * Serves the logged-in account's activity log and the endpoint that clears its search history. The
 * log page only answers for the account's own username or id in the path. It lists filter links
 * and, with log_filter=search, the stored searches. The clear button posts to clearSearchesSubmit,
 * which empties the history through the state store. It answers with a redirect or with JSON,
 * depending on the Accept header.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookModel.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

#include <httplib.h>

namespace Sandbox::Facebook {

void activityLogPage(Context& context)
{
    // The path starts with a slash, so section 0 is empty and section 1 is the owner. For example,
    // "/someuser/allactivity" gives "someuser".
    const QString owner = context.path().section(QLatin1Char('/'), 1, 1);
    // Only the account's own log is shown, whether named by username or by id. Any other owner
    // gets a 404.
    if (owner != context.account.value("username").toString() && owner != context.accountId()) {
        context.fail(404, QStringLiteral("This content isn't available right now."));
        return;
    }
    // The same escaped base fills all three %1 links. The "&amp;" parts are already written as
    // escaped HTML.
    const QString base = QStringLiteral("/%1/allactivity?privacy_source=activity_log").arg(owner);
    QString body
        = QStringLiteral("<h2>Activity Log</h2><ul class=\"activityLogFilters\">"
                         "<li><a href=\"%1\">All</a></li><li><a href=\"%1&amp;log_filter=cluster_11\">Posts</a></li>"
                         "<li><a href=\"%1&amp;log_filter=search\">Search History</a></li></ul>")
              .arg(Html::escape(base));
    // Other log_filter values, and none at all, show only the filter links.
    if (context.param("log_filter") == QLatin1String("search")) {
        QString items;
        for (const QString& search : searchHistory(context.account))
            items += QStringLiteral("<li>You searched for %1</li>").arg(Html::escape(search));
        body += QStringLiteral("<div class=\"searchHistory\"><h3>Search History</h3><a class=\"uiButton\" "
                               "href=\"/ajax/timeline/clear_search_story.php\" rel=\"dialog\" role=\"button\">Clear "
                               "Searches</a><ul class=\"searchHistoryList\">%1</ul></div>")
                    .arg(items);
    }
    context.page(QStringLiteral("Activity Log"),
        QStringLiteral("<div id=\"globalContainer\"><div id=\"contentarea\" role=\"main\">%1</div></div>\n").arg(body));
}

void clearSearchesSubmit(Context& context)
{
    // The history is replaced with an empty array rather than removed.
    context.store.updateAccount(context.accountId(), [](QJsonObject& account) {
        setSetting(account, "searchHistory", QJsonArray());
        return true;
    });
    // The page script posts and reads a reply; a plain form post goes back to the log.
    if (QString::fromStdString(context.request.get_header_value("Accept")).contains(QLatin1String("text/html"))) {
        context.redirect(QStringLiteral("/%1/allactivity?privacy_source=activity_log&log_filter=search")
                             .arg(context.account.value("username").toString()));
        return;
    }
    context.json(QJsonObject { { "ok", true } });
}

} // namespace Sandbox::Facebook
