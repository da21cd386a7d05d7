/*
 * Builds the /settings/plus page: a save status region, then five sections (interact,
 * notifications, general, profile, photos), each drawn from the session account's settings. Each
 * control is made by the GoogleControls helpers from a setting name, so the name put into the
 * markup is the key the control stands for. The whole content goes into the settings layout with
 * google-settings.js and a JSON environment from pageData. That environment carries what the
 * markup does not: the stored choice values with their display texts, the hangout rows and the
 * hangout notification flag. Nothing here saves; the page only reads the account.
 */
#include "sandbox/GoogleContext.h"
#include "sandbox/GoogleControls.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/GooglePages.h"
#include "sandbox/Html.h"

#include <QJsonArray>

namespace Sandbox::Google {

namespace {

// The notification check list: one row per event, an e-mail box (data-dest "1") and a phone
// box (data-dest "2"), keyed by the event's data-bid. The settings are "F" + "Email"/"Phone"
// + the row's name.
struct NotificationRow {
    // The data-bid both of the row's boxes carry.
    const char* bid;
    // Joined after "FEmail" or "FPhone" to give the setting name, e.g. "FEmailMentionsYouInPost".
    const char* name;
    // The row's text, and with an "Email: " or "Phone: " prefix the aria label of each box.
    const char* label;
};

// A titled run of rows, drawn as one header row spanning the table's three columns.
struct NotificationGroup {
    const char* title;
    QList<NotificationRow> rows;
};

// Built once on first use; the order here is the order of the rows on the page. Each row name is
// used as it stands, so it has to match its setting's name exactly.
const QList<NotificationGroup>& notificationGroups()
{
    static const QList<NotificationGroup> groups = {
        { "Posts",
            {
                { "4", "MentionsYouInPost", "Mentions me in a post" },
                { "21", "SharesPostWithYou", "Shares a post with me directly" },
                { "49", "SharesPostFromYourCircle", "Shares a post with a circle I'm in" },
                { "6", "CommentsYourPost", "Comments on a post I created" },
                { "7", "CommentsPostYouCommented", "Comments on a post after I comment on it" },
                { "69", "SharesYourContent", "Shares my content" },
            } },
        { "Circles",
            {
                { "1", "AddsYouToCircle", "Adds me to a circle" },
                { "67", "SuggestsTotAddToYorCircles", "Suggests people for my circles" },
                { "72", "MyContactJoinsGplus", "Someone I know joins Google+" },
            } },
        { "Photos",
            {
                { "10", "TagsYouInPhoto", "Tags me in a photo" },
                { "33", "TagsYourPhoto", "Tags one of my photos" },
                { "60", "SuggestsProfilePhoto", "Suggests a profile photo for me" },
                { "22", "CommentsPhotoYouTaged", "Comments on a photo after I'm tagged in it" },
                { "38", "SharesPhotoWithYou", "Shares a photo with me" },
            } },
        { "Hangouts",
            {
                { "39", "InvitesYouToVideo", "Invites me to a video call" },
                { "80", "StartsHangoutWithYou", "Starts a Hangout with me" },
            } },
        { "Events",
            {
                { "42", "InvitesYouToEvent", "Invites me to an event" },
                { "43", "RemindsAboutEvent", "Reminds me about an event" },
                { "44", "TakesActionOnYourEvent", "Takes action on an event I created" },
            } },
        { "Pages", { { "40", "InvitesYouToManagePages", "Invites me to manage a page" } } },
        { "Communities",
            {
                { "62", "InvitesYouToCommunity", "Invites me to a community" },
                { "63", "SharesWithYourCommunity", "Shares with a community I'm in" },
            } },
    };
    return groups;
}

// The label is escaped here; dest and bid are put in as given, since they come from fixed tables.
QString dataBox(
    const Context& context, const QString& dest, const QString& bid, const QString& name, const QString& label)
{
    return plainBox(context, name,
        QStringLiteral("data-dest=\"%1\" data-bid=\"%2\" aria-label=\"%3\"").arg(dest, bid, Html::escape(label)));
}

// The id and title go in unescaped, so callers pass literals; content is markup already built.
QString section(const char* id, const char* title, const QString& content)
{
    return QStringLiteral("<section class=\"Odb\" id=\"%1\"><h2 class=\"Pdb\">%2</h2>\n%3</section>\n")
        .arg(QLatin1String(id), QLatin1String(title), content);
}

// A row of the first table: the question, its help link (the row's key for a reader) and
// the control.
QString interactRow(const Context& context, const QString& question, const char* helpTopic, const QString& control)
{
    // With language "en" and topic "who_can_comment" this gives
    // /support/plus/?hl=en&p=who_can_comment; the whole URL is escaped when it goes into the href.
    const QString help = QStringLiteral("/support/plus/?hl=%1&p=%2")
                             .arg(context.account.value("language").toString(), QLatin1String(helpTopic));
    // The question is escaped; the control is markup and goes in as built.
    return QStringLiteral("<tr class=\"pqb\"><td class=\"Bqb\">%1 <a class=\"Hqb\" href=\"%2\" target=\"_blank\">"
                          "Learn more</a></td><td class=\"Cqb\">%3</td></tr>\n")
        .arg(Html::escape(question), Html::escape(help), control);
}

QString interactSection(const Context& context)
{
    // The hangout row has no selector, only a pop-up button; its choices and saved rows are sent
    // in the page data by pageData.
    const QString hangoutButton = QStringLiteral("<div role=\"button\" tabindex=\"0\" aria-haspopup=\"true\" "
                                                 "class=\"d-k-l b-c b-c-r qab\">%1</div>")
                                      .arg(Html::escape(context.labels().customize));
    // Three rows in fixed order: notifications, comments, hangouts.
    return section("interact", "Who can interact with you and your posts",
        QStringLiteral("<table class=\"Aqb\"><tbody>\n%1%2%3</tbody></table>\n")
            .arg(interactRow(context, QStringLiteral("Who can send you notifications?"), "who_can_notify_you",
                     privacySelector(context, QStringLiteral("EWhoCanSendYouNotifications"))),
                interactRow(context, QStringLiteral("Who can comment on your public posts?"), "who_can_comment",
                    privacySelector(context, QStringLiteral("EWhoCanCommentYourPosts"))),
                interactRow(context, QStringLiteral("Who can Hangout with you?"), "who_can_hangout", hangoutButton)));
}

QString notificationsSection(const Context& context)
{
    QString rows;
    for (const NotificationGroup& group : notificationGroups()) {
        // Each group starts with its own header row, then one row per event with its e-mail and
        // phone boxes.
        rows += QStringLiteral("<tr class=\"Rfb\"><th class=\"Wfb\" colspan=\"3\">%1</th></tr>\n")
                    .arg(QLatin1String(group.title));
        for (const NotificationRow& row : group.rows) {
            const QString name = QLatin1String(row.name);
            const QString label = QLatin1String(row.label);
            rows += QStringLiteral("<tr class=\"Sfb\"><td class=\"Tfb\">%1</td><td class=\"Ufb\">%2</td>"
                                   "<td class=\"Ufb\">%3</td></tr>\n")
                        .arg(Html::escape(label),
                            dataBox(context, "1", row.bid, "FEmail" + name, QStringLiteral("Email: ") + label),
                            dataBox(context, "2", row.bid, "FPhone" + name, QStringLiteral("Phone: ") + label));
        }
    }
    return section("notifications", "Receive notifications",
        QStringLiteral("<p class=\"Qdb\">Get notified by email or phone when someone...</p>\n"
                       "<table class=\"gqb\"><thead><tr><th></th><th class=\"Xfb\">Email</th>"
                       "<th class=\"Xfb\">Phone</th></tr></thead><tbody>\n%1</tbody></table>\n")
            .arg(rows));
}

QString generalSection(const Context& context)
{
    // The box of people outside the circles: with the id "gic", or (the page's other form)
    // only a class that contains "gic".
    const bool byId = context.account.value("gicById").toBool();
    QString lines;
    // This box carries the same data-dest and data-bid attributes as the notification rows, with
    // its own bid "37".
    lines += controlLine(dataBox(context, "1", "37", "FSubscriptFriends", "Email me about posts from my circles"),
        QStringLiteral("Email me when people in my circles post something new"));
    lines += controlLine(plainBox(context, "FSubscriptOutside", byId ? QStringLiteral("id=\"gic\"") : QString(),
                             byId ? QStringLiteral("Vfb") : QStringLiteral("a-gic-Lb")),
        QStringLiteral("Show posts from people outside my circles in my notifications"));
    lines += controlLine(plainBox(context, "FChangePresentation", QStringLiteral("id=\"accessibilityMode-optIn\"")),
        QStringLiteral("Change presentation for screen readers"));
    lines += controlLine(plainBox(context, "FAddHashtags", QStringLiteral("id=\"oz-settings-relateds-section\"")),
        QStringLiteral("Add related hashtags to my newly created posts"));
    // Location sharing is labelled through the span's id (ariaBox) rather than a controlLine.
    lines += QStringLiteral("<div class=\"dhc\">%1 <span class=\"Ifb\" id=\"loc-label\">Enable location sharing"
                            "</span></div>\n")
                 .arg(ariaBox(context, "FLocationSharing", "loc-label"));
    return section("general", "General", lines);
}

QString profileSection(const Context& context)
{
    QString lines = controlLine(plainBox(context, "FShowCommuntiesPosts",
                                    QStringLiteral("id=\"profiles-profiles-settings-profilePostVisibility\"")),
        QStringLiteral("Show your Google+ communities posts on the Posts tab of your profile"));
    // The same four flags as the profile about page, which shows a tab only when its flag here is
    // on.
    const std::pair<const char*, const char*> tabs[] = {
        { "FShowProfileTabsPhotos", "Photos" },
        { "FShowProfileTabsVideos", "YouTube" },
        { "FShowProfileTabsPlusOne", "+1's" },
        { "FShowProfileTabsReviews", "Reviews" },
    };
    QString tabLines;
    for (const auto& [name, label] : tabs) {
        // Each tab's label id comes from its setting, e.g. "tab-FShowProfileTabsPhotos".
        const QString labelId = QStringLiteral("tab-") + QLatin1String(name);
        tabLines += controlLine(ariaBox(context, name, labelId), QLatin1String(label), labelId);
    }
    QString iac = QStringLiteral("<div class=\"Jfb\">Show these tabs on your profile:\n%1</div>\n").arg(tabLines);
    // The message box and its privacy selector share one line, the box labelled by the span
    // msg-label.
    iac += QStringLiteral("<div class=\"Hfb\">%1 <span class=\"Ifb\" id=\"msg-label\">Allow people to send you a "
                          "message from your profile</span> %2</div>\n")
               .arg(ariaBox(context, "FAllowSendMessageFromProfile", "msg-label", QStringLiteral("on")),
                   privacySelector(context, QStringLiteral("EWhoCanSendMessageFromProfile")));
    iac += controlLine(ariaBox(context, "FShowInSearchResults", "search-label", QStringLiteral("off")),
        QStringLiteral("Help others discover my profile in search results"), QStringLiteral("search-label"));
    // The tabs, the message line and the search line go inside one iac block.
    lines += QStringLiteral("<div class=\"iac\">\n%1</div>\n").arg(iac);
    // The confirmation some of the profile's changes ask for; hidden until then.
    lines += QStringLiteral("<div class=\"Kjb\" role=\"dialog\" aria-hidden=\"true\" aria-labelledby=\"pcd-title\">"
                            "<div class=\"Ljb\" id=\"pcd-title\">Are you sure?</div><div class=\"Mjb\"></div>"
                            "<div class=\"Njb\"><button type=\"button\" name=\"yes\" class=\"Ojb\">%1</button> "
                            "<button type=\"button\" name=\"cancel\" class=\"Ojb Pjb\">%2</button></div></div>\n")
                 .arg(Html::escape(context.labels().yes), Html::escape(context.labels().cancel));
    return section("profile", "Profile", lines);
}

QString photosSection(const Context& context)
{
    // Setting name, then the id suffix and label: FAllowDownloadPhotos becomes id
    // profiles-photos-settings-enableDownload.
    const std::pair<const char*, std::pair<const char*, const char*>> boxes[] = {
        { "FShowPhotosGeoLocation",
            { "defaultGeoVisibility", "Show geo location information in newly uploaded albums and photos" } },
        { "FAllowDownloadPhotos", { "enableDownload", "Allow viewers to download my photos and videos" } },
        { "FFindMyFaceOnPhotos", { "enableNs", "Find my face in photos and videos" } },
        { "FShowDrivePhotos", { "enableGoogleDrive", "Show Drive photos and videos in my photo library" } },
        { "FAutoAwesomePhotos", { "enableAutoComposite", "Auto Awesome: create new images from my photos" } },
    };
    QString lines;
    for (const auto& [name, idAndLabel] : boxes) {
        lines += controlLine(
            plainBox(context, name,
                QStringLiteral("id=\"profiles-photos-settings-%1\"").arg(QLatin1String(idAndLabel.first))),
            QLatin1String(idAndLabel.second));
    }
    // No white space inside the list: a reader takes "has child nodes" for "someone approved".
    QString entries;
    // The name goes into data-name and the text; %2 appears twice and both are filled, so the
    // remove button reads "Remove" and the name.
    for (const QString& name : approvedTaggers(context.account)) {
        entries += QStringLiteral("<div class=\"Lkb\" role=\"listitem\" data-name=\"%1\"><span class=\"Mkb\">%2</span>"
                                  "<div class=\"Nkb\" role=\"button\" tabindex=\"0\" aria-label=\"Remove %2\" "
                                  "title=\"Remove\"></div></div>")
                       .arg(Html::escape(name), Html::escape(name));
    }
    // With no approved taggers the list div is empty, with no child nodes at all.
    lines += QStringLiteral("<div class=\"ikb\"><div class=\"Jkb\">Automatically approve name tags from these people:"
                            "</div><div class=\"Kkb\" role=\"list\">%1</div></div>\n")
                 .arg(entries);
    return section("photos", "Photos and videos", lines);
}

// What the hangout dialog and the selectors' lists need: option texts and the saved rows.
QJsonObject pageData(const Context& context)
{
    // The display texts come from the labels, the stored values from the model; both go out as
    // parallel arrays, so the text at index i belongs to the value at index i.
    const Labels& labels = context.labels();
    QJsonArray privacy;
    for (const QString& text : labels.privacy)
        privacy.append(text);
    QJsonArray hangout;
    for (const QString& text : labels.hangout)
        hangout.append(text);
    QJsonArray rows;
    // The everyone-else row has an empty circle, which is sent as the labels' everyone-else text;
    // its value is sent unchanged.
    for (const HangoutRow& row : hangoutRows(context.account))
        rows.append(QJsonObject {
            { "circle", row.circle.isEmpty() ? labels.everyoneElse : row.circle }, { "value", row.value } });
    return QJsonObject {
        { "privacyValues", QJsonArray::fromStringList(permissionValues()) },
        { "privacyOptions", privacy },
        { "hangoutValues", QJsonArray::fromStringList(hangoutValues()) },
        { "hangoutOptions", hangout },
        { "hangoutRows", rows },
        { "hangoutNotify", flagSetting(context.account, "FGetNotifiedHangoutRequest") },
        { "save", labels.save },
        { "cancel", labels.cancel },
    };
}

} // namespace

void plusSettingsPage(Context& context)
{
    // The save status comes first; the page script writes into it while a save runs.
    const QString content = QStringLiteral("<div class=\"gd\" role=\"status\" aria-live=\"polite\"></div>\n")
        + interactSection(context) + notificationsSection(context) + generalSection(context) + profileSection(context)
        + photosSection(context);
    // The page script and its data go with the page; the data is pageData's object.
    PageOptions options;
    options.scripts = { QStringLiteral("google-settings.js") };
    options.env = pageData(context);
    // The layout marks /settings/plus as the current page in its list.
    context.page(QStringLiteral("Google+ settings"),
        settingsLayout(context, QStringLiteral("/settings/plus"), QStringLiteral("Google+ settings"), content),
        options);
}

} // namespace Sandbox::Google
