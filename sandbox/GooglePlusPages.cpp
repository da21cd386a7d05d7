/*
 * Serves the Google+ site's pages: the home page, the shared endorsements form and its submit, and
 * a profile's about page found by the id in its path. The endorsements page and its submit both
 * work on the session account's FShareEndorsements setting. The page shows it checked and, where
 * isDisabled says so, disabled. The submit writes it through the store after a fixed pause, then
 * answers a script with JSON and a plain form post with a redirect back to the page. The about
 * page reads an account from the store by the path's id, not the session's account, and shows only
 * the tabs whose flags are on.
 */
#include "sandbox/GoogleContext.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/GooglePages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace Sandbox::Google {

namespace {

// Every store lookup and update in this file goes to the Google account list.
constexpr auto kGoogleList = StateStore::AccountList::Google;
// The pause before the endorsements save, the same length as the saves on the settings site.
constexpr std::chrono::milliseconds kSaveTime { 200 };

// Filled by Html::fill: {{checked}} and {{disabled}} are either empty or an attribute with its
// leading space, so the input tag stays well formed. The confirmation dialog is sent hidden
// (display:none).
const char* const kEndorsements = R"HTML(<div class="Ybb">
<h1 class="Zbb">Shared endorsements</h1>
<p class="acb">Your profile name and photo might appear in ads next to the things you +1, review or follow.</p>
<form id="sa-form" method="post" action="/settings/endorsements">
<input type="hidden" name="at" value="{{at}}">
<div class="bcb"><input type="checkbox" id="pbe" name="pbe" value="on"{{checked}}{{disabled}}> <label for="pbe">Based upon my activity, Google may show my name and profile photo in shared endorsements that appear in ads.</label></div>
<div class="ccb"><input type="submit" class="dcb" value="{{save}}"></div>
</form>
<div class="s8c ecb" role="status" aria-live="polite">{{status}}</div>
<div class="fcb" style="display:none"><div class="gcb" role="dialog" aria-labelledby="sa-confirm-title">
<div class="hcb" id="sa-confirm-title">Change shared endorsements?</div>
<p class="icb">This changes how your name and photo may appear in ads.</p>
<div class="jcb"><button type="button" name="yes" class="kcb">{{yes}}</button> <button type="button" name="cancel" class="kcb">{{cancel}}</button></div>
</div></div>
</div>
)HTML";

// Only the exact header value "XMLHttpRequest" counts as a script's request; that choice decides
// between a JSON answer and a redirect in endorsementsPage's submit.
bool fromScript(const Context& context)
{
    return context.request.get_header_value("X-Requested-With") == "XMLHttpRequest";
}

} // namespace

// A visitor who is not signed in goes to sign-in. An account with hasProfile goes to its own about
// page, so the account with id 42 lands on /42/about. Anyone else gets the join prompt.
void plusHome(Context& context)
{
    if (!context.signedIn()) {
        context.redirect(context.signInUrl());
        return;
    }
    if (context.account.value("hasProfile").toBool()) {
        context.redirect(QLatin1Char('/') + context.accountId() + QStringLiteral("/about"));
        return;
    }
    context.page(QStringLiteral("Google+"),
        QStringLiteral("<div class=\"Ypa\"><h1 class=\"rna\">Join Google+</h1><p>Create your public Google+ profile "
                       "to share with the people you choose.</p></div>"));
}

