// The applications tab: the rows of the apps the account uses with their editors, the friends'
// applications page with its check boxes, and instant personalization (its dialog, or its page
// of its own), next to the old-versions audience of the privacy pages.

#include "sandbox/FacebookAppsModel.h"
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace Sandbox::Facebook {

namespace {

// These are the post addresses of the forms built in this file. The personalization address may
// get an opt_out query added.
const char* const kEditorAction = "/settings/applications/edit_app_settings/submit";
const char* const kFriendsShareAction = "/settings/applications/friends_share/submit";
const char* const kPersonalizationAction = "/settings/applications/edit_personalization/submit";

// friendsSharePage pairs these labels with friendsShareBoxes() by index, so both lists must keep
// the same order and length (17 entries here).
const char* const kFriendsShareLabels[]
    = { "Bio", "Birthday", "Family and relationship", "Interested in", "Religious and political views", "My website",
          "If I'm online", "My status updates", "My photos", "My videos", "My links", "My notes", "Home town",
          "Current city", "Education and work", "Activities, interests, things I like", "My app activity" };

// The audience selector of an app's editor. Its menu is part of the page (the rows' audiences
// are not sections of their own) and a choice is only shown (its "data-value"): the editor's
// Save button sends it.
QString appSelector(const Context& context, const AppRow& row)
{
    QString items;
    // Each offered audience becomes one radio item. The item equal to the row's audience gets the
    // "checked" class and aria-checked="true". The label is escaped, and the raw key goes in
    // data-value.
    for (const QString& option : appAudienceOptions()) {
        const bool chosen = option == row.audience;
        items += QStringLiteral("<li class=\"uiMenuItem uiMenuItemRadio uiSelectorOption%1\" data-label=\"%2\" "
                                "data-value=\"%3\"><a class=\"itemAnchor\" role=\"menuitemradio\" href=\"#\" "
                                "aria-checked=\"%4\"><span class=\"itemLabel fsm\">%2</span></a></li>")
                     .arg(chosen ? QStringLiteral(" checked") : QString(), Html::escape(context.label(option)), option,
                         chosen ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // The current audience label is used both as the button text and as its aria-label.
    const QString label = Html::escape(context.label(row.audience));
    return QStringLiteral(
        "<div class=\"uiSelector inlineBlock audienceSelector dynamicIconSelector uiSelectorNormal\" "
        "data-section=\"app_%1\" data-value=\"%2\" data-audience-save=\"form\"><div class=\"uiToggle wrap\">"
        "<a class=\"uiSelectorButton uiButton uiButtonSuppressed\" role=\"button\" href=\"#\" aria-haspopup=\"1\" "
        "rel=\"toggle\" aria-label=\"%3\"><span class=\"uiButtonText\">%3</span></a>"
        "<div class=\"uiSelectorMenuWrapper uiToggleFlyout\"><div role=\"menu\" class=\"uiMenu uiSelectorMenu\">"
        "<ul class=\"uiMenuInner\">%4</ul></div></div></div></div>")
        .arg(row.id, row.audience, label, items);
}

// The editor of one app: a form in the list layout; in the newer layout a box that the page
// script places inside the row's link.
QString appEditor(const Context& context, const AppRow& row, bool settingsPage)
{
    // The Remove link appears only for rows with nonRequired set, and it carries the app id in its
    // query.
    const QString revoke = row.nonRequired
        ? QStringLiteral("<div class=\"appPermissions\"><span class=\"fcg\">This app can also post on your behalf "
                         "and see your friends list.</span> <a class=\"uiLinkButton\" "
                         "href=\"/ajax/settings/apps/revoke_permission.php?app_id=%1\">Remove</a></div>")
              .arg(row.id)
        : QString();
    const QString name = Html::escape(row.name);
    // The settingsPage layout returns a box with no form, token or app_id. The list layout returns
    // a complete form that posts fb_dtsg and app_id to kEditorAction.
    if (settingsPage) {
        return QStringLiteral("<div class=\"appEditor uiBoxGray bottomBorder\"><div class=\"lfloat\">%1</div>"
                              "<div class=\"mbs\">App visibility and posts audience</div>%2%3"
                              "<div class=\"appEditorButtons\"><input type=\"submit\" value=\"Save\"> "
                              "<a class=\"uiButton cancel\" href=\"#\" role=\"button\">Cancel</a></div></div>")
            .arg(name, appSelector(context, row), revoke);
    }
    return QStringLiteral("<form class=\"appEditor\" method=\"post\" action=\"%1\">"
                          "<input type=\"hidden\" name=\"fb_dtsg\" value=\"%2\">"
                          "<input type=\"hidden\" name=\"app_id\" value=\"%3\">"
                          "<div class=\"uiBoxGray bottomborder\"><a class=\"uiIconText\" "
                          "href=\"/apps/application.php?id=%3\">%4</a>"
                          "<div class=\"mbs\">Visibility of app and posts:</div>%5%6"
                          "<div class=\"appEditorButtons\"><label class=\"uiButton uiButtonConfirm\">"
                          "<input type=\"submit\" value=\"Save\"></label> "
                          "<a class=\"uiButton cancel\" href=\"#\" role=\"button\">Cancel</a></div></div></form>")
        .arg(QLatin1String(kEditorAction), Html::escape(context.session->dtsg), row.id, name, appSelector(context, row),
            revoke);
}

QString appsList(const Context& context, const AppsState& state, const QString& openId)
{
    // In the settingsPage layout the rows are only links that carry data-app-id, and no editor is
    // rendered here. appEditorFragment supplies the editor instead.
    if (state.layout == QLatin1String("settingsPage")) {
        QString rows;
        for (const AppRow& row : state.rows) {
            rows += QStringLiteral("<li class=\"_5b6s\"><a class=\"_appEdit\" href=\"#\" data-app-id=\"%1\" "
                                   "aria-label=\"Edit Settings for %2\"><span class=\"appName\">%2</span> "
                                   "<span class=\"appSummary fcg\">%3</span></a></li>\n")
                        .arg(row.id, Html::escape(row.name), Html::escape(context.label(row.audience)));
        }
        return QStringLiteral("<div id=\"SettingsPage_Content\"><div class=\"_4-u2\"><h3>Logged in with "
                              "Facebook</h3><a href=\"/about/privacy/your-info\">Learn more about your information"
                              "</a></div><ul class=\"uiList\">\n%1</ul></div>\n")
            .arg(rows);
    }
    QString rows;
    for (const AppRow& row : state.rows) {
        // The row whose id equals the app_id parameter gets the "openPanel" class and its editor
        // inline. With no app_id, the rows usually stay closed.
        const bool open = row.id == openId;
        rows += QStringLiteral("<li class=\"appRow clearfix%1\" data-app-id=\"%2\"><a class=\"appRowLink\" "
                               "href=\"/apps/view_permissions.php?app_id=%2\"><span class=\"appName\">%3</span></a> "
                               "<span class=\"appSummary fcg\">%4</span><div class=\"appEditorSlot\">%5</div></li>\n")
                    .arg(open ? QStringLiteral(" openPanel") : QString(), row.id, Html::escape(row.name),
                        Html::escape(context.label(row.audience)), open ? appEditor(context, row, false) : QString());
    }
    return QStringLiteral("<div id=\"app-settings-page\" class=\"fbSettingsApps\"><h3>Apps you use</h3>"
                          "<ul class=\"uiList\">\n%1</ul></div>\n")
        .arg(rows);
}

QString listRow(const QString& label, const QString& link)
{
    // The label is escaped, but the link is inserted as given, so callers pass ready-made markup.
    return QStringLiteral("<li class=\"fbSettingsListItem clearfix uiListItem\"><div class=\"fbSettingsListLink\">"
                          "<span class=\"fbSettingsListItemLabel\">%1</span>"
                          "<span class=\"fbSettingsListItemContent\">%2</span></div></li>\n")
        .arg(Html::escape(label), link);
}

// The address of the personalization dialog's form: "opt_out=1" while it is on (sending the
// form turns it off), "opt_out=0" while it is off.
QString personalizationFormAction(const AppsState& state)
{
    // Without optOutParam the plain address is used. With it, an account whose personalization is
    // on gets "...submit?opt_out=1", since sending the form turns it off.
    if (!state.optOutParam)
        return QLatin1String(kPersonalizationAction);
    return QStringLiteral("%1?opt_out=%2")
        .arg(QLatin1String(kPersonalizationAction), state.instantPersonalization ? "1" : "0");
}

QString mainRows(const AppsState& state)
{
    QString rows;
    // The "page" mode links to a page of its own. Any other mode gives the Edit link a
    // data-opt-out flag and the dialog's form address, escaped for use in an attribute.
    if (state.personalization == QLatin1String("page")) {
        rows += listRow(QStringLiteral("Instant personalization"),
            QStringLiteral("<a href=\"/settings/applications/personalization.php\">Edit</a>"));
    } else {
        rows += listRow(QStringLiteral("Instant personalization"),
            QStringLiteral("<a href=\"/settings/applications/edit_personalization/\" data-opt-out=\"%1\" "
                           "data-form-action=\"%2\">Edit</a>")
                .arg(state.instantPersonalization ? "1" : "0", Html::escape(personalizationFormAction(state))));
    }
    // "php" picks the .php address, and any other value picks the address with the trailing slash.
    const QString friendsShare = state.friendsShareLink == QLatin1String("php")
        ? QStringLiteral("/settings/applications/friends_share.php")
        : QStringLiteral("/settings/applications/platform_friends_share/");
    rows += listRow(QStringLiteral("Apps others use"), QStringLiteral("<a href=\"%1\">Edit</a>").arg(friendsShare));
    return rows;
}

QString friendsSharePage(const Context& context, const AppsState& state)
{
    QString boxes;
    // The same index i picks both the box name and its label. A box is checked when its name is in
    // friendsShareOn and disabled when it is in friendsShareDisabled, and it may be both.
    for (qsizetype i = 0; i < friendsShareBoxes().size(); ++i) {
        const QString& name = friendsShareBoxes().at(i);
        boxes += QStringLiteral("<li><label><input type=\"checkbox\" name=\"%1\" value=\"1\"%2%3> %4</label></li>\n")
                     .arg(name, state.friendsShareOn.contains(name) ? QStringLiteral(" checked") : QString(),
                         state.friendsShareDisabled.contains(name) ? QStringLiteral(" disabled") : QString(),
                         QLatin1String(kFriendsShareLabels[i]));
    }
    return QStringLiteral("<div class=\"fbSettingsEditor\"><div class=\"mbs\">Apps others use</div>"
                          "<div class=\"fcg\">People who can see your info can bring it with them when they use apps. "
                          "Use this setting to control the categories of information people can bring with them."
                          "</div><form method=\"post\" action=\"%1\" class=\"fbSettingsFriendsShare\">"
                          "<input type=\"hidden\" name=\"fb_dtsg\" value=\"%2\"><ul class=\"uiList\">\n%3</ul>"
                          "<label class=\"uiButton uiButtonConfirm\"><input type=\"submit\" value=\"Save Changes\">"
                          "</label></form></div>")
        .arg(QLatin1String(kFriendsShareAction), Html::escape(context.session->dtsg), boxes);
}

QString personalizationPage(const AppsState& state)
{
    return QStringLiteral("<div class=\"fbSettingsEditor\"><div class=\"mbs\">Instant personalization</div>"
                          "<div class=\"fcg\">Partner sites use your public information to personalise your "
                          "experience.</div><label><input type=\"checkbox\" name=\"instant_personalization_checkbox\" "
                          "value=\"1\"%1> Enable instant personalization on partner websites</label></div>")
        .arg(state.instantPersonalization ? QStringLiteral(" checked") : QString());
}

QString oldVersionsPart(Context& context, const QString& open)
{
    // The "dialog" variant puts the selector in the page through audienceControl. Any other
    // variant shows a section row, whose editor opens when section=old_versions.
    const AudienceSetting oldVersions = audienceSetting(context.account, "old_versions");
    if (oldVersions.variant == QLatin1String("dialog")) {
        // The newer page: the old-versions audience sits in the page itself, next to a hidden
        // selector of an unused form.
        return QStringLiteral("<div class=\"fbSettingsOldVersions\"><div class=\"mbs\">Old versions of Facebook for "
                              "mobile</div><div class=\"fcg\">This setting controls the privacy of things you post "
                              "using old Facebook mobile apps.</div><div class=\"hidden_elem\">"
                              "<div class=\"uiSelector inlineBlock audienceSelector\" data-section=\"unused\">"
                              "<div class=\"wrap\"><a href=\"#\" rel=\"toggle\" aria-label=\"%1\">"
                              "<span class=\"uiButtonText\">%1</span></a></div></div></div>%2</div>")
            .arg(Html::escape(context.label("only_me")), audienceControl(context, "old_versions"));
    }
    // "old_versions" must be a known section, because def is used without a check.
    const AudienceSectionDef* def = audienceSection("old_versions");
    return sectionList(QStringLiteral("Old versions"),
        sectionRow({ "old_versions", "applications", def->title, audienceSummary(context, oldVersions), def->ajaxify,
            open == QLatin1String("old_versions") ? audienceEditor(context, *def) : QString() }));
}

std::optional<AppRow> requestedRow(Context& context)
{
    // The state is local to this function, so the row is copied out. An unknown or missing app_id
    // sends a 404 and returns empty.
    const AppsState state = appsState(context.account);
    if (const AppRow* row = findAppRow(state, context.param("app_id")))
        return *row;
    context.fail(404, QStringLiteral("Unknown app."));
    return std::nullopt;
}

bool saveApps(Context& context, const std::function<void(QJsonObject&)>& change)
{
    // The change runs inside the store update, and the account is then reloaded so that appsState
    // reads the new values.
    const bool saved = context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        change(account);
        return true;
    });
    context.reloadAccount();
    return saved;
}

} // namespace

void applicationsTab(Context& context)
{
    const AppsState state = appsState(context.account);
    const QString open = context.param("section");
    QString body;
    // The friends_share and personalization sections each replace the whole body. Anything else
    // shows the main rows, the old-versions part and the app list, with app_id opening that app's
    // editor.
    if (open == QLatin1String("friends_share")) {
        body = friendsSharePage(context, state);
    } else if (open == QLatin1String("personalization")) {
        body = personalizationPage(state);
    } else {
        body = sectionList(QStringLiteral("Apps"), mainRows(state)) + oldVersionsPart(context, open)
            + appsList(context, state, context.param("app_id"));
    }
    context.page(QStringLiteral("App Settings"),
        settingsLayout(context, "applications", QStringLiteral("App Settings"), body), PageOptions { true, true });
}

void appPermissionsPage(Context& context)
{
    const QString id = context.param("app_id");
    // The id is percent-encoded so it stays one query value. For example, "a&b" becomes "a%26b".
    context.redirect(
        QStringLiteral("/settings?tab=applications&app_id=%1").arg(QString::fromUtf8(QUrl::toPercentEncoding(id))));
}

void appEditorFragment(Context& context)
{
    if (const std::optional<AppRow> row = requestedRow(context)) {
        // The layout parameter chooses between the two editor forms and should match the layout of
        // the page asking.
        const bool settingsPage = context.param("layout") == QLatin1String("settingsPage");
        context.json(QJsonObject { { "ok", true }, { "html", appEditor(context, *row, settingsPage) } });
    }
}

void appSettingsSubmit(Context& context)
{
    const std::optional<AppRow> row = requestedRow(context);
    if (!row)
        return;
    const QString audience = context.param("audience");
    // An unknown app has already got a 404. An audience outside appAudienceOptions() gets a 400,
    // and nothing is written.
    if (!appAudienceOptions().contains(audience)) {
        context.fail(400, QStringLiteral("This audience is not offered here."));
        return;
    }
    saveApps(context, [&](QJsonObject& account) { setAppAudience(account, row->id, audience); });
    context.json(QJsonObject { { "ok", true }, { "value", audience }, { "label", context.label(audience) } });
}

void appRevokeSubmit(Context& context)
{
    if (const std::optional<AppRow> row = requestedRow(context)) {
        saveApps(context, [&](QJsonObject& account) { revokeAppPermissions(account, row->id); });
        context.json(QJsonObject { { "ok", true } });
    }
}

void friendsSharePageLink(Context& context)
{
    context.redirect(QStringLiteral("/settings?tab=applications&section=friends_share"));
}

void friendsShareSubmit(Context& context)
{
    QStringList checked;
    // Only the names in friendsShareBoxes() are read, and only the value "1" counts. A box left
    // unchecked is absent from the post, so setFriendsShare receives the complete list of boxes
    // that are on.
    for (const QString& name : friendsShareBoxes()) {
        if (context.param(name.toLatin1().constData()) == QLatin1String("1"))
            checked << name;
    }
    saveApps(context, [&](QJsonObject& account) { setFriendsShare(account, checked); });
    context.redirect(QStringLiteral("/settings?tab=applications&section=friends_share"));
}

void personalizationPageLink(Context& context)
{
    context.redirect(QStringLiteral("/settings?tab=applications&section=personalization"));
}

void personalizationDialogSubmit(Context& context)
{
    // opt_out is inverted: "0" turns personalization on and "1" turns it off. The reply gives the
    // new state and the next form address. For example, after turning it off, formAction carries
    // opt_out=0.
    const QString optOut = context.param("opt_out");
    if (optOut != QLatin1String("0") && optOut != QLatin1String("1")) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    saveApps(context, [&](QJsonObject& account) { setInstantPersonalization(account, optOut == QLatin1String("0")); });
    const AppsState state = appsState(context.account);
    context.json(QJsonObject {
        { "ok", true }, { "on", state.instantPersonalization }, { "formAction", personalizationFormAction(state) } });
}

void personalizationSave(Context& context)
{
    // Here "1" means on and "0" means off, the opposite of the dialog's opt_out.
    const QString enabled = context.param("enabled");
    if (enabled != QLatin1String("0") && enabled != QLatin1String("1")) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    saveApps(context, [&](QJsonObject& account) { setInstantPersonalization(account, enabled == QLatin1String("1")); });
    context.json(QJsonObject { { "ok", true }, { "on", enabled == QLatin1String("1") } });
}

} // namespace Sandbox::Facebook
