// The profile's "about" page: its sections (bio, contact-info, living, relationship,
// education), their pagelets with the single entries, each entry's inline editor with its
// audience selectors, and the editor's save. The lists of entries (employers, schools, family,
// places lived) are drawn by FacebookProfileLists.cpp into the pagelets named there.

#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/FacebookProfile.h"
#include "sandbox/FacebookProfileModel.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

#include <algorithm>

namespace Sandbox::Facebook {

namespace {

// Besides being the form action, the skills address is compared with the request path in
// profileEntrySave, so both strings must match the save routes listed in FacebookSite.cpp.
const QString kSaveAddress = QStringLiteral("/ajax/profile/edit/infotab/save/");
const QString kSkillsSaveAddress = QStringLiteral("/ajax/profile/edit/save_skills.php");

// A section can hold several pagelets; bio and contact-info each hold two.
struct PageletDef {
    const char* id;
    const char* section; // the "section" parameter that shows it
    const char* title;
};

// Pagelets appear in this order both within one section and in the overview shown without a known
// section.
const PageletDef kPagelets[] = {
    { "pagelet_bio", "bio", "About You" },
    { "pagelet_quotes", "bio", "Favourite Quotations" },
    { "pagelet_basic", "contact-info", "Basic Information" },
    { "pagelet_contact", "contact-info", "Contact Information" },
    { "pagelet_hometown", "living", "Places Lived" },
    { "pagelet_relationships", "relationship", "Relationship" },
    { "pagelet_edit_eduwork", "education", "Work and Education" },
};

// Each row is the section parameter and the side-nav link text. The rows drive the navigation and
// decide whether a requested section is known, and each key matches at least one pagelet above.
const char* const kSectionLinks[][2] = {
    { "bio", "Details About You" },
    { "contact-info", "Contact and Basic Info" },
    { "living", "Places You've Lived" },
    { "relationship", "Family and Relationships" },
    { "education", "Work and Education" },
};

// Skills have an edit page of their own. Any other key k gives
// /profile/edit/infotab/forms/?field_type=k; the key is not escaped here because entryDisplay
// escapes the whole address.
QString editLinkAddress(const ProfileEntryDef& def)
{
    if (def.key == QLatin1String("skills"))
        return QStringLiteral("/profile/edit/edit_skills.php?field_type=skills");
    return QStringLiteral("/profile/edit/infotab/forms/?field_type=") + def.key;
}

// The selector of an editor: the site's audience selector, whose choice stays in the form
// until the editor is saved, with its menu loaded from the profile's own list of audiences.
QString selector(const Context& context, const QString& field, int index, const QString& audience)
{
    // The current audience is escaped into the menu address's value, which profileAudienceMenu
    // uses to check the matching item. The control is named profile_<field>_<index>, for example
    // profile_birthday_1 for the second birthday selector.
    return QStringLiteral("<span class=\"profileAudience\" data-audience-save=\"form\" "
                          "data-audience-menu=\"/ajax/profile/audience_menu.php?value=%1\">%2</span>")
        .arg(Html::escape(audience),
            audienceSelectorMarkup(context, QStringLiteral("profile_%1_%2").arg(field).arg(index), audience));
}

// What the closed entry shows: its values and the audience of each.
QString entrySummary(const Context& context, const ProfileEntryDef& def, const QJsonObject& entry)
{
    // The birthday shows its date followed by the labels of its date audience and year audience,
    // separated by a comma.
    switch (def.kind) {
    case ProfileEntryKind::Birthday:
        return QStringLiteral("%1 <span class=\"entryAudience\">%2, %3</span>")
            .arg(Html::escape(entry.value("date").toString()),
                Html::escape(context.label(entry.value("dateAudience").toString())),
                Html::escape(context.label(entry.value("yearAudience").toString())));
    case ProfileEntryKind::Gender:
        // Any stored value other than "male" shows as Female. The Hidden tag appears whenever
        // "shown" is false or missing, since toBool gives false for a missing key.
        return Html::escape(entry.value("value").toString() == QLatin1String("male") ? QStringLiteral("Male")
                                                                                     : QStringLiteral("Female"))
            + (entry.value("shown").toBool() ? QString()
                                             : QStringLiteral(" <span class=\"entryAudience\">Hidden</span>"));
    // Text entries leave the switch and are drawn by the loop below.
    case ProfileEntryKind::Text:
        break;
    }
    QStringList parts;
    // Each value shows its text and the label of its audience, one per line. An entry with no
    // "values" array gives an empty summary.
    for (const QJsonValue& item : entry.value("values").toArray()) {
        const QJsonObject value = item.toObject();
        parts << QStringLiteral("%1 <span class=\"entryAudience\">%2</span>")
                     .arg(Html::escape(value.value("text").toString()),
                         Html::escape(context.label(value.value("audience").toString())));
    }
    return parts.join(QStringLiteral("<br>"));
}

// The inside of an entry's li: label, values and the edit link.
QString entryDisplay(const Context& context, const ProfileEntryDef& def, const QJsonObject& entry)
{
    // This markup is also the html that profileEntrySave returns after a save, so the page and the
    // save answer show an entry the same way. The summary is inserted unescaped because it is
    // already markup built from escaped parts.
    return QStringLiteral("<span class=\"entryLabel\">%1</span> <span class=\"entryValue\">%2</span> "
                          "<a class=\"profileEditLink\" href=\"%3\" rel=\"async\" role=\"button\" "
                          "data-profile-edit=\"%4\">Edit</a>")
        .arg(Html::escape(def.title), entrySummary(context, def, entry), Html::escape(editLinkAddress(def)),
            Html::escape(def.key));
}

// An entry whose state is empty is not on the profile and gives no li at all.
QString entryItem(const Context& context, const ProfileEntryDef& def)
{
    // The state is read from the account held by the context.
    const QJsonObject entry = profileEntryState(context.account, def.key);
    if (entry.isEmpty())
        return {};
    return QStringLiteral("<li class=\"profileEntry uiListItem\" data-field=\"%1\">%2</li>\n")
        .arg(Html::escape(def.key), entryDisplay(context, def, entry));
}

// Entries appear in the order of profileEntries(). The list markup is written even when no entry
// of the pagelet is shown.
QString entryList(const Context& context, const QString& pagelet)
{
    QString items;
    for (const ProfileEntryDef& def : profileEntries()) {
        // Skills are skipped because skillsBlock draws them.
        if (def.pagelet == pagelet && def.key != QLatin1String("skills"))
            items += entryItem(context, def);
    }
    return QStringLiteral("<ul class=\"uiList profileEntries\">\n%1</ul>\n").arg(items);
}

// The skills sit in their own block of the work and education pagelet, next to the lists.
QString skillsBlock(const Context& context)
{
    // profileEntry must find a "skills" definition, since the pointer is dereferenced without a
    // check. When the account does not show skills, the heading still appears above an empty list.
    return QStringLiteral("<div class=\"fbProfileEditExperiences profileSkills\"><h4>%1</h4>"
                          "<ul class=\"uiList profileEntries\">\n%2</ul></div>\n")
        .arg(Html::escape(profileEntry(QStringLiteral("skills"))->title),
            entryItem(context, *profileEntry(QStringLiteral("skills"))));
}

// The work and education pagelet draws only the lists and the skills block, not an entry list.
// Places lived come after the hometown pagelet's single entries.
QString pagelet(Context& context, const PageletDef& def)
{
    const QString id = QString::fromLatin1(def.id);
    QString content;
    if (id == QLatin1String("pagelet_edit_eduwork"))
        content = workAndEducationLists(context, context.account) + skillsBlock(context);
    else if (id == QLatin1String("pagelet_hometown"))
        content = entryList(context, id) + placesLivedList(context, context.account);
    else
        content = entryList(context, id);
    QString html = QStringLiteral("<div id=\"%1\" class=\"profileAboutPagelet\"><h3>%2</h3>\n%3</div>\n")
                       .arg(id, Html::escape(QString::fromLatin1(def.title)), content);
    // The family pagelet is appended after the relationship pagelet's closing div, as a sibling of
    // it.
    if (id == QLatin1String("pagelet_relationships"))
        html += familyPagelet(context, context.account);
    return html;
}

// The editor is filled from the stored state, so it opens with the current values and audiences.
QString editorRows(Context& context, const ProfileEntryDef& def, const QJsonObject& entry)
{
    switch (def.kind) {
    case ProfileEntryKind::Birthday: {
        const QString date = entry.value("date").toString();
        // The date's selector precedes the year's, the order in which applyEditor takes
        // audience[0] and audience[1].
        return QStringLiteral("<div class=\"profileEditRow\"><label>Birth date <input type=\"text\" "
                              "class=\"inputtext\" name=\"birthday_date\" value=\"%1\"></label>%2</div>"
                              "<div class=\"profileEditRow\"><label>Birth year</label>%3</div>")
            .arg(Html::escape(date), selector(context, def.key, 0, entry.value("dateAudience").toString()),
                selector(context, def.key, 1, entry.value("yearAudience").toString()));
    }
    // Female is preselected unless the value is exactly "male". A checked box posts "1", which
    // applyEditor turns into "shown"; an unchecked box posts nothing, so "shown" becomes false.
    case ProfileEntryKind::Gender: {
        const bool male = entry.value("value").toString() == QLatin1String("male");
        return QStringLiteral("<div class=\"profileEditRow\"><select name=\"sex\"><option value=\"female\"%1>Female"
                              "</option><option value=\"male\"%2>Male</option></select></div>"
                              "<div class=\"profileEditRow\"><label><input type=\"checkbox\" id=\"sex_visibility\" "
                              "name=\"sex_visibility\" value=\"1\"%3> Show my sex on my timeline</label></div>")
            .arg(male ? QString() : QStringLiteral(" selected"), male ? QStringLiteral(" selected") : QString(),
                entry.value("shown").toBool() ? QStringLiteral(" checked") : QString());
    }
    case ProfileEntryKind::Text:
        break;
    }
    QString rows;
    int index = 0;
    // There is one row per stored value, so this editor neither adds nor removes values, and
    // applyEditor rejects a post whose counts differ from the stored ones.
    for (const QJsonValue& item : entry.value("values").toArray()) {
        const QJsonObject value = item.toObject();
        // index gives each selector of the entry its own name.
        rows += QStringLiteral("<div class=\"profileEditRow\"><input type=\"text\" class=\"inputtext\" "
                               "name=\"value[]\" value=\"%1\">%2</div>")
                    .arg(Html::escape(value.value("text").toString()),
                        selector(context, def.key, index++, value.value("audience").toString()));
    }
    return rows;
}

// The key is written twice, as the form's data-field and as the hidden field_type that
// requestedEntry reads on save.
QString editorForm(Context& context, const ProfileEntryDef& def, const QJsonObject& entry)
{
    // The skills editor posts to its own address; the others carry the info tab's save address.
    const bool skills = def.key == QLatin1String("skills");
    // A non-skills form posts to "#" and carries the real save address with the key in ajaxify.
    // profileEntrySave rejects an entry that arrives at the other address.
    const QString target = skills
        ? QStringLiteral("method=\"post\" action=\"%1\"").arg(kSkillsSaveAddress)
        : QStringLiteral("method=\"post\" action=\"#\" ajaxify=\"%1?field_type=%2\" rel=\"async\"")
              .arg(kSaveAddress, Html::escape(def.key));
    return QStringLiteral("<form class=\"profileEditForm uiBoxGray\" %1 data-field=\"%2\">"
                          "<input type=\"hidden\" name=\"field_type\" value=\"%2\">%3"
                          "<div class=\"profileEditButtons\"><label class=\"uiButton uiButtonConfirm\"><input "
                          "type=\"submit\" name=\"__submit__\" value=\"Save Changes\"></label> <label "
                          "class=\"uiButton\"><input type=\"button\" name=\"__cancel__\" value=\"Cancel\"></label>"
                          "</div></form>")
        .arg(target, Html::escape(def.key), editorRows(context, def, entry));
}

// The entry named by the request's "field_type", when the profile shows it; answers 404
// otherwise.
const ProfileEntryDef* requestedEntry(Context& context, QJsonObject* entry)
{
    // An unknown key and an entry the profile does not show both answer 404. On success, *entry
    // holds the current state that applyEditor then changes.
    const ProfileEntryDef* def = profileEntry(context.param("field_type"));
    if (def)
        *entry = profileEntryState(context.account, def->key);
    if (!def || entry->isEmpty()) {
        context.json(
            QJsonObject { { "ok", false }, { "error", QStringLiteral("This entry is not on the profile.") } }, 404);
        return nullptr;
    }
    return def;
}

// The values of name[0], name[1], ... up to the first one missing. Each control's value has a
// name of its own because the request's parser drops a repeated name=value pair, and two
// controls often hold the same audience.
QStringList indexedParams(const Context& context, const char* name)
{
    // Reading stops at the first missing index, so a post with audience[0] and audience[2] yields
    // one value. A post without name[0] yields an empty list.
    QStringList values;
    for (int i = 0;; ++i) {
        const QByteArray key = QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i).toUtf8();
        if (!context.hasParam(key.constData()))
            return values;
        values << context.param(key.constData());
    }
}

// This is an exact string match against the menu's list.
bool isProfileAudience(const QString& value)
{
    return profileAudiences().contains(value);
}

// The entry as the saved editor says, or an error sentence.
QString applyEditor(const Context& context, const ProfileEntryDef& def, QJsonObject& entry)
{
    // The audiences are checked before the kind is considered, so an unknown audience fails even
    // for the gender, which takes none.
    const QStringList audiences = indexedParams(context, "audience");
    for (const QString& audience : audiences) {
        if (!isProfileAudience(audience))
            return QStringLiteral("This audience is not offered here.");
    }
    switch (def.kind) {
    case ProfileEntryKind::Birthday:
        // Exactly two are required. The date is kept when birthday_date is absent, so a post of
        // only the audiences changes just those.
        if (audiences.size() != 2)
            return QStringLiteral("The birthday takes the date's and the year's audience.");
        if (context.hasParam("birthday_date"))
            entry["date"] = context.param("birthday_date");
        entry["dateAudience"] = audiences[0];
        entry["yearAudience"] = audiences[1];
        return {};
    case ProfileEntryKind::Gender: {
        const QString sex = context.param("sex");
        // Only the two option values are accepted; anything else, including an empty sex, fails.
        if (sex != QLatin1String("female") && sex != QLatin1String("male"))
            return QStringLiteral("Choose a gender.");
        entry["value"] = sex;
        entry["shown"] = context.param("sex_visibility") == QLatin1String("1");
        return {};
    }
    case ProfileEntryKind::Text:
        break;
    }
    // Only text and audience are overwritten, so any other keys of each stored value survive the
    // save.
    QJsonArray values = entry.value("values").toArray();
    const QStringList texts = indexedParams(context, "value");
    // Counts are checked against the stored values. For 2 stored values, 2 texts and 1 audience,
    // the error reads "Each of the 2 values takes its text and its audience (2 texts, 1
    // audiences)." Every error returns before entry is changed.
    if (audiences.size() != values.size() || texts.size() != values.size())
        return QStringLiteral("Each of the %1 values takes its text and its audience (%2 texts, %3 audiences).")
            .arg(values.size())
            .arg(texts.size())
            .arg(audiences.size());
    for (int i = 0; i < values.size(); ++i) {
        QJsonObject value = values[i].toObject();
        value["text"] = texts[i];
        value["audience"] = audiences[i];
        values[i] = value;
    }
    entry["values"] = values;
    return {};
}

} // namespace

