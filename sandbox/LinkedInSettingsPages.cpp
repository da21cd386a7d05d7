/*
 * Describes the ten settings pages as a static table of pages and their controls, and from it
 * builds the overview, each page's form and the handling of each form's post. Each control ties
 * one stored setting, named by its property, to a form field. The page marks the account's current
 * value as checked or selected and shows choice texts in the account's language, and a save maps
 * each posted form value back to its stored value. settingsSave checks the csrf token, reads every
 * control of the page before writing, writes them all in one store update, and then redirects.
 */
#include "sandbox/Html.h"
#include "sandbox/LinkedInContext.h"
#include "sandbox/LinkedInModel.h"
#include "sandbox/LinkedInPages.h"
#include "sandbox/StateStore.h"

#include <QList>

#include <optional>
#include <vector>

namespace Sandbox::LinkedIn {

namespace {

// The account list that settingsSave updates.
constexpr auto kLinkedInList = StateStore::AccountList::LinkedIn;

enum class ControlKind {
    CheckBox, // checked: the flag is true
    Select, // a drop-down list of option values
    Radio, // one radio button per choice
};

// One offered value of a list or radio group: the stored value, the value the form posts, and
// the radio button's id (empty in a list).
struct Choice {
    const char* value;
    const char* formValue;
    const char* id;
};

// Which fields apply depends on the kind. A check box uses id, formValue and text. A select uses
// id and choices. A radio group uses choices, each with its own id. Unused fields hold empty
// strings.
struct Control {
    ControlKind kind;
    const char* property;
    const char* name; // the form field
    const char* id; // check box or list
    const char* formValue; // what a checked box posts
    const char* text; // a check box's label
    std::vector<Choice> choices;
};

// How a page draws its form and where a save leads.
enum class Layout {
    Plain, // a settings page; saved by the submit input of id submitId
    Cta, // a settings page; saved by the button of class "cta"
    PictureDialog, // the picture dialog; saved by its "save" button, enabled by a change
};

// key becomes the element id "settings-<key>", the page key given to context.page, and the value
// of saved=<key> after a save. submitId is used only by the Plain layout.
struct SettingsPage {
    const char* path;
    const char* key; // the page key and the "saved" mark of the overview
    const char* title;
    const char* formName;
    const char* description;
    std::vector<Control> controls;
    Layout layout;
    const char* submitId;
};

// The form posts formValue while the account stores value, so a posted "ME" stores "only_you".
const std::vector<Choice> kFeedChoices = {
    { "everyone", "EVERYONE", "" },
    { "network", "NETWORK", "" },
    { "connections", "CONNECTIONS", "" },
    { "only_you", "ME", "" },
};

// The connections list names "only you" as the older pages did.
const std::vector<Choice> kConnectionsChoices = {
    { "everyone", "EVERYONE", "" },
    { "network", "NETWORK", "" },
    { "connections", "CONNECTIONS", "" },
    { "only_you", "HIDE", "" },
};

// Every category box shares the field name "proposalAccepts" and posts its own label as its value.
// postedValue tells the boxes apart by whether a box's label is among the values posted under that
// name. Posting "Career opportunities" and "Job inquiries" sets FCareer and FJob to true and the
// other six categories to false.
Control category(const char* property, const char* label, const char* id)
{
    return { ControlKind::CheckBox, property, "proposalAccepts", id, label, label, {} };
}

// Each of the 19 settings appears on exactly one page. Property names must match properties()
// exactly: otherwise choiceText shows the raw stored value, and postedValue's result would be
// stored under a name that normaliseSettings rejects.
const std::vector<SettingsPage>& pages()
{
    // The photo page offers only three permission values. An account whose photo setting is
    // "only_you" shows no radio checked, and a save that posts no radio keeps "only_you" (see
    // postedValue). The browse-map page's submitId differs from its key, unlike the other Plain
    // pages.
    static const std::vector<SettingsPage> all = {
        { "/settings/activity-broadcasts", "activity-broadcasts", "Turn on/off your activity broadcasts",
            "editActivityBroadcasts",
            "Your connections can see when you change your profile, make recommendations or follow companies.",
            { { ControlKind::CheckBox, "FActivityBroadcast", "activity", "activity-activity-editActivityBroadcasts",
                "activity", "Let people know when you change your profile, make recommendations, or follow companies",
                {} } },
            Layout::Plain, "activity-broadcasts-submit" },
        { "/settings/activity-visibility", "activity-visibility", "Select who can see your activity feed",
            "editActivityFeed", "Your activity feed shows your actions on LinkedIn.",
            { { ControlKind::Select, "EWhoCanSeeActivityFeed", "activityFeed", "activityFeed-editActivityFeed", "", "",
                kFeedChoices } },
            Layout::Plain, "activity-visibility-submit" },
        { "/settings/connection-visibility", "connection-visibility", "Select who can see your connections",
            "editBrowseConnections", "Who can see the list of your connections.",
            { { ControlKind::Select, "EWhoCanSeeConnections", "browseConnections",
                "browseConnections-editBrowseConnections", "", "", kConnectionsChoices } },
            Layout::Plain, "connection-visibility-submit" },
        { "/settings/wvmp-visibility", "wvmp-visibility", "Select what others see when you've viewed their profile",
            "editWVMP", "What others see when you have viewed their profile.",
            { { ControlKind::Radio, "EWhatOthersSee", "wvmpParam", "", "", "",
                { { "name_headline", "F", "F-wvmpParam-editWVMP" }, { "industry_title", "A", "A-wvmpParam-editWVMP" },
                    { "anonymous", "H", "H-wvmpParam-editWVMP" } } } },
            Layout::Plain, "wvmp-visibility-submit" },
        { "/profile/edit-picture-info", "edit-picture-info", "Edit Photo", "editPictureVisibilityForm",
            "Who can see your profile photo.",
            { { ControlKind::Radio, "EWhoCanSeePhoto", "pictureVisibility", "", "", "",
                { { "connections", "CONNECTIONS", "CONNECTIONS-pictureVisibility-editPictureVisibilityForm-id" },
                    { "network", "NETWORK", "NETWORK-pictureVisibility-editPictureVisibilityForm-id" },
                    { "everyone", "EVERYONE", "EVERYONE-pictureVisibility-editPictureVisibilityForm-id" } } } },
            Layout::PictureDialog, "" },
        { "/settings/browse-map", "browse-map", "Show/hide \"Viewers of this profile also viewed\" box", "browseMap",
            "A box on your profile that shows which other profiles your viewers looked at.",
            { { ControlKind::CheckBox, "FDisplayViewersBox", "browseMapParam",
                "browseMapParam-browseMapParam-browseMap", "browseMapParam",
                "Display \"Viewers of this profile also viewed\" box on my Profile page", {} } },
            Layout::Plain, "research-invitations-submit" },
        { "/settings/security-v2", "security-v2", "Manage security settings", "editSecurity",
            "Secure connections protect your account on shared networks.",
            { { ControlKind::CheckBox, "FSecureBrowsing", "fullSsl", "fullSsl-fullSsl-editSecurity", "fullSsl",
                "When possible, browse LinkedIn over a secure connection (https)", {} } },
            Layout::Cta, "" },
        { "/settings/partner-inmail", "partner-inmail", "Turn on/off partner InMail", "editPartnerInMail",
            "Partners may send you InMail about products and jobs through LinkedIn.",
            { { ControlKind::CheckBox, "FPartnerInMailMarketing", "marketingPartnerParam",
                  "marketingPartnerParam-marketingPartnerParam-editPartnerInMail", "marketingPartnerParam",
                  "Marketing messages", {} },
                { ControlKind::CheckBox, "FPartnerInMailHiring", "hiringCampaignParam",
                    "hiringCampaignParam-hiringCampaignParam-editPartnerInMail", "hiringCampaignParam",
                    "Hiring campaigns", {} } },
            Layout::Plain, "partner-inmail-submit" },
        { "/settings/email-accept", "email-accept", "Select the types of messages you're willing to receive",
            "requestsSettings", "Messages from people who are not your connections.",
            { { ControlKind::Radio, "EMessageTypes", "receivingOpportunities", "", "", "",
                  { { "introductions_inmail", "im", "im-receivingOpportunities-requestsSettings" },
                      { "introductions_only", "in", "in-receivingOpportunities-requestsSettings" } } },
                category("FCareer", "Career opportunities", "Career opportunities-proposalAccepts-requestsSettings"),
                category("FExpertise", "Expertise requests", "Expertise requests-proposalAccepts-requestsSettings"),
                category("FConsulting", "Consulting offers", "Consulting offers-proposalAccepts-requestsSettings"),
                category("FBusiness", "Business deals", "Business deals-proposalAccepts-requestsSettings"),
                category("FVentures", "New ventures", "New ventures-proposalAccepts-requestsSettings"),
                category("FPersonal", "Personal reference requests",
                    "Personal reference requests-proposalAccepts-requestsSettings"),
                category("FJob", "Job inquiries", "Job inquiries-proposalAccepts-requestsSettings"),
                category(
                    "FRequests", "Requests to reconnect", "Requests to reconnect-proposalAccepts-requestsSettings") },
            Layout::Plain, "email-accept-submit" },
        { "/settings/invite-receive", "invite-receive", "Select who can send you invitations", "editInviteReceive",
            "Who may invite you to connect.",
            { { ControlKind::Radio, "EWhoCanSendInvitations", "inviteReceiveParam", "", "", "",
                { { "everyone", "BLOCK_NO_INVITATIONS", "BLOCK_NO_INVITATIONS-inviteReceiveParam-editInviteReceive" },
                    { "email_or_imported", "BLOCK_RECONNECT_ACCEPT_STD",
                        "BLOCK_RECONNECT_ACCEPT_STD-inviteReceiveParam-editInviteReceive" },
                    { "imported_only", "BLOCK_ALL", "BLOCK_ALL-inviteReceiveParam-editInviteReceive" } } } },
            Layout::Plain, "invite-receive-submit" },
    };
    return all;
}

// Exact comparison against the table, so a path with a trailing slash finds no page and the
// handlers answer 404.
const SettingsPage* pageAt(const QString& path)
{
    for (const SettingsPage& page : pages()) {
        if (path == QLatin1String(page.path))
            return &page;
    }
    return nullptr;
}

// The text of a choice in the account's language.
QString choiceText(const Labels& labels, const Control& control, const Choice& choice)
{
    // The text is found by the stored value's position in valuesOf() for the setting's kind, not
    // by the order of the choices on the page. The photo radio "network" is index 1 of the
    // permission list, which gives labels.permission[1], "Your network" in English. A value
    // missing from the list, or a flag kind, shows the raw stored value.
    const PropertyDef* def = property(QLatin1String(control.property));
    const qsizetype index = def ? valuesOf(def->kind).indexOf(QString::fromLatin1(choice.value)) : -1;
    if (!def || index < 0)
        return QString::fromLatin1(choice.value);
    switch (def->kind) {
    case PropertyKind::Permission:
        return labels.permission[size_t(index)];
    case PropertyKind::Visibility:
        return labels.visibility[size_t(index)];
    case PropertyKind::MessageTypes:
        return labels.messageTypes[size_t(index)];
    case PropertyKind::Invitations:
        return labels.invitations[size_t(index)];
    case PropertyKind::Flag:
        break;
    }
    return QString::fromLatin1(choice.value);
}

// Builds a boolean HTML attribute in the form word="word", such as ` checked="checked"` or `
// selected="selected"`. The leading space lets it follow the other attributes directly, and it is
// empty when off.
QString checked(bool on, const char* word = "checked")
{
    return on ? QStringLiteral(" %1=\"%1\"").arg(QLatin1String(word)) : QString();
}

// Each mark comes from the stored setting. A check box is checked when its flag is true, and an
// option or radio button is marked when its stored value equals the setting's current value.
QString controlMarkup(const Context& context, const Control& control)
{
    const QString name = Html::escape(QLatin1String(control.name));
    switch (control.kind) {
    case ControlKind::CheckBox: {
        const QString id = Html::escape(QLatin1String(control.id));
        return QStringLiteral("<li class=\"check\"><input type=\"checkbox\" name=\"%1\" value=\"%2\" id=\"%3\"%4>"
                              "<label for=\"%3\">%5</label></li>\n")
            .arg(name, Html::escape(QLatin1String(control.formValue)), id,
                checked(flagSetting(context.account, QLatin1String(control.property))),
                Html::escape(QLatin1String(control.text)));
    }
    // Option values are form values, so "only_you" appears as the option "ME" in the feed list and
    // as "HIDE" in the connections list. When the setting holds a value that has no choice, no
    // option is marked and the browser shows the first one.
    case ControlKind::Select: {
        const QString value = choiceSetting(context.account, QLatin1String(control.property));
        QString options;
        for (const Choice& choice : control.choices) {
            options
                += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                       .arg(QLatin1String(choice.formValue), checked(value == QLatin1String(choice.value), "selected"),
                           Html::escape(choiceText(context.labels(), control, choice)));
        }
        return QStringLiteral("<li class=\"select\"><select name=\"%1\" id=\"%2\">%3</select></li>\n")
            .arg(name, Html::escape(QLatin1String(control.id)), options);
    }
    // The radio buttons come back as a run of list items with no wrapper. They share one name, so
    // a browser posts at most one of them.
    case ControlKind::Radio: {
        const QString value = choiceSetting(context.account, QLatin1String(control.property));
        QString buttons;
        for (const Choice& choice : control.choices) {
            const QString id = Html::escape(QLatin1String(choice.id));
            buttons
                += QStringLiteral("<li class=\"radio\"><input type=\"radio\" name=\"%1\" value=\"%2\" id=\"%3\"%4>"
                                  "<label for=\"%3\">%5</label></li>\n")
                       .arg(name, QLatin1String(choice.formValue), id, checked(value == QLatin1String(choice.value)),
                           Html::escape(choiceText(context.labels(), control, choice)));
        }
        return buttons;
    }
    }
    return {};
}

// The form posts back to its own path and carries the session's csrf token in a hidden field,
// which checkCsrf compares on save. It reads context.session directly, so it must only be called
// for a signed-in request.
QString formMarkup(const Context& context, const SettingsPage& page)
{
    QString controls;
    for (const Control& control : page.controls)
        controls += controlMarkup(context, control);
    const QString save = Html::escape(context.labels().save);
    const QString cancel = Html::escape(context.labels().cancel);
    QString actions;
    switch (page.layout) {
    // The submit input is named "submit" and carries the page's submitId. Cancel leads back to the
    // overview.
    case Layout::Plain:
        actions = QStringLiteral(
            "<p class=\"actions\"><input type=\"submit\" name=\"submit\" value=\"%1\" "
            "class=\"btn-primary\" id=\"%2\"> <a href=\"/settings/\" class=\"btn-secondary\">%3</a></p>")
                      .arg(save, QLatin1String(page.submitId), cancel);
        break;
    case Layout::Cta:
        actions = QStringLiteral("<p class=\"actions\"><button type=\"submit\" class=\"cta\">%1</button> "
                                 "<a href=\"/settings/\" class=\"btn-secondary\">%2</a></p>")
                      .arg(save, cancel);
        break;
    // Cancel here leads to this account's profile instead of the overview.
    case Layout::PictureDialog:
        // Disabled until a choice changes; the page script enables it a moment later.
        actions = QStringLiteral("<p class=\"actions\"><button type=\"submit\" class=\"save\" disabled=\"disabled\">%1"
                                 "</button> <a href=\"/profile/view?id=%2\" class=\"cancel\">%3</a></p>")
                      .arg(save, Html::escape(context.accountId()), cancel);
        break;
    }
    return QStringLiteral("<form action=\"%1\" method=\"POST\" name=\"%2\" id=\"%2\" class=\"standard-form\">\n"
                          "<input type=\"hidden\" name=\"csrfToken\" value=\"%3\">\n<fieldset><legend>%4</legend>\n"
                          "<ul class=\"settings-controls\">\n%5</ul></fieldset>\n%6\n</form>")
        .arg(QLatin1String(page.path), QLatin1String(page.formName), Html::escape(context.session->csrf),
            Html::escape(QLatin1String(page.title)), controls, actions);
}

// The picture page is drawn as a dialog with a photo preview inside the profile edit area. Every
// other page is drawn as a settings section with a link back to the overview.
QString pageMarkup(const Context& context, const SettingsPage& page)
{
    const QString form = formMarkup(context, page);
    if (page.layout == Layout::PictureDialog) {
        return QStringLiteral(
            "<div id=\"profile-picture-edit\" class=\"profile-edit\"><h2>%1</h2>\n"
            "<div class=\"photo-preview\"><img src=\"/rsrc/linkedin-member.png\" width=\"24\" height=\"24\" "
            "alt=\"%2\"></div>\n"
            "<div id=\"picture-visibility-dialog\" class=\"dialog-window\" role=\"dialog\" "
            "aria-labelledby=\"picture-visibility-title\">"
            "<div class=\"dialog-content\">\n<h3 id=\"picture-visibility-title\">%3</h3>\n%4\n</div></div></div>")
            .arg(Html::escape(QLatin1String(page.title)), Html::escape(context.account.value("name").toString()),
                Html::escape(QLatin1String(page.description)), form);
    }
    return QStringLiteral("<div id=\"settings-%1\" class=\"settings-content\"><h2>%2</h2>\n"
                          "<p class=\"description\">%3</p>\n%4\n<p class=\"back\"><a href=\"/settings/\">Back to "
                          "Privacy &amp; Settings</a></p></div>")
        .arg(QLatin1String(page.key), Html::escape(QLatin1String(page.title)),
            Html::escape(QLatin1String(page.description)), form);
}

// The value a control posted, as stored; nullopt (and *error) for a value the page never
// offers. A radio group with no button checked posts nothing and keeps its value.
std::optional<QJsonValue> postedValue(const Context& context, const Control& control, QString* error)
{
    // The field name is kept as a QString only for the error text.
    const QString name = QLatin1String(control.name);
    // A check box is true only when its formValue is among the values posted under its name.
    // Browsers post nothing for an unchecked box, so an absent field means false.
    if (control.kind == ControlKind::CheckBox)
        return QJsonValue(context.params(control.name).contains(QLatin1String(control.formValue)));
    const QString posted = context.param(control.name);
    // A select always posts in a browser. A missing select field gives an empty text, which
    // matches no choice and becomes an error.
    if (control.kind == ControlKind::Radio && !context.hasParam(control.name))
        return QJsonValue(choiceSetting(context.account, QLatin1String(control.property)));
    // Maps the form value back to the stored value, so a posted "BLOCK_ALL" stores
    // "imported_only".
    for (const Choice& choice : control.choices) {
        if (posted == QLatin1String(choice.formValue))
            return QJsonValue(QLatin1String(choice.value));
    }
    *error = QStringLiteral("\"%1\" is not a choice of %2").arg(posted, name);
    return std::nullopt;
}

} // namespace

// Built once from the table, in page order.
const QStringList& settingsPaths()
{
    static const QStringList paths = [] {
        QStringList list;
        for (const SettingsPage& page : pages())
            list << QLatin1String(page.path);
        return list;
    }();
    return paths;
}

// Lists every page in table order, each link tagged with trk=settings_overview. The "saved" banner
// shows whenever the parameter is present, and its value is not read.
void settingsHome(Context& context)
{
    QString links;
    for (const SettingsPage& page : pages()) {
        links += QStringLiteral("<li><a href=\"%1?trk=settings_overview\">%2</a></li>\n")
                     .arg(QLatin1String(page.path), Html::escape(QLatin1String(page.title)));
    }
    const QString saved = context.hasParam("saved")
        ? QStringLiteral("<div id=\"settings-saved\" class=\"alert success\" role=\"alert\"><p>%1</p></div>\n")
              .arg(Html::escape(context.labels().updated))
        : QString();
    context.page(QStringLiteral("Privacy & Settings"),
        QStringLiteral("<div id=\"settings-overview\" class=\"settings\"><h1>Privacy &amp; Settings</h1>\n%1"
                       "<ul class=\"settings-links\">\n%2</ul></div>")
            .arg(saved, links),
        QStringLiteral("settings-overview"));
}

// The path must match a table entry exactly. The form reads the session's token, so this handler
// relies on the site having turned away signed-out requests.
void settingsPage(Context& context)
{
    const SettingsPage* page = pageAt(context.path());
    if (!page) {
        context.fail(404, QStringLiteral("This page does not exist."));
        return;
    }
    context.page(QLatin1String(page->title), pageMarkup(context, *page), QLatin1String(page->key));
}

// The steps run in this order: 404 for an unknown path, then the csrf check, then reading every
// control, and only then a write. A bad value on any control therefore answers 400 and leaves all
// the settings as they were.
void settingsSave(Context& context)
{
    const SettingsPage* page = pageAt(context.path());
    if (!page) {
        context.fail(404, QStringLiteral("This page does not exist."));
        return;
    }
    if (!context.checkCsrf())
        return;
    // Keyed by property name, so each control adds one entry. A check box is always present, even
    // when false.
    QJsonObject values;
    for (const Control& control : page->controls) {
        QString error;
        const std::optional<QJsonValue> value = postedValue(context, control, &error);
        if (!value) {
            context.fail(400, error);
            return;
        }
        values[QLatin1String(control.property)] = *value;
    }
    // A single updateAccount call applies every posted value through setSetting. The lambda always
    // returns true.
    const bool saved = context.store.updateAccount(
        context.accountId(),
        [&values](QJsonObject& account) {
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                setSetting(account, it.key(), it.value());
            return true;
        },
        kLinkedInList);
    // Any failure reported by the store answers 500, and there is no redirect.
    if (!saved) {
        context.fail(500, QStringLiteral("Your settings could not be saved."));
        return;
    }
    // The form's page is replaced: the picture dialog by the profile, a settings page by the
    // overview, neither holding the form again.
    if (page->layout == Layout::PictureDialog)
        context.redirect(QStringLiteral("/profile/view?id=%1&trk=edit-picture-saved").arg(context.accountId()));
    else
        context.redirect(QStringLiteral("/settings/?saved=%1&trk=settings_saved").arg(QLatin1String(page->key)));
}

} // namespace Sandbox::LinkedIn
