/*
 * Draws the HTML of the profile's entry lists and answers the requests their page script sends: an
 * entry's editor, its audience menu and its save. Each fragment is built from profileList() on
 * context.account, with kLists giving each list's heading, labels and link addresses. A row, its
 * editor, its menu and its save all name an entry as list plus index, where index -1 stands for
 * the list's add editor. requestedEntry() checks that pair before any answer. A save then goes
 * through saveProfileListEntry() in the state store, reloads the account and returns whatever
 * fresh markup the list needs.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/FacebookProfile.h"
#include "sandbox/FacebookProfileListsModel.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

namespace Sandbox::Facebook {

namespace {

// How one list shows its entries and where its editors save. Work, colleges, schools and
// places lived keep their blocks when an entry is saved (the row is brought up to date in
// place); the family pagelet is drawn anew from the server after every save.
struct ListDef {
    // Matches the keys of profileListKeys(); listDef() finds a definition by it.
    const char* key;
    const char* heading;
    const char* addText;
    const char* nameLabel;
    const char* addAjaxify; // the "add" link's ajaxify
    const char* fallbackAjaxify; // a further link of the kind the "add" link is
};

// Holds all five keys of profileListKeys(), so every key that requestedEntry() accepts has a
// definition here.
const ListDef kLists[] = {
    { "work", "Work", "Add a workplace", "Employer", "/profile/edit/add_work.php",
        "/profile/edit/work_visibility.php" },
    { "college", "College", "Add a college", "College", "/profile/edit/add_school.php",
        "/profile/edit/edu_visibility.php" },
    { "school", "High School", "Add a high school", "School", "/profile/edit/add_school.php",
        "/profile/edit/edu_visibility.php" },
    { "family", "Family Members", "Add a family member", "Family member", "/ajax/profile/edit/family_add.php",
        "/ajax/profile/edit/family_visibility.php" },
    { "places", "Other Places Lived", "Add a place", "Place", "/ajax/profile/mle_add.php",
        "/ajax/profile/mle_add.php?from=timeline" },
};

// Linear search over kLists; returns null for a key it does not hold.
const ListDef* listDef(const QString& key)
{
    for (const ListDef& def : kLists) {
        if (key == QLatin1String(def.key))
            return &def;
    }
    return nullptr;
}

// Goes through Html::escape, the same call used for element text, so attribute values and text are
// escaped alike.
QString attr(const QString& text)
{
    return Html::escape(text);
}

// Where the page script fetches an entry's editor (index -1: the add editor).
QString editorAddress(const QString& key, int index)
{
    // For example, key "work" and index -1 give
    // "/ajax/profile/lists/editor.php?list=work&index=-1", which requestedEntry() later reads back
    // as the list and index parameters.
    return QStringLiteral("/ajax/profile/lists/editor.php?list=%1&index=%2").arg(key).arg(index);
}

// The address an entry's edit link carries, as the site's own script knew it: what the agent
// finds the entries by.
QString entryAjaxify(const QString& key, int index)
{
    // Work gives "edit_work.php?id=<index>". College and school share edit_edu.php and differ only
    // in type, so school index 1 gives "...edit_edu.php?id=1&type=hs". Any other key falls through
    // to the moved.php address; only work, college, school and places rows call this, because
    // family rows build their own link.
    if (key == QLatin1String("work"))
        return QStringLiteral("/profile/edit/edit_work.php?id=%1").arg(index);
    if (key == QLatin1String("college") || key == QLatin1String("school"))
        return QStringLiteral("/profile/edit/edit_edu.php?id=%1&type=%2")
            .arg(index)
            .arg(key == QLatin1String("college") ? QStringLiteral("college") : QStringLiteral("hs"));
    return QStringLiteral("/ajax/profile/edit/infotab/moved.php?customize_action=11&infotab_living=1&index=%1")
        .arg(index);
}

QString audienceText(const Context& context, const QString& audience)
{
    // data-value carries the audience key, and the span's text is the label that context.label()
    // gives it.
    return QStringLiteral("<span class=\"profileListAudience\" data-value=\"%1\">%2</span>")
        .arg(attr(audience), Html::escape(context.label(audience)));
}

QString addLink(const ListDef& def, const QString& key)
{
    // The ajaxify keeps the site's add address from kLists, while data-profile-editor points at
    // editor.php with index -1.
    return QStringLiteral("<a class=\"profileListAddLink\" href=\"#\" role=\"button\" ajaxify=\"%1\" "
                          "data-profile-editor=\"%2\">%3</a>")
        .arg(attr(QLatin1String(def.addAjaxify)), attr(editorAddress(key, -1)), Html::escape(def.addText));
}

QString fallbackLinks(const ListDef& def, int count)
{
    QString html;
    // Each of the count items repeats the same fallbackAjaxify link; a count of 0 draws none.
    for (int i = 0; i < count; ++i) {
        html += QStringLiteral("<li class=\"profileListMore\"><a href=\"#\" ajaxify=\"%1\">Edit visibility</a></li>")
                    .arg(attr(QLatin1String(def.fallbackAjaxify)));
    }
    return html;
}

// One employer, college, school or place: its name and audience, and the way to its editor (a
// popover menu with the edit link, or for places the link itself).
QString entryRow(const Context& context, const QString& key, int index, const ProfileListEntry& entry)
{
    QString edit;
    // Places show a plain Edit link. Work, college and school put the same two addresses on a
    // popover toggle, as data-edit-ajaxify and data-profile-editor-address.
    if (key == QLatin1String("places")) {
        edit = QStringLiteral("<a class=\"profileListEdit\" href=\"#\" role=\"button\" ajaxify=\"%1\" "
                              "data-profile-editor=\"%2\">Edit</a>")
                   .arg(attr(entryAjaxify(key, index)), attr(editorAddress(key, index)));
    } else {
        edit = QStringLiteral("<div class=\"uiPopover profileListMenu\"><a class=\"profileListMenuToggle\" href=\"#\" "
                              "role=\"button\" aria-haspopup=\"true\" aria-expanded=\"false\" rel=\"toggle\" "
                              "data-edit-ajaxify=\"%1\" data-profile-editor-address=\"%2\">Options</a></div>")
                   .arg(attr(entryAjaxify(key, index)), attr(editorAddress(key, index)));
    }
    // The entry's name is escaped as text; the audience span and the edit markup are already HTML
    // and go in unchanged.
    return QStringLiteral(
        "<li class=\"profileListEntry\" data-list=\"%1\" data-index=\"%2\">"
        "<div class=\"profileListItem\"><span class=\"profileListName\">%3</span> · %4</div>%5</li>\n")
        .arg(attr(key))
        .arg(index)
        .arg(Html::escape(entry.name), audienceText(context, entry.audience), edit);
}

// Declared here because listBlock(), defined before it, draws an open add editor.
QString editorMarkup(Context& context, const QString& key, int index);

// The block of one list: its heading, its entries, its add link (or, without one, its add
// editor open for work and places) and any further fall-back links.
QString listBlock(Context& context, const QString& key, int addLinks)
{
    // Callers pass only keys that kLists holds, so the lookup does not return null.
    const ListDef& def = *listDef(key);
    const ProfileList list = profileList(context.account, key);
    QString rows;
    for (int i = 0; i < list.entries.size(); ++i)
        rows += entryRow(context, key, i, list.entries.at(i));
    QString add;
    // addLinks is 0 or 1 from every caller shown; each link opens the add editor at index -1.
    for (int i = 0; i < addLinks; ++i)
        add += QStringLiteral("<li class=\"profileListAdd\" data-list=\"%1\">%2</li>\n")
                   .arg(attr(key), addLink(def, key));
    // When no add link is drawn and addLink is switched off, work and places show the add editor
    // itself. College and school never do, so when they get no link they show nothing to add.
    if (addLinks == 0 && !list.addLink && key != QLatin1String("college") && key != QLatin1String("school"))
        add = QStringLiteral("<li class=\"profileListAdd\" data-list=\"%1\">%2</li>\n")
                  .arg(attr(key), editorMarkup(context, key, -1));
    return QStringLiteral(
        "<div class=\"fbProfileEditExperiences profileListBlock\" data-list=\"%1\">"
        "<div class=\"experienceHeader\"><h4>%2</h4></div>\n<ul class=\"uiList profileListEntries\">\n"
        "%3%4%5</ul></div>\n")
        .arg(attr(key), Html::escape(def.heading), rows, add, fallbackLinks(def, list.extraFallbackLinks));
}

// 1 when the list keeps its add link, else 0; college and school on the page take their counts
// from addSchoolLinks() instead.
int addLinksOf(const QJsonObject& account, const QString& key)
{
    return profileList(account, key).addLink ? 1 : 0;
}

// Family rows also show the relation, and they link straight to family.php?member=<index> with no
// popover, unlike entryRow().
QString familyRows(const Context& context)
{
    const ProfileList list = profileList(context.account, QStringLiteral("family"));
    QString rows;
    for (int i = 0; i < list.entries.size(); ++i) {
        const ProfileListEntry& entry = list.entries.at(i);
        rows += QStringLiteral("<li class=\"profileListEntry\" data-list=\"family\" data-index=\"%1\">"
                               "<div class=\"profileListItem\"><span class=\"profileListName\">%2</span> "
                               "<span class=\"profileListRelation\">%3</span> · %4</div>"
                               "<a class=\"profileListEdit\" href=\"/profile/edit/family.php?member=%1\" "
                               "data-profile-editor=\"%5\">Edit</a></li>\n")
                    .arg(i)
                    .arg(Html::escape(entry.name), Html::escape(entry.relation), audienceText(context, entry.audience),
                        attr(editorAddress(QStringLiteral("family"), i)));
    }
    return rows;
}

// The editor of an entry (index -1: of a new one): a name, one audience selector and the
// save and cancel controls. Work and education editors sit in an "editExperienceForm" block
// and save to "edit/work/save" or "edit/edu/save"; the family editor names its save address in
// "ajaxify"; the places editor opens in a layer of its own and has a cancel link and a submit
// button instead of the named controls.
QString editorMarkup(Context& context, const QString& key, int index)
{
    const ListDef& def = *listDef(key);
    const ProfileList list = profileList(context.account, key);
    // Index -1 draws an empty name with the list's addAudience. Any other index must be in range;
    // requestedEntry() checks that for the request handlers.
    const bool adding = index < 0;
    const ProfileListEntry entry
        = adding ? ProfileListEntry { {}, list.addAudience, {}, false } : list.entries.at(index);
    // The audience menu for this editor, which profileListMenu() answers for the same list and
    // index.
    const QString menu = QStringLiteral("/ajax/profile/lists/menu.php?list=%1&index=%2").arg(key).arg(index);
    // The hidden list and index fields let the save request name its entry as requestedEntry()
    // expects. The selector's id is built from both, for example "profile_work_-1" for the work
    // add editor.
    const QString fields
        = QStringLiteral("<input type=\"hidden\" name=\"list\" value=\"%1\"><input type=\"hidden\" name=\"index\" "
                         "value=\"%2\"><label class=\"profileListField\">%3 <input type=\"text\" class=\"inputtext\" "
                         "name=\"name\" value=\"%4\"></label><div class=\"profileListPrivacy\">%5</div>")
              .arg(attr(key))
              .arg(index)
              .arg(Html::escape(def.nameLabel), attr(entry.name),
                  audienceSelectorMarkup(context, QStringLiteral("profile_%1_%2").arg(key).arg(index), entry.audience));
    const QString namedButtons = QStringLiteral(
        "<div class=\"profileListButtons\"><label class=\"uiButton uiButtonConfirm\"><input type=\"submit\" "
        "name=\"__submit__\" value=\"Save Changes\"></label> <label class=\"uiButton\"><input type=\"button\" "
        "name=\"__cancel__\" value=\"Cancel\"></label></div>");
    // The menu address and data-audience-save="form" are shared by all four editor shapes below.
    const QString formAttributes
        = QStringLiteral("class=\"profileListEditor\" method=\"post\" data-list=\"%1\" "
                         "data-index=\"%2\" data-audience-menu=\"%3\" data-audience-save=\"form\"")
              .arg(attr(key))
              .arg(index)
              .arg(attr(menu));
    // Family posts through its ajaxify to save/family.php, the one address savesList() accepts for
    // family.
    if (key == QLatin1String("family")) {
        return QStringLiteral("<form %1 action=\"#\" ajaxify=\"/ajax/profile/save/family.php\">%2%3</form>")
            .arg(formAttributes, fields, namedButtons);
    }
    // Places post to mle_submit.php. They use a plain submit button and a cancel link in place of
    // the named __submit__ and __cancel__ inputs.
    if (key == QLatin1String("places")) {
        return QStringLiteral("<form %1 action=\"/ajax/profile/mle_submit.php\">%2<div class=\"profileListButtons\">"
                              "<button type=\"submit\" class=\"uiButton uiButtonConfirm\">Save</button> "
                              "<a class=\"uiButton cancel\" href=\"#\" role=\"button\">Cancel</a></div></form>")
            .arg(formAttributes, fields);
    }
    // Only work and education reach this point; college and school both save to edu/save.php.
    const QString action = key == QLatin1String("work") ? QStringLiteral("/ajax/profile/edit/work/save.php")
                                                        : QStringLiteral("/ajax/profile/edit/edu/save.php");
    return QStringLiteral("<div class=\"editExperienceForm\"><form %1 action=\"%2\">%3%4</form></div>")
        .arg(formAttributes, action, fields, namedButtons);
}

// The list and the entry a request names; answers the request and returns false when it
// names none.
bool requestedEntry(Context& context, QString* key, int* index)
{
    *key = context.param("list");
    // toInt() sets isNumber to false for a missing or non-numeric index, so such a request fails
    // like an unknown list.
    bool isNumber = false;
    *index = context.param("index").toInt(&isNumber);
    if (!isProfileListKey(*key) || !isNumber) {
        context.fail(404, QStringLiteral("Unknown list."));
        return false;
    }
    const int count = int(profileList(context.account, *key).entries.size());
    // -1 names the add editor. For a list of 2 entries the accepted range is -1 to 1, and index 2
    // fails with 404.
    if (*index < -1 || *index >= count) {
        context.fail(404, QStringLiteral("This entry is no longer on the profile."));
        return false;
    }
    return true;
}

// Which lists a save address takes.
bool savesList(const QString& path, const QString& key)
{
    // Each save address takes only its own lists, matched on the end of the path. For example,
    // edu/save.php accepts college and school but refuses work.
    if (path.endsWith(QLatin1String("/edit/work/save.php")))
        return key == QLatin1String("work");
    if (path.endsWith(QLatin1String("/edit/edu/save.php")))
        return key == QLatin1String("college") || key == QLatin1String("school");
    if (path.endsWith(QLatin1String("/save/family.php")))
        return key == QLatin1String("family");
    return path.endsWith(QLatin1String("/mle_submit.php")) && key == QLatin1String("places");
}

} // namespace

QString workAndEducationLists(Context& context, const QJsonObject& account)
{
    // Everything here is read from context.account, so the account argument goes unused.
    Q_UNUSED(account);
    // With the usual 2, the first add school link goes to the college block and the second to the
    // school block. With 1, the school block gets none; with 0, neither block gets one.
    const int schoolLinks = addSchoolLinks(context.account);
    QString html = listBlock(context, QStringLiteral("work"), addLinksOf(context.account, QStringLiteral("work")));
    html += listBlock(context, QStringLiteral("college"), schoolLinks >= 1 ? 1 : 0);
    html += listBlock(context, QStringLiteral("school"), schoolLinks >= 2 ? 1 : 0);
    // Beyond two, say 4, the third and fourth links go into a Graduate School block of their own,
    // which has no entries and no data-list.
    if (schoolLinks > 2) {
        // A page with more "add school" links than the usual two (graduate schools).
        QString more;
        for (int i = 2; i < schoolLinks; ++i) {
            more += QStringLiteral("<li class=\"profileListAdd\"><a href=\"#\" ajaxify=\"/profile/edit/"
                                   "add_school.php?level=grad\">Add a graduate school</a></li>");
        }
        html += QStringLiteral(
            "<div class=\"fbProfileEditExperiences profileListBlock\"><div class=\"experienceHeader\">"
            "<h4>Graduate School</h4></div><ul class=\"uiList profileListEntries\">%1</ul></div>\n")
                    .arg(more);
    }
    return html;
}

QString placesLivedList(Context& context, const QJsonObject& account)
{
    Q_UNUSED(account);
    return listBlock(context, QStringLiteral("places"), addLinksOf(context.account, QStringLiteral("places")));
}

QString familyPagelet(Context& context, const QJsonObject& account)
{
    Q_UNUSED(account);
    const ProfileList list = profileList(context.account, QStringLiteral("family"));
    const ListDef& def = *listDef(QStringLiteral("family"));
    // Without addLink the family pagelet shows no add link and, unlike listBlock(), no open editor
    // either.
    const QString add = list.addLink ? QStringLiteral("<li class=\"profileListAdd\" data-list=\"family\">%1</li>\n")
                                           .arg(addLink(def, QStringLiteral("family")))
                                     : QString();
    return QStringLiteral(
        "<div id=\"family-relationships-pagelet\" class=\"profileListBlock\" data-list=\"family\">"
        "<div class=\"experienceHeader\"><h4>%1</h4></div>\n<ul class=\"uiList profileListEntries\">\n"
        "%2%3%4</ul></div>\n")
        .arg(Html::escape(def.heading), familyRows(context), add, fallbackLinks(def, list.extraFallbackLinks));
}

// Answers with the editor HTML for the requested entry; when requestedEntry() returns false, it
// has already sent the 404.
void profileListEditor(Context& context)
{
    QString key;
    int index = 0;
    if (requestedEntry(context, &key, &index))
        context.json(QJsonObject { { "ok", true }, { "html", editorMarkup(context, key, index) } });
}

void profileListMenu(Context& context)
{
    QString key;
    int index = 0;
    if (!requestedEntry(context, &key, &index))
        return;
    const ProfileList list = profileList(context.account, key);
    // The checked item is the entry's audience, or the list's addAudience for the add editor at
    // -1.
    const QString current = index < 0 ? list.addAudience : list.entries.at(index).audience;
    QJsonArray items;
    // One item per audience in menu order, each with its key, its label and whether it is the
    // current one.
    for (const QString& audience : profileListAudiences()) {
        items.append(QJsonObject {
            { "key", audience }, { "label", context.label(audience) }, { "checked", audience == current } });
    }
    context.json(QJsonObject { { "ok", true }, { "items", items } });
}

void profileListSave(Context& context)
{
    QString key;
    int index = 0;
    if (!requestedEntry(context, &key, &index))
        return;
    // A form saves only the lists its address takes, so a valid list sent to another list's save
    // address gets 400.
    if (!savesList(context.path(), key)) {
        context.fail(400, QStringLiteral("This form does not save that list."));
        return;
    }
    // An entry whose save the site questions: nothing is saved until the person confirms.
    if (index >= 0 && profileList(context.account, key).entries.at(index).saveDialog
        && context.param("confirmed") != QLatin1String("1")) {
        // The reply has saved false and the dialog text; sending the same save again with
        // confirmed=1 passes this step and saves.
        context.json(QJsonObject { { "ok", true }, { "saved", false },
            { "dialog",
                QJsonObject { { "title", QStringLiteral("Change Audience?") },
                    { "text",
                        QStringLiteral("This entry is also shown in posts on your timeline. Their audience will "
                                       "change as well.") } } } });
        return;
    }
    QString error;
    const QString audience = context.param("audience");
    const QString name = context.param("name");
    bool changed = false;
    // changed is what the lambda returns to updateAccount(); saveProfileListEntry() fills error
    // when it refuses.
    const bool stored = context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        changed = saveProfileListEntry(account, key, index, audience, name, &error);
        return changed;
    });
    // When error is empty, a general message is sent instead.
    if (!stored || !changed) {
        context.fail(400, error.isEmpty() ? QStringLiteral("The entry could not be saved.") : error);
        return;
    }
    // This comes before the fragments below, which read context.account, so they show the saved
    // state.
    context.reloadAccount();
    // value and label echo the saved audience so the page can update the row in place.
    QJsonObject reply { { "ok", true }, { "saved", true }, { "value", audience },
        { "label", context.label(audience) } };
    // The family pagelet is drawn anew; the other lists' blocks are, after an added entry.
    if (key == QLatin1String("family"))
        reply["html"] = familyPagelet(context, context.account);
    else if (index < 0 && !name.trimmed().isEmpty())
        reply["html"] = listBlock(context, key,
            key == QLatin1String("college") || key == QLatin1String("school") ? 1 : addLinksOf(context.account, key));
    // An edited work, education or places entry, or an add with an empty name, gets no html in the
    // reply. On an add, college and school redraw with one add link whatever addSchoolLinks holds.
    context.json(reply);
}

} // namespace Sandbox::Facebook