void profileAboutPage(Context& context)
{
    // The owner is the first path segment, so "/someuser/about" gives "someuser". Only the
    // logged-in account's username or id is accepted; any other owner gets a 404.
    const QString owner = context.path().section(QLatin1Char('/'), 1, 1);
    if (owner != context.account.value("username").toString() && owner != context.accountId()) {
        context.fail(404, QStringLiteral("This content isn't available right now."));
        return;
    }
    const QString section = context.param("section");
    // A known section selects its nav link and limits the page to that section's pagelets.
    const bool known = std::any_of(std::begin(kSectionLinks), std::end(kSectionLinks),
        [&section](const auto& link) { return section == QLatin1String(link[0]); });
    QString nav;
    for (const auto& [key, title] : kSectionLinks) {
        nav += QStringLiteral("<li%1><a href=\"/%2/about?section=%3\">%4</a></li>")
                   .arg(section == QLatin1String(key) ? QStringLiteral(" class=\"selected\"") : QString(),
                       Html::escape(owner), QLatin1String(key), QLatin1String(title));
    }
    // Without a known section the page shows every pagelet, as an overview.
    QString pagelets;
    // A missing or unknown section shows every pagelet.
    for (const PageletDef& def : kPagelets) {
        if (!known || section == QLatin1String(def.section))
            pagelets += pagelet(context, def);
    }
    context.page(QStringLiteral("About"),
        QStringLiteral("<div id=\"globalContainer\"><div id=\"timeline_tab_content\" class=\"profileAbout\">"
                       "<ul class=\"uiSideNav profileAboutNav\">%1</ul>\n<div id=\"contentarea\" role=\"main\">\n%2"
                       "</div></div></div>\n")
            .arg(nav, pagelets));
}

