/*
 * Renders the /settings pages: a dispatcher that picks a tab, and the privacy, followers, videos
 * and general tabs. Each tab reads the normalised account through the model getters, builds its
 * list or form as HTML text, and hands it to settingsLayout and context.page. On the privacy tab,
 * the "section" request parameter chooses which row also shows its inline editor. The followers
 * and videos forms embed the session's fb_dtsg form token as a hidden input.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"

#include <utility>

namespace Sandbox::Facebook {

namespace {

// One row of an audience section. key must be listed in audienceSections, because def is used
// without a check. The editor is built only when openSection equals key, so a page with no
// "section" parameter shows summaries alone.
QString audienceRow(Context& context, const QString& key, const QString& openSection)
{
    const AudienceSectionDef* def = audienceSection(key);
    const AudienceSetting setting = audienceSetting(context.account, key);
    return sectionRow({ key, def->tab, def->title, audienceSummary(context, setting), def->ajaxify,
        openSection == key ? audienceEditor(context, *def) : QString() });
}

// The title is escaped but body is inserted as raw HTML, so callers pass markup they have built
// and escaped themselves; closeControl is appended after the body.
QString editor(const QString& title, const QString& body)
{
    return QStringLiteral("<div class=\"fbSettingsEditor uiBoxGray\"><div class=\"mbs\">%1</div>%2%3</div>")
        .arg(Html::escape(title), body, closeControl());
}

// Any value other than "basic" checks the strict radio button, so exactly one of the two is always
// checked. normaliseAccount limits the stored value to these two.
QString messageFilterEditor(const Context& context)
{
    const bool basic = choiceSetting(context.account, "messagefilter") == QLatin1String("basic");
    return editor(QStringLiteral("Whose messages do I want filtered into my Inbox?"),
        QStringLiteral("<div class=\"messageFilterOption\"><label><input type=\"radio\" name=\"message_filter\" "
                       "value=\"basic\"%1> Basic Filtering</label><div class=\"fcg\">Mostly friends' messages will go "
                       "to your Inbox.</div></div>"
                       "<div class=\"messageFilterOption\"><label><input type=\"radio\" name=\"message_filter\" "
                       "value=\"strict\"%2> Strict Filtering</label><div class=\"fcg\">Mostly only messages from "
                       "friends will go to your Inbox.</div></div>")
            .arg(basic ? QStringLiteral(" checked") : QString(), basic ? QString() : QStringLiteral(" checked")));
}

QString searchEditor(const Context& context)
{
    return editor(QStringLiteral("Do you want other search engines to link to your timeline?"),
        QStringLiteral("<label><input type=\"checkbox\" name=\"search_filter_public\" value=\"1\"%1> Let other search "
                       "engines link to your timeline</label>")
            .arg(flagSetting(context.account, "publicSearch") ? QStringLiteral(" checked") : QString()));
}

// Static markup that reads no account state: the button opens the confirmation dialog and carries
// the commit address in data-commit.
QString masherEditor()
{
    return editor(QStringLiteral("Limit the audience for posts you've shared with friends of friends or Public?"),
        QStringLiteral(
            "<p>If you use this tool, content on your timeline you've shared with friends of friends or "
            "Public will change to Friends.</p><a class=\"uiButton\" href=\"/ajax/privacy/masher_confirm.php\" "
            "rel=\"dialog\" role=\"button\" data-commit=\"/ajax/privacy/masher.php\">Limit Old Posts</a>"));
}

// The tabs of /settings; an unknown tab shows the general one, as the site did.
using TabPage = void (*)(Context&);
// Matched by exact name against the "tab" parameter; the general tab is not listed because it is
// the fallback.
const std::pair<const char*, TabPage> kTabs[] = {
    { "privacy", privacyTab },
    { "followers", followersTab },
    { "applications", applicationsTab },
    { "videos", videosTab },
    { "timeline", timelineTab },
    { "ads", adsTab },
};

} // namespace

// A missing "tab" parameter ends up in generalTab too, which also covers every name not in kTabs.
void settingsPage(Context& context)
{
    const QString tab = context.param("tab");
    for (const auto& [name, page] : kTabs) {
        if (tab == QLatin1String(name)) {
            page(context);
            return;
        }
    }
    generalTab(context);
}

// Builds three section lists from a mix of audience rows and fixed rows. Because each row compares
// its own key with the single "section" value, at most one row on the page shows its editor.
void privacyTab(Context& context)
{
    const QString open = context.param("section");
    // The Activity Log row is a plain list item with a link rather than a section row, so it never
    // gets an editor.
    const QString activityLog
        = context.profileUrl() + QStringLiteral("/allactivity?privacy_source=privacy_settings_page");
    QString stuff = audienceRow(context, "composer", open);
    stuff
        += QStringLiteral("<li class=\"fbSettingsListItem clearfix uiListItem\"><div class=\"fbSettingsListLink\">"
                          "<span class=\"fbSettingsListItemLabel\">Review all your posts and things you're tagged in"
                          "</span><span class=\"fbSettingsListItemContent\"><a href=\"%1\">Use Activity Log</a></span>"
                          "</div></li>\n")
               .arg(Html::escape(activityLog));
    // Only the summary shows the pastPostsLimited flag; the masher editor looks the same whether
    // or not past posts are already limited.
    stuff += sectionRow(
        { "masher", "privacy", "Limit the audience for posts you've shared with friends of friends or Public?",
            flagSetting(context.account, "pastPostsLimited") ? QStringLiteral("Limited")
                                                             : QStringLiteral("Limit Past Posts"),
            "/ajax/settings/privacy/masher.php", open == QLatin1String("masher") ? masherEditor() : QString() });

    QString contact = audienceRow(context, "canfriend", open);
    contact += sectionRow({ "messagefilter", "privacy", "Whose messages do I want filtered into my Inbox?",
        choiceSetting(context.account, "messagefilter") == QLatin1String("basic") ? QStringLiteral("Basic Filtering")
                                                                                  : QStringLiteral("Strict Filtering"),
        "/ajax/settings/privacy/messagefilter.php",
        open == QLatin1String("messagefilter") ? messageFilterEditor(context) : QString() });

    QString lookup = audienceRow(context, "findemail", open);
    lookup += audienceRow(context, "findphone", open);
    // The summary reads "Yes" or "No" from publicSearch, the same flag that checks the box in
    // searchEditor.
    lookup += sectionRow({ "search", "privacy", "Do you want other search engines to link to your timeline?",
        flagSetting(context.account, "publicSearch") ? QStringLiteral("Yes") : QStringLiteral("No"),
        "/ajax/settings/privacy/search.php", open == QLatin1String("search") ? searchEditor(context) : QString() });

    context.page(QStringLiteral("Privacy Settings and Tools"),
        settingsLayout(context, "privacy", QStringLiteral("Privacy Settings and Tools"),
            sectionList(QStringLiteral("Who can see my stuff?"), stuff)
                + sectionList(QStringLiteral("Who can contact me?"), contact)
                + sectionList(QStringLiteral("Who can look me up?"), lookup)),
        PageOptions { true, true });
}

// Shows the current follow choice as the toggle text, and puts the labels of both possible choices
// in data attributes. context.nextId supplies the toggle's id, and the session's form token goes
// into a hidden input of the form.
void followersTab(Context& context)
{
    const QString value = choiceSetting(context.account, "follow");
    const QString body
        = QStringLiteral(
            "<form action=\"/ajax/follow/enable_follow.php\" method=\"post\" class=\"fbSettingsFollowForm\">"
            "<div class=\"fbSettingsEditor\"><div class=\"mbs\">Who Can Follow Me</div>"
            "<div class=\"fcg\">Followers see your posts in News Feed. Friends follow your posts by default.</div>"
            "<div class=\"uiPopover _4jme\" data-label-public=\"%1\" data-label-friends=\"%2\"><a id=\"%3\" "
            "class=\"_p uiButton\" href=\"#\" rel=\"toggle\" aria-haspopup=\"true\" role=\"button\">%4</a></div>"
            "<input type=\"hidden\" name=\"fb_dtsg\" value=\"%5\"></div></form>")
              .arg(Html::escape(context.label("public")), Html::escape(context.label("friends")), context.nextId(),
                  Html::escape(context.label(value)), Html::escape(context.session->dtsg));
    context.page(QStringLiteral("Follower Settings"),
        settingsLayout(context, "followers", QStringLiteral("Follower Settings"), body), PageOptions { true, true });
}

// The select carries no name; its data-flag-input names the hidden autoplay_enabled input that
// holds the posted value. That input starts as "1" or "0" to match the selected option.
void videosTab(Context& context)
{
    const bool on = flagSetting(context.account, "autoplay");
    const QString body
        = QStringLiteral(
            "<form method=\"post\" action=\"/ajax/settings/videos/autoplay.php\" class=\"fbSettingsVideosForm\">"
            "<div class=\"fbSettingsEditor\"><div class=\"mbs\">Auto-Play Videos</div>"
            "<select data-flag-input=\"autoplay_enabled\"><option value=\"1\"%1>On</option><option "
            "value=\"0\"%2>Off</option>"
            "</select><input type=\"hidden\" name=\"autoplay_enabled\" value=\"%3\">"
            "<input type=\"hidden\" name=\"fb_dtsg\" value=\"%4\"></div></form>")
              .arg(on ? QStringLiteral(" selected") : QString(), on ? QString() : QStringLiteral(" selected"),
                  on ? QStringLiteral("1") : QStringLiteral("0"), Html::escape(context.session->dtsg));
    context.page(QStringLiteral("Video Settings"),
        settingsLayout(context, "videos", QStringLiteral("Video Settings"), body), PageOptions { true, true });
}

// Read-only rows: the Username row shows the profile address, not the raw username field. Titles
// are fixed literals inserted unescaped, while every value is escaped.
void generalTab(Context& context)
{
    QString rows;
    const std::pair<const char*, QString> fields[] = {
        { "Name", context.account.value("name").toString() },
        { "Username", context.profileUrl() },
        { "Email", context.account.value("email").toString() },
        { "Language", context.account.value("language").toString() },
    };
    for (const auto& [title, value] : fields) {
        rows += QStringLiteral(
            "<li class=\"fbSettingsListItem clearfix uiListItem\"><div class=\"fbSettingsListLink\">"
            "<span class=\"fbSettingsListItemLabel\">%1</span><span class=\"fbSettingsListItemContent\">"
            "%2</span></div></li>\n")
                    .arg(QLatin1String(title), Html::escape(value));
    }
    // The layout key here is "account", not a tab name from kTabs, and the list is built with an
    // empty heading.
    context.page(QStringLiteral("General Account Settings"),
        settingsLayout(context, "account", QStringLiteral("General Account Settings"), sectionList(QString(), rows)),
        PageOptions { true, true });
}

} // namespace Sandbox::Facebook
