// The friends pages: the friend lists (/bookmarks/lists) with the Close Friends list, its page
// and the dialog in which its members are chosen from every friend (loaded a page at a time as
// the list is scrolled), and the friends page with the dialog that sets who can see the friend
// list, the people followed and the followers.

#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookFriendsModel.h"
#include "sandbox/FacebookModel.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

#include <httplib.h>

#include <algorithm>
#include <array>

namespace Sandbox::Facebook {

namespace {

// How many friends the chooser sends at a time.
constexpr int kChooserPage = 10;

// The only list id that the list page, the chooser, the chooser's pages and the save handler
// accept for editing; those handlers answer 404 for any other flid.
const QString kCloseFriendsList = QStringLiteral("close_friends");

// A list shown beside Close Friends. Its count on the lists page is always 0, and its own page has
// no members and no Manage List button.
struct OtherList {
    const char* id;
    // en it fr de nl es pt, in the order of interfaceLanguages().
    std::array<const char*, 7> names;
};

// The lists besides Close Friends, which the site shows around it.
const OtherList kOtherLists[] = {
    { "acquaintances",
        { "Acquaintances", "Conoscenti", "Connaissances", "Bekannte", "Kennissen", "Conocidos", "Conhecidos" } },
    { "family", { "Family", "Famiglia", "Famille", "Familie", "Familie", "Familia", "Família" } },
};

// Picks the list's name for the account's "language". indexOf gives -1 for a missing or unlisted
// language, and max turns that into 0, so English is shown. For example, "de" gives index 3, which
// is "Familie" for the family list.
QString otherListName(const Context& context, const OtherList& list)
{
    static const QStringList languages = { "en", "it", "fr", "de", "nl", "es", "pt" };
    const qsizetype index = std::max<qsizetype>(0, languages.indexOf(context.account.value("language").toString()));
    return QString::fromUtf8(list.names[size_t(index)]);
}

// Builds one entry of the lists page. The id goes into data-list and into the link /lists?id=…,
// which friendListPage reads back as its "id" parameter. The name and id are escaped; the count is
// filled by the second arg call as a plain integer.
QString listItem(const QString& id, const QString& name, int count)
{
    // The name is the text at the start of its span; the count follows in a span of its own.
    return QStringLiteral("<li class=\"seeAllItem clearfix\" data-list=\"%1\"><a class=\"item\" "
                          "href=\"/lists?id=%1\"><span class=\"imgWrap\"><i class=\"img sp_list\"></i></span>"
                          "<span class=\"linkWrap\">%2<span class=\"count\">%3</span></span></a></li>\n")
        .arg(Html::escape(id), Html::escape(name))
        .arg(count);
}

// Counts the entries flagged close; this is the live member count of Close Friends on the lists
// page.
int closeFriendCount(const Context& context)
{
    int count = 0;
    for (const FriendEntry& entry : friendEntries(context.account))
        count += entry.close ? 1 : 0;
    return count;
}

// Sends a bare HTML fragment for a dialog instead of a framed page. no-store keeps the browser
// from reusing an earlier copy, so a reopened dialog shows the account's current state.
void sendFragment(Context& context, const QString& html)
{
    context.response.set_header("Cache-Control", "no-store");
    context.sendBytes(html.toUtf8(), "text/html; charset=utf-8");
}

// "marked" carries the close flag, so an entry in the All Friends view shows whether that friend
// is already on the list.
QJsonObject chooserItem(const FriendEntry& entry)
{
    return QJsonObject { { "id", entry.id }, { "name", entry.name }, { "marked", entry.close } };
}

} // namespace

// Close Friends is placed between the two other lists. Its name comes from context.label and its
// count from the account, while the other two always show 0.
void bookmarksListsPage(Context& context)
{
    QString lists = listItem(QString::fromLatin1(kOtherLists[0].id), otherListName(context, kOtherLists[0]), 0);
    lists += listItem(kCloseFriendsList, context.label(kCloseFriendsList), closeFriendCount(context));
    lists += listItem(QString::fromLatin1(kOtherLists[1].id), otherListName(context, kOtherLists[1]), 0);
    const QString body = QStringLiteral(
        "<div id=\"globalContainer\"><div id=\"leftCol\"><div id=\"pagelet_bookmark_seeall\"><ul class=\"uiSideNav\">"
        "<li class=\"sideNavItem\"><a class=\"item\" href=\"/friends?source_ref=bookmarks\">"
        "<span class=\"linkWrap\">Friends</span></a></li></ul></div></div>\n"
        "<div id=\"contentArea\" role=\"main\"><h2>Friends Lists</h2>\n"
        "<div id=\"pagelet_seeall_filter\"><ul class=\"uiList\">\n%1</ul></div></div></div>\n")
                             .arg(lists);
    context.page(QStringLiteral("Friends Lists"), body);
}

// Close Friends lists the names of its close members and adds a Manage List link to the chooser
// dialog. Acquaintances and family render with both slots empty. Any other id, including a missing
// one, fails with 404.
void friendListPage(Context& context)
{
    const QString id = context.param("id");
    QString members;
    QString edit;
    if (id == kCloseFriendsList) {
        for (const FriendEntry& entry : friendEntries(context.account)) {
            if (entry.close)
                members += QStringLiteral("<li class=\"friendBrowserListUnit\">%1</li>").arg(Html::escape(entry.name));
        }
        // The href carries exactly the type and flid that friendListChooser checks, so this link
        // always passes those checks.
        edit = QStringLiteral("<a class=\"uiButton\" rel=\"dialog\" role=\"button\" "
                              "href=\"/ajax/choose/?type=friendlist&amp;flid=%1\">Manage List</a>")
                   .arg(kCloseFriendsList);
    } else if (std::none_of(std::begin(kOtherLists), std::end(kOtherLists),
                   [&](const OtherList& list) { return id == QLatin1String(list.id); })) {
        context.fail(404, QStringLiteral("Sorry, this page isn't available."));
        return;
    }
    const QString body = QStringLiteral(
        "<div id=\"globalContainer\"><div id=\"contentArea\" role=\"main\"><ul class=\"uiList\">%1</ul>"
        "</div><div id=\"pagelet_friendlist_sidecol\">%2</div></div>\n")
                             .arg(members, edit);
    context.page(QStringLiteral("Friend List"), body);
}

// The dialog first shows the current members, each with data-marked="1" and a hidden
// checkableitems[] input holding its id. The two menu entries carry the endpoints that
// friendChooserList serves, one for members and one for all friends.
void friendListChooser(Context& context)
{
    if (context.param("type") != QLatin1String("friendlist") || context.param("flid") != kCloseFriendsList) {
        context.fail(404, QStringLiteral("Unknown list."));
        return;
    }
    QString members;
    for (const FriendEntry& entry : friendEntries(context.account)) {
        if (entry.close) {
            members += QStringLiteral(
                "<li class=\"friendListItem selectedCheckable\" data-marked=\"1\"><a class=\"anchor\" "
                "href=\"#\"><span class=\"text\">%1</span></a><input type=\"hidden\" "
                "name=\"checkableitems[]\" value=\"%2\" autocomplete=\"off\"></li>")
                           .arg(Html::escape(entry.name), Html::escape(entry.id));
        }
    }
    // The %1 is filled once per view below. For example, "members" gives
    // /ajax/chooser/list/friends/members?flid=close_friends.
    const QString endpoint = QStringLiteral("/ajax/chooser/list/friends/%1?flid=") + kCloseFriendsList;
    // %3 appears twice, so the first menu entry and the initially shown list section share the
    // members endpoint.
    sendFragment(context,
        QStringLiteral(
            "<div class=\"profileBrowserDialog\" data-flid=\"%1\"><div class=\"pbHeader\"><h3>%2</h3>"
            "<div class=\"editFriendsSelector\"><a class=\"uiButton\" href=\"#\" role=\"button\">On This List</a>"
            "<ul class=\"chooserMenu hidden_elem\">"
            "<li data-listendpoint=\"%3\"><a href=\"#\">On This List</a></li>"
            "<li data-listendpoint=\"%4\"><a href=\"#\">All Friends</a></li></ul></div></div>"
            "<div class=\"listHolder\"><div class=\"listSection\" data-endpoint=\"%3\"><ul class=\"uiList\">%5</ul>"
            "</div></div><div class=\"dialog_buttons\"><a class=\"uiOverlayButton uiButton uiButtonConfirm\" "
            "href=\"#\" role=\"button\">Done</a> <a class=\"uiOverlayButton uiButton cancel\" href=\"#\" "
            "role=\"button\">Cancel</a></div></div>")
            .arg(kCloseFriendsList, Html::escape(context.label(kCloseFriendsList)),
                endpoint.arg(QStringLiteral("members")), endpoint.arg(QStringLiteral("all")), members));
}

// A path ending in /all pages through every friend; any other path pages through close friends
// only. The flid check still applies to both.
void friendChooserList(Context& context)
{
    const bool all = context.path().endsWith(QLatin1String("/all"));
    if (context.param("flid") != kCloseFriendsList) {
        context.fail(404, QStringLiteral("Unknown list."));
        return;
    }
    QList<FriendEntry> entries;
    for (const FriendEntry& entry : friendEntries(context.account)) {
        if (all || entry.close)
            entries.append(entry);
    }
    // A negative offset, or one that toInt cannot parse (it yields 0), starts at the first entry.
    const int offset = std::max(0, context.param("offset").toInt());
    QJsonArray items;
    for (qsizetype i = offset; i < entries.size() && i < offset + kChooserPage; ++i)
        items.append(chooserItem(entries.at(i)));
    // next is null once nothing remains. For example, with 23 entries, offset 10 returns entries
    // 10–19 with next 20, and offset 20 returns 20–22 with next null, because 30 is not below 23.
    const int next = offset + kChooserPage;
    context.json(QJsonObject {
        { "ok", true }, { "items", items }, { "next", next < entries.size() ? QJsonValue(next) : QJsonValue() } });
}

// Ids in "marked" join the list, ids in "unmarked" leave it, and friends named in neither keep
// their current flag.
void closeFriendsSave(Context& context)
{
    if (context.param("flid") != kCloseFriendsList) {
        context.fail(404, QStringLiteral("Unknown list."));
        return;
    }
    QString error;
    const bool saved = context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        return setCloseFriends(account, context.params("marked"), context.params("unmarked"), &error);
    });
    // A refused change leaves the account as it was; its reason comes back in error.
    if (!saved || !error.isEmpty()) {
        // When the store reports no success but no reason was given, a generic message is sent.
        context.fail(400, error.isEmpty() ? QStringLiteral("The list could not be saved.") : error);
        return;
    }
    context.json(QJsonObject { { "ok", true } });
}

