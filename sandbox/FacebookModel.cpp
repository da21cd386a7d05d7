/*
 * Checks, fills in and reads the settings of a simulated account held as a JSON object.
 * normaliseAccount validates the top-level fields, then builds each settings entry from three
 * tables: the audience sections, the text choices and the flags. After that it hands the account
 * to the apps, friends, profile and profile-list normalisers. The getters read the normalised
 * "settings" object back without checks, and the setters write into it without checks, so every
 * stored value is expected to pass back through normaliseAccount after a change.
 */
#include "sandbox/FacebookModel.h"

#include "common/ErrorText.h"

#include "sandbox/Audience.h"
#include "sandbox/FacebookAppsModel.h"
#include "sandbox/FacebookFriendsModel.h"
#include "sandbox/FacebookProfileListsModel.h"
#include "sandbox/FacebookProfileModel.h"

#include <QJsonArray>

#include <algorithm>

namespace Sandbox::Facebook {

namespace {

// A text setting: the only values accepted for key, and the value used when the key is absent or
// not a text.
struct ChoiceDef {
    const char* key;
    QStringList values;
    const char* defaultValue;
};

const QList<ChoiceDef>& choiceSettings()
{
    static const QList<ChoiceDef> defs = {
        { "follow", { "public", "friends" }, "friends" },
        { "messagefilter", { "basic", "strict" }, "basic" },
        { "tagSuggestions", { "friends", "no_one" }, "friends" },
        { "adsPlatform", { "friends", "no_one" }, "friends" },
        { "adsSocial", { "friends", "no_one" }, "friends" },
    };
    return defs;
}

struct FlagDef {
    const char* key;
    bool defaultValue;
};

// Flag settings with their defaults; unlike choices, a present but non-boolean flag is rejected
// rather than replaced.
const FlagDef kFlags[] = {
    { "publicSearch", true },
    { "pastPostsLimited", false },
    { "autoplay", true },
    { "tagReview", false },
    { "tagApproval", false },
};

// A non-array gives an empty list, and any non-text item becomes an empty text, so callers that
// need exact contents check with isStringArray first.
QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// An empty array passes, but any element that is not a text, or is an empty text, fails the whole
// list.
bool isStringArray(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString() || item.toString().isEmpty())
            return false;
    }
    return true;
}

// Fills and checks a section's Custom audience in place. A missing or non-text "dialog" becomes
// "tokens", a missing visibleTo becomes ["friends"], a missing hiddenFrom becomes [], and a
// non-boolean tagExpansion becomes false. A present list that holds a non-text or empty entry
// fails; an empty list is kept.
bool normaliseCustom(QJsonObject& custom, const QString& where, QString* error)
{
    const QString dialog = custom.value("dialog").toString(QStringLiteral("tokens"));
    if (dialog != "tokens" && dialog != "select")
        return Common::Fail(error, where + QStringLiteral(": custom \"dialog\" must be tokens or select"));
    custom["dialog"] = dialog;
    for (const char* list : { "visibleTo", "hiddenFrom" }) {
        if (!custom.contains(list))
            custom[list] = list == QLatin1String("visibleTo") ? QJsonArray { "friends" } : QJsonArray();
        if (!isStringArray(custom.value(list)))
            return Common::Fail(error, where + QStringLiteral(": custom \"%1\" must be a list of texts").arg(list));
    }
    if (!custom.value("tagExpansion").isBool())
        custom["tagExpansion"] = false;
    return true;
}