// On failure, requestedEntry has already answered, so nothing more is sent.
void profileEditorForm(Context& context)
{
    QJsonObject entry;
    if (const ProfileEntryDef* def = requestedEntry(context, &entry))
        context.json(QJsonObject { { "ok", true }, { "html", editorForm(context, *def, entry) } });
}

// Every profile audience is listed with its label. A value outside the list leaves every item
// unchecked.
void profileAudienceMenu(Context& context)
{
    const QString current = context.param("value");
    QJsonArray items;
    for (const QString& audience : profileAudiences())
        items.append(QJsonObject {
            { "key", audience }, { "label", context.label(audience) }, { "checked", audience == current } });
    context.json(QJsonObject { { "ok", true }, { "items", items } });
}

// The checks run in this order: the entry lookup (404), the address (400), the reprompt (403
// "reauth"), then the editor's values (400). Only after all of them pass is anything stored.
void profileEntrySave(Context& context)
{
    QJsonObject entry;
    const ProfileEntryDef* def = requestedEntry(context, &entry);
    if (!def)
        return;
    // Both save routes reach this handler, so the skills entry must arrive at the skills address
    // and every other entry at the info tab's address.
    const bool skillsAddress = context.path() == kSkillsSaveAddress;
    if (skillsAddress != (def->key == QLatin1String("skills"))) {
        context.json(
            QJsonObject { { "ok", false }, { "error", QStringLiteral("Wrong address for this entry.") } }, 400);
        return;
    }
    // A session whose password must be entered again saves nothing until it has been.
    if (context.session->reprompt) {
        context.json(QJsonObject { { "ok", false }, { "error", QStringLiteral("reauth") } }, 403);
        return;
    }
    const QString problem = applyEditor(context, *def, entry);
    if (!problem.isEmpty()) {
        context.json(QJsonObject { { "ok", false }, { "error", problem } }, 400);
        return;
    }
    // Only the edited entry is written into the stored account.
    context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        setProfileEntryState(account, def->key, entry);
        return true;
    });
    // The answer is built from context.account, read after reloadAccount, rather than from the
    // local entry.
    context.reloadAccount();
    context.json(QJsonObject {
        { "ok", true }, { "html", entryDisplay(context, *def, profileEntryState(context.account, def->key)) } });
}

} // namespace Sandbox::Facebook
