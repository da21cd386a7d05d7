/*
 * Routes every request of the simulated site. handle builds a Context for the request and first
 * consumes a Slow or Hang fault queued for the account and target; only when neither is queued
 * does it dispatch. dispatch serves built-in resources to anyone and holds a session with a
 * pending checkpoint to a few paths. It then finds the route by exact method and path, or by the
 * two username patterns, and enforces the route's access level before calling the handler.
 * Sessions live in the site's own table, while shared state and the hang gate come from the
 * constructor.
 */
#include "sandbox/FacebookSite.h"

#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/FaultAnswers.h"
#include "sandbox/Faults.h"
#include "sandbox/HangGate.h"
#include "sandbox/Resources.h"
#include "sandbox/StateStore.h"

#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

#include <string>

namespace Sandbox::Facebook {

namespace {

// Session routes treat a logged-out GET differently by path: a page gets a redirect to the login
// form, while an /ajax/ address or any other method gets a 403. SessionPost adds checkDtsg, and
// dispatch returns without calling the handler when that check fails.
enum class Access {
    Anyone,
    Session, // a logged-in session; pages send others to the login form
    SessionPost, // a logged-in session and the session's form token
};

struct Route {
    const char* method;
    const char* path;
    void (*handler)(Context&);
    Access access;
};

// The routes are matched by exact method and path. Several paths share one handler, so a handler
// that must know which path it got checks it itself; for example, profileEntrySave compares the
// path with the skills save address.
const Route kRoutes[] = {
    { "GET", "/", homePage, Access::Anyone },
    { "GET", "/index.php", homePage, Access::Anyone },
    { "GET", "/login.php", loginPage, Access::Anyone },
    { "POST", "/login.php", loginSubmit, Access::Anyone },
    { "POST", "/logout.php", logoutSubmit, Access::SessionPost },
    { "GET", "/checkpoint/", checkpointPage, Access::Session },
    { "POST", "/checkpoint/", checkpointSubmit, Access::SessionPost },
    { "POST", "/ajax/security/reauth.php", reauthSubmit, Access::SessionPost },
    { "GET", "/settings", settingsPage, Access::Session },
    { "GET", "/settings.php", settingsPage, Access::Session },
    { "GET", "/ajax/settings/audience_menu.php", audienceMenu, Access::Session },
    { "GET", "/ajax/settings/custom_dialog.php", customDialogData, Access::Session },
    { "POST", "/ajax/settings/audience.php", audienceSave, Access::SessionPost },
    { "POST", "/ajax/follow/enable_follow.php", followSave, Access::SessionPost },
    { "POST", "/ajax/settings/privacy/messagefilter.php", messageFilterSave, Access::SessionPost },
    { "POST", "/ajax/settings/privacy/search.php", publicSearchSave, Access::SessionPost },
    { "GET", "/ajax/privacy/masher_confirm.php", masherConfirmPage, Access::Session },
    { "POST", "/ajax/privacy/masher.php", masherCommit, Access::SessionPost },
    { "POST", "/ajax/settings/videos/autoplay.php", hiddenFlagSubmit, Access::SessionPost },
    { "POST", "/ajax/settings/timeline/tagreview.php", hiddenFlagSubmit, Access::SessionPost },
    { "POST", "/ajax/settings/timeline/review.php", hiddenFlagSubmit, Access::SessionPost },
    { "POST", "/ajax/settings/timeline/suggestions.php", hiddenFlagSubmit, Access::SessionPost },
    { "POST", "/settings/ads/platform.php", adsPlatformSubmit, Access::SessionPost },
    { "POST", "/settings/ads/social.php", adsSocialSubmit, Access::SessionPost },
    { "POST", "/ajax/timeline/clear_search_story.php", clearSearchesSubmit, Access::SessionPost },
    { "GET", "/apps/view_permissions.php", appPermissionsPage, Access::Session },
    { "GET", "/ajax/settings/apps/editor.php", appEditorFragment, Access::Session },
    { "POST", "/settings/applications/edit_app_settings/submit", appSettingsSubmit, Access::SessionPost },
    { "POST", "/ajax/settings/apps/revoke_permission.php", appRevokeSubmit, Access::SessionPost },
    { "GET", "/settings/applications/platform_friends_share/", friendsSharePageLink, Access::Session },
    { "GET", "/settings/applications/friends_share.php", friendsSharePageLink, Access::Session },
    { "POST", "/settings/applications/friends_share/submit", friendsShareSubmit, Access::SessionPost },
    { "GET", "/settings/applications/personalization.php", personalizationPageLink, Access::Session },
    { "POST", "/settings/applications/edit_personalization/submit", personalizationDialogSubmit, Access::SessionPost },
    { "POST", "/ajax/settings/apps/personalization.php", personalizationSave, Access::SessionPost },
    { "GET", "/ajax/profile/edit/infotab/forms/", profileEditorForm, Access::Session },
    { "GET", "/ajax/profile/audience_menu.php", profileAudienceMenu, Access::Session },
    { "POST", "/ajax/profile/edit/infotab/save/", profileEntrySave, Access::SessionPost },
    { "POST", "/ajax/profile/edit/save_skills.php", profileEntrySave, Access::SessionPost },
    { "GET", "/ajax/profile/lists/editor.php", profileListEditor, Access::Session },
    { "GET", "/ajax/profile/lists/menu.php", profileListMenu, Access::Session },
    { "POST", "/ajax/profile/edit/work/save.php", profileListSave, Access::SessionPost },
    { "POST", "/ajax/profile/edit/edu/save.php", profileListSave, Access::SessionPost },
    { "POST", "/ajax/profile/save/family.php", profileListSave, Access::SessionPost },
    { "POST", "/ajax/profile/mle_submit.php", profileListSave, Access::SessionPost },
    { "GET", "/bookmarks/lists", bookmarksListsPage, Access::Session },
    { "GET", "/lists", friendListPage, Access::Session },
    { "GET", "/ajax/choose/", friendListChooser, Access::Session },
    { "GET", "/ajax/chooser/list/friends/all", friendChooserList, Access::Session },
    { "GET", "/ajax/chooser/list/friends/members", friendChooserList, Access::Session },
    { "POST", "/ajax/friends/lists/save.php", closeFriendsSave, Access::SessionPost },
    { "GET", "/friends", friendsPage, Access::Session },
    { "GET", "/ajax/friends/edit_dialog.php", friendsPrivacyDialog, Access::Session },
    { "GET", "/ajax/friends/privacy_menu.php", friendsPrivacyMenu, Access::Session },
    { "POST", "/ajax/friends/privacy.php", friendsPrivacySave, Access::SessionPost },
};

// Paths that a pending security check still lets through.
bool allowedDuringCheckpoint(const QString& path)
{
    // These are only the checkpoint page, logout and built-in resources, so a session under a
    // check can still finish it or leave.
    return path == QLatin1String("/checkpoint/") || path == QLatin1String("/logout.php")
        || path.startsWith(QLatin1String("/rsrc/"));
}

void serveResource(Context& context)
{
    // sizeof counts the terminating null, so this is 7 - 1 = 6, the length of "/rsrc/". For
    // example, "/rsrc/app.css" gives "app.css".
    const QString name = context.path().mid(int(sizeof("/rsrc/")) - 1);
    const QByteArray bytes = builtInResource(name);
    // A name without a known content type, or one with no built-in bytes, answers 404.
    if (const char* type = resourceContentType(name); type && !bytes.isEmpty()) {
        context.sendBytes(bytes, type);
        return;
    }
    context.fail(404, QStringLiteral("Not found."));
}

} // namespace

// Only references are kept, so the store and the gate must outlive the site.
FacebookSite::FacebookSite(StateStore& store, HangGate& gate)
    : m_store(store)
    , m_gate(gate)
{
}

// The Context is built before fault checks because the fault lookup needs its account id and
// request target.
void FacebookSite::handle(const httplib::Request& request, httplib::Response& response)
{
    Context context(m_store, m_sessions, m_gate, request, response);
    // Slow is checked first, so when both kinds are queued this request takes only the Slow fault
    // and the Hang one waits for a later request.
    if (const auto slow = m_store.takeFault(context.accountId(), FaultKind::Slow, context.target())) {
        answerSlowly(request, response, slow->value("ms").toInt());
        return;
    }
    if (m_store.takeFault(context.accountId(), FaultKind::Hang, context.target())) {
        answerHung(m_gate, response);
        return;
    }
    dispatch(context);
}

// The real dispatch runs later into a separate response whose body is dropped. Only its status
// reaches the page, so a save refused with 403 shows "403" in #slow_answer, while its effects on
// the store still take place.
void FacebookSite::answerSlowly(const httplib::Request& request, httplib::Response& response, int ms)
{
    // The page that follows after ms gives the status of the site's answer.
    Sandbox::answerSlowly(response, "text/html; charset=utf-8", ms, [this, &request] {
        httplib::Response answer;
        Context later(m_store, m_sessions, m_gate, request, answer);
        dispatch(later);
        return "<!DOCTYPE html><html id=\"facebook\"><head><title>Saved</title></head>"
               "<body><p id=\"slow_answer\">"
            + std::to_string(answer.status) + "</p></body></html>";
    });
}

void FacebookSite::dispatch(Context& context)
{
    const QString path = context.path();
    const QString method = QString::fromStdString(context.request.method);
    // Resources are served before the checkpoint check and route lookup, so they need neither a
    // session nor a route.
    if (method == QLatin1String("GET") && path.startsWith(QLatin1String("/rsrc/"))) {
        serveResource(context);
        return;
    }
    // While a check is pending, a GET is sent to the checkpoint page and any other method is
    // refused with 403.
    if (context.session && !context.session->checkpoint.isEmpty() && !allowedDuringCheckpoint(path)) {
        if (method == QLatin1String("GET"))
            context.redirect(QStringLiteral("/checkpoint/?next"));
        else
            context.fail(403, QStringLiteral("Please complete the security check."));
        return;
    }

    // The loop does not stop at the first match, so if a method and path pair were listed twice
    // the last entry would win.
    const Route* route = nullptr;
    for (const Route& candidate : kRoutes) {
        if (method == QLatin1String(candidate.method) && path == QLatin1String(candidate.path))
            route = &candidate;
    }
    // The patterns are tried only when no fixed route matched. They accept a first segment of
    // letters, digits, dots and underscores, as in GET /someuser/about. The static routes carry an
    // empty path because they are never matched by path.
    static const QRegularExpression activityLog(QStringLiteral("^/[A-Za-z0-9._]+/allactivity$"));
    static const Route kActivityRoute = { "GET", "", activityLogPage, Access::Session };
    if (!route && method == QLatin1String("GET") && activityLog.match(path).hasMatch())
        route = &kActivityRoute;
    static const QRegularExpression profileAbout(QStringLiteral("^/[A-Za-z0-9._]+/about$"));
    static const Route kProfileAboutRoute = { "GET", "", profileAboutPage, Access::Session };
    if (!route && method == QLatin1String("GET") && profileAbout.match(path).hasMatch())
        route = &kProfileAboutRoute;
    if (!route) {
        context.fail(404, QStringLiteral("Sorry, this page isn't available."));
        return;
    }

    // The next parameter carries the full percent-encoded target, so the query string survives the
    // login.
    if (route->access != Access::Anyone && !context.loggedIn()) {
        if (method == QLatin1String("GET") && !path.startsWith(QLatin1String("/ajax/")))
            context.redirect(
                QStringLiteral("/login.php?next=%1").arg(QString::fromUtf8(QUrl::toPercentEncoding(context.target()))));
        else
            context.fail(403, QStringLiteral("Please log in."));
        return;
    }
    if (route->access == Access::SessionPost && !context.checkDtsg())
        return;
    route->handler(context);
}

} // namespace Sandbox::Facebook