// Rewrites one audience section of settings into its full object form. A bare text such as
// "friends" becomes {"value":"friends"}, an absent key starts from an empty object, and any other
// type, JSON null included, fails. The normalised section is written back only when every check
// passes.
bool normaliseAudience(QJsonObject& settings, const AudienceSectionDef& def, QString* error)
{
    QJsonObject section;
    const QJsonValue given = settings.value(def.key);
    if (given.isString())
        section["value"] = given.toString();
    else if (given.isObject())
        section = given.toObject();
    else if (!given.isUndefined())
        return Common::Fail(error, def.key + QStringLiteral(": an audience setting is a text or an object"));

    if (!section.contains("value"))
        section["value"] = def.defaultValue;
    if (!isAudienceKey(section.value("value").toString()))
        return Common::Fail(
            error, def.key + QStringLiteral(": unknown audience \"%1\"").arg(section.value("value").toString()));
    // toString with a default also replaces a non-text "control" with "selector" instead of
    // failing; the same holds for "variant" below.
    const QString control = section.value("control").toString(QStringLiteral("selector"));
    if (control != "selector" && control != "popover")
        return Common::Fail(error, def.key + QStringLiteral(": \"control\" must be selector or popover"));
    section["control"] = control;
    if (!section.contains("options"))
        section["options"] = QJsonArray::fromStringList(def.defaultOptions);
    if (!isStringArray(section.value("options")))
        return Common::Fail(error, def.key + QStringLiteral(": \"options\" must be a list of audiences"));
    for (const QString& option : toStringList(section.value("options"))) {
        if (!isAudienceKey(option))
            return Common::Fail(error, def.key + QStringLiteral(": unknown audience option \"%1\"").arg(option));
    }
    if (section.contains("ariaLabel") && !section.value("ariaLabel").isString())
        return Common::Fail(error, def.key + QStringLiteral(": \"ariaLabel\" must be a text"));
    if (!section.value("hiddenDecoy").isBool())
        section["hiddenDecoy"] = false;
    // Only the old_versions section carries a variant; the other sections get no "variant" field,
    // so audienceSetting reads it back as an empty text for them.
    if (def.key == "old_versions") {
        const QString variant = section.value("variant").toString(QStringLiteral("section"));
        if (variant != "section" && variant != "dialog")
            return Common::Fail(error, def.key + QStringLiteral(": \"variant\" must be section or dialog"));
        section["variant"] = variant;
    }
    // A missing or non-object "custom" turns into an empty object here, which normaliseCustom then
    // fills with every default.
    QJsonObject custom = section.value("custom").toObject();
    if (!normaliseCustom(custom, def.key, error))
        return false;
    section["custom"] = custom;
    settings[def.key] = section;
    return true;
}

} // namespace

// Built once and never changed, so the pointers that audienceSection hands out stay valid for the
// whole run. Each entry gives the key, tab, title, ajaxify address, default audience and default
// menu options, and each default audience is also among its own options.
const QList<AudienceSectionDef>& audienceSections()
{
    static const QList<AudienceSectionDef> sections = {
        { "composer", "privacy", "Who can see your future posts?", "/ajax/settings/privacy/composer.php", "friends",
            { "public", "friends", "only_me", "custom" } },
        { "findemail", "privacy", "Who can look you up using the email address you provided?",
            "/ajax/settings/privacy/findemail.php", "everyone", { "everyone", "friends_of_friends", "friends" } },
        { "findphone", "privacy", "Who can look you up using the phone number you provided?",
            "/ajax/settings/privacy/findphone.php", "everyone", { "everyone", "friends_of_friends", "friends" } },
        { "canfriend", "privacy", "Who can send you friend requests?", "/ajax/settings/privacy/canfriend.php",
            "everyone", { "everyone", "friends_of_friends" } },
        { "posting", "timeline", "Who can post on your timeline?", "/ajax/settings/timeline/posting.php", "friends",
            { "friends", "only_me" } },
        { "others", "timeline", "Who can see what others post on your timeline?", "/ajax/settings/timeline/others.php",
            "friends_of_friends", { "everyone", "friends_of_friends", "friends", "only_me", "custom" } },
        { "tagging", "timeline", "Who can see posts you've been tagged in on your timeline?",
            "/ajax/settings/timeline/tagging.php", "friends_of_friends",
            { "everyone", "friends_of_friends", "friends", "only_me", "custom" } },
        { "expansion", "timeline",
            "When you're tagged in a post, who do you want to add to the audience if they aren't already in it?",
            "/ajax/settings/timeline/expansion.php", "friends", { "friends", "only_me", "custom" } },
        { "old_versions", "applications", "Old versions of Facebook for mobile",
            "/ajax/settings/applications/old_versions.php", "friends",
            { "public", "friends_of_friends", "friends", "only_me", "custom" } },
    };
    return sections;
}