// Every friend's name is listed, escaped, in list order; an entry with an empty name produces an
// empty item.
void friendsPage(Context& context)
{
    QString names;
    for (const FriendEntry& entry : friendEntries(context.account))
        names += QStringLiteral("<li class=\"_698\">%1</li>").arg(Html::escape(entry.name));
    const QString body = QStringLiteral(
        "<div id=\"globalContainer\"><div id=\"pagelet_timeline_medley_friends\">"
        "<div class=\"_3s-\"><h3 id=\"medley_header_friends\">Friends</h3>"
        "<div class=\"_3t0\"><button class=\"_42ft _4jy0\" type=\"button\" data-friends-menu=\"1\">Manage</button>"
        "<div class=\"friendsManageMenu\"></div></div></div>\n<ul class=\"uiList\">%1</ul></div></div>\n")
                             .arg(names);
    context.page(QStringLiteral("Friends"), body);
}

// Builds one row per selector that the account shows, so there are two or three rows. Each row's
// data-audience-menu points at friendsPrivacyMenu for that section. setting.key is inserted
// unescaped, but it can only be one of the fixed keys from kPrivacy.
void friendsPrivacyDialog(Context& context)
{
    QString rows;
    for (const FriendsPrivacySetting& setting : friendsPrivacySettings(context.account)) {
        rows += QStringLiteral("<div class=\"_5j9p\"><div class=\"_5j9q\">%1</div><div data-audience-menu=\""
                               "/ajax/friends/privacy_menu.php?section=%2\" data-audience-save=\"form\">%3</div></div>")
                    .arg(Html::escape(setting.title), setting.key,
                        audienceSelectorMarkup(context, setting.key, setting.value));
    }
    sendFragment(context,
        QStringLiteral("<div class=\"_t\"><div class=\"_4-i0\"><h3>Edit Privacy</h3></div><div class=\"_4-i2\">%1</div>"
                       "<div class=\"_5a8u\"><a class=\"_42ft _4jy0 layerConfirm uiOverlayButton\" role=\"button\" "
                       "href=\"#\">Done</a></div></div>")
            .arg(rows));
}