// The session's "at" token goes into a hidden field for the submit. The status line shows the
// saved text only when the URL has the "saved" parameter, which the submit's redirect adds.
void endorsementsPage(Context& context)
{
    const Labels& labels = context.labels();
    const QString body = Html::fill(QString::fromUtf8(kEndorsements),
        { { "at", Html::escape(context.session->at) },
            { "checked", flagSetting(context.account, "FShareEndorsements") ? QStringLiteral(" checked") : QString() },
            { "disabled", isDisabled(context.account, "FShareEndorsements") ? QStringLiteral(" disabled") : QString() },
            { "save", Html::escape(labels.save) }, { "yes", Html::escape(labels.yes) },
            { "cancel", Html::escape(labels.cancel) },
            { "status", context.hasParam("saved") ? Html::escape(labels.saved) : QString() } });
    PageOptions options;
    options.scripts = { QStringLiteral("google-endorsements.js") };
    // The script gets the stored flag as "pbe" in its environment, next to the checkbox's own
    // state.
    options.env = QJsonObject { { "pbe", flagSetting(context.account, "FShareEndorsements") } };
    context.page(QStringLiteral("Shared endorsements"), body, options);
}

void endorsementsSubmit(Context& context)
{
    // A checked box posts pbe=on; no field or any other value reads as false.
    const bool share = context.param("pbe") == QLatin1String("on");
    // A disabled setting refuses only a real change: posting the value it already holds passes on
    // and is saved unchanged.
    if (isDisabled(context.account, "FShareEndorsements")
        && share != flagSetting(context.account, "FShareEndorsements")) {
        context.fail(409, QStringLiteral("This setting can't be changed."));
        return;
    }
    std::this_thread::sleep_for(kSaveTime);
    const bool saved = context.store.updateAccount(
        context.accountId(),
        [share](QJsonObject& account) {
            // The lambda returns true so that updateAccount goes on to store the change.
            setSetting(account, "FShareEndorsements", share);
            return true;
        },
        kGoogleList);
    if (!saved) {
        context.fail(500, QStringLiteral("The change could not be saved."));
        return;
    }
    // A script gets the new value echoed back; a plain post returns to the page with saved=1,
    // which turns on the status text.
    if (fromScript(context))
        context.json(QJsonObject { { "ok", true }, { "pbe", share } });
    else
        context.redirect(QStringLiteral("/settings/endorsements?saved=1"));
}

void profileAboutPage(Context& context)
{
    // For the path "/42/about", section 1 is "42".
    const QString id = context.path().section(QLatin1Char('/'), 1, 1);
    const std::optional<QJsonObject> account = context.store.account(id, kGoogleList);
    // An unknown id and an account without a profile get the same 404.
    if (!account || !account->value("hasProfile").toBool()) {
        context.fail(404, QStringLiteral("That's an error. The requested URL was not found on this server."));
        return;
    }
    // The same four flags and labels as the settings page's profile tabs; About and Posts are
    // shown always.
    const std::pair<const char*, const char*> tabs[] = {
        { "FShowProfileTabsPhotos", "Photos" },
        { "FShowProfileTabsVideos", "YouTube" },
        { "FShowProfileTabsPlusOne", "+1's" },
        { "FShowProfileTabsReviews", "Reviews" },
    };
    QString tabList = QStringLiteral("<span class=\"Sna\" role=\"tab\">About</span><span class=\"Sna\" role=\"tab\">"
                                     "Posts</span>");
    for (const auto& [name, label] : tabs) {
        if (flagSetting(*account, name))
            tabList += QStringLiteral("<span class=\"Sna\" role=\"tab\">%1</span>").arg(QLatin1String(label));
    }
    // The Send message button appears only while FAllowSendMessageFromProfile is on.
    const QString message = flagSetting(*account, "FAllowSendMessageFromProfile")
        ? QStringLiteral("<div class=\"Tna\" role=\"button\" tabindex=\"0\">Send message</div>")
        : QString();
    // The name and id are escaped in the body; the tab labels come from the fixed table above.
    context.page(account->value("name").toString() + QStringLiteral(" - About - Google+"),
        QStringLiteral("<div class=\"Ypa\" data-id=\"%1\"><h1 class=\"rna\">%2</h1>%3\n<div class=\"Rna\" "
                       "role=\"tablist\">%4</div></div>\n")
            .arg(Html::escape(id), Html::escape(account->value("name").toString()), message, tabList));
}

} // namespace Sandbox::Google