// Linear search by key; an unknown key gives nullptr.
const AudienceSectionDef* audienceSection(const QString& key)
{
    for (const AudienceSectionDef& def : audienceSections()) {
        if (def.key == key)
            return &def;
    }
    return nullptr;
}

// Reads without validation and relies on normaliseAccount having filled the section. A missing
// section gives empty texts, empty lists and false flags. ariaLabel stays unset unless the key is
// present, which keeps an absent label apart from an empty one.
AudienceSetting audienceSetting(const QJsonObject& account, const QString& key)
{
    const QJsonObject section = account.value("settings").toObject().value(key).toObject();
    AudienceSetting setting;
    setting.value = section.value("value").toString();
    setting.control = section.value("control").toString();
    setting.options = toStringList(section.value("options"));
    if (section.contains("ariaLabel"))
        setting.ariaLabel = section.value("ariaLabel").toString();
    setting.hiddenDecoy = section.value("hiddenDecoy").toBool();
    setting.variant = section.value("variant").toString();
    const QJsonObject custom = section.value("custom").toObject();
    setting.custom.dialog = custom.value("dialog").toString();
    setting.custom.visibleTo = toStringList(custom.value("visibleTo"));
    setting.custom.hiddenFrom = toStringList(custom.value("hiddenFrom"));
    setting.custom.tagExpansion = custom.value("tagExpansion").toBool();
    return setting;
}

QString choiceSetting(const QJsonObject& account, const QString& key)
{
    return account.value("settings").toObject().value(key).toString();
}

bool flagSetting(const QJsonObject& account, const QString& key)
{
    return account.value("settings").toObject().value(key).toBool();
}

QStringList searchHistory(const QJsonObject& account)
{
    return toStringList(account.value("settings").toObject().value("searchHistory"));
}

// QJsonObject::value returns a copy, so the settings object is copied out, changed and stored back
// into the account.
void setSetting(QJsonObject& account, const QString& key, const QJsonValue& value)
{
    QJsonObject settings = account.value("settings").toObject();
    settings[key] = value;
    account["settings"] = settings;
}

// Only "value" always changes. With custom given, just visibleTo, hiddenFrom and tagExpansion are
// replaced, so the stored "dialog" and any other fields of the section survive. Without custom,
// the stored Custom audience is left as it was.
void setAudience(
    QJsonObject& account, const QString& key, const QString& value, const std::optional<CustomAudience>& custom)
{
    QJsonObject settings = account.value("settings").toObject();
    QJsonObject section = settings.value(key).toObject();
    section["value"] = value;
    if (custom) {
        QJsonObject stored = section.value("custom").toObject();
        stored["visibleTo"] = QJsonArray::fromStringList(custom->visibleTo);
        stored["hiddenFrom"] = QJsonArray::fromStringList(custom->hiddenFrom);
        stored["tagExpansion"] = custom->tagExpansion;
        section["custom"] = stored;
    }
    settings[key] = section;
    account["settings"] = settings;
}

// A non-empty override for the audience wins; a missing or empty override falls back to the
// interface language's label.
QString accountLabel(const QJsonObject& account, const QString& audienceKey)
{
    const QString overridden = account.value("labelOverrides").toObject().value(audienceKey).toString();
    if (!overridden.isEmpty())
        return overridden;
    return audienceLabel(account.value("language").toString(), audienceKey);
}