// The section is looked up among the shown selectors, so asking for "followers" on an account
// whose privacy lacks it gives 404. Each menu lists all four options, with checked set on the
// stored value.
void friendsPrivacyMenu(Context& context)
{
    const QString key = context.param("section");
    for (const FriendsPrivacySetting& setting : friendsPrivacySettings(context.account)) {
        if (setting.key != key)
            continue;
        QJsonArray items;
        for (const QString& option : friendsPrivacyOptions()) {
            items.append(QJsonObject {
                { "key", option }, { "label", context.label(option) }, { "checked", option == setting.value } });
        }
        context.json(QJsonObject { { "ok", true }, { "items", items } });
        return;
    }
    context.fail(404, QStringLiteral("Unknown section."));
}

// All shown selectors are saved in one update. The first failure stops the loop, and its reason
// comes back in error. A selector missing from the request reads as an empty value, which is not
// an offered option, so the whole save is refused.
void friendsPrivacySave(Context& context)
{
    QString error;
    const bool saved = context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        // The shown selectors are read from the account being updated, so the keys that are
        // checked match the stored state that the update changes.
        const QList<FriendsPrivacySetting> shown = friendsPrivacySettings(account);
        for (const FriendsPrivacySetting& setting : shown) {
            const QString value = context.param(setting.key.toUtf8().constData());
            if (!setFriendsPrivacy(account, setting.key, value, &error))
                return false;
        }
        return true;
    });
    if (!saved || !error.isEmpty()) {
        context.fail(400, error.isEmpty() ? QStringLiteral("The privacy could not be saved.") : error);
        return;
    }
    context.json(QJsonObject { { "ok", true } });
}

} // namespace Sandbox::Facebook