// Works in place, and a failure returns at once. Defaults written before the failing check, such
// as "network" or "name", stay in the account. The order below is fixed: settings are stored back
// before the apps, friends, profile and profile-list normalisers run, so those see the normalised
// settings.
bool normaliseAccount(QJsonObject& account, QString* error)
{
    const QString id = account.value("id").toString();
    // For example, "1234" passes, while "12a4", "" or a numeric JSON value (whose toString is
    // empty) fail.
    if (id.isEmpty() || !std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }))
        return Common::Fail(error, QStringLiteral("\"id\" must be a text of digits"));
    if (account.value("email").toString().trimmed().isEmpty())
        return Common::Fail(error, QStringLiteral("\"email\" is missing"));
    if (!account.value("password").isString() || account.value("password").toString().isEmpty())
        return Common::Fail(error, QStringLiteral("\"password\" is missing"));
    // A missing network counts as Facebook; any other text fails, and so does a non-text value,
    // because toString returns the default only for a non-text.
    if (account.value("network").toString(QStringLiteral("Facebook")) != "Facebook")
        return Common::Fail(error, QStringLiteral("only Facebook accounts are simulated"));
    account["network"] = QStringLiteral("Facebook");
    // With id "1234", a missing name becomes "Sandbox User 1234"; just below, a missing username
    // becomes "user.1234".
    if (account.value("name").toString().isEmpty())
        account["name"] = QStringLiteral("Sandbox User %1").arg(id);
    const QString username = account.value("username").toString();
    if (username.isEmpty())
        account["username"] = QStringLiteral("user.%1").arg(id);
    else if (!std::all_of(username.begin(), username.end(),
                 [](QChar c) { return c.isLetterOrNumber() || c == '.' || c == '_'; }))
        return Common::Fail(error, QStringLiteral("\"username\" may hold letters, digits, dots and underscores"));
    // A missing or non-text language becomes "en" before the check against the known interface
    // languages.
    const QString language = account.value("language").toString(QStringLiteral("en"));
    if (!isInterfaceLanguage(language))
        return Common::Fail(error,
            QStringLiteral("unknown \"language\" %1 (known: %2)")
                .arg(language, interfaceLanguages().join(QStringLiteral(", "))));
    account["language"] = language;
    // A non-object labelOverrides becomes {}; each key must be an audience key and each value a
    // text, an empty text included.
    const QJsonObject overrides = account.value("labelOverrides").toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (!isAudienceKey(it.key()) || !it.value().isString())
            return Common::Fail(error, QStringLiteral("\"labelOverrides\" maps audiences to texts"));
    }
    account["labelOverrides"] = overrides;
    for (const char* flag : { "idScriptSpaced", "welcome" }) {
        if (!account.value(flag).isBool())
            account[flag] = false;
    }
    if (!account.value("faults").isArray())
        account["faults"] = QJsonArray();

    QJsonObject settings = account.value("settings").toObject();
    for (const AudienceSectionDef& def : audienceSections()) {
        if (!normaliseAudience(settings, def, error))
            return false;
    }
    // A choice that is missing or not a text takes its default, so only a wrong text fails. For
    // example, "messagefilter":"loose" fails, while "messagefilter":5 becomes "basic".
    for (const ChoiceDef& def : choiceSettings()) {
        const QString value = settings.value(def.key).toString(QString::fromLatin1(def.defaultValue));
        if (!def.values.contains(value))
            return Common::Fail(error, QStringLiteral("\"%1\" must be one of %2").arg(def.key, def.values.join(", ")));
        settings[def.key] = value;
    }
    for (const FlagDef& def : kFlags) {
        if (!settings.contains(def.key))
            settings[def.key] = def.defaultValue;
        if (!settings.value(def.key).isBool())
            return Common::Fail(error, QStringLiteral("\"%1\" must be true or false").arg(def.key));
    }
    // Only a missing history is seeded with one entry; an existing empty list is kept, since
    // isStringArray accepts it.
    if (!settings.contains("searchHistory"))
        settings["searchHistory"] = QJsonArray { "sandbox search" };
    if (!isStringArray(settings.value("searchHistory")))
        return Common::Fail(error, QStringLiteral("\"searchHistory\" must be a list of texts"));
    account["settings"] = settings;
    if (!normaliseApps(account, error))
        return false;
    if (!normaliseFriends(account, error))
        return false;
    if (!normaliseProfile(account, error))
        return false;
    if (!normaliseProfileLists(account, error))
        return false;
    return true;
}

} // namespace Sandbox::Facebook
