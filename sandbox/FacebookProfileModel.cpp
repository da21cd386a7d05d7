/*
 * Checks and fills in the account's "profile" object, one entry per key of profileEntries(), each
 * shaped by its kind. A text entry holds a list of values, each a text with an audience. The
 * birthday holds a date and two audiences, and gender holds a value and whether it is shown.
 * profileEntryState() and setProfileEntryState() read and replace one entry by copying the profile
 * object out and writing it back.
 */
#include "sandbox/FacebookProfileModel.h"

#include "common/ErrorText.h"

#include <QJsonArray>

namespace Sandbox::Facebook {

namespace {

// Default audience of text values and of the birthday's day and month.
const QString kFriends = QStringLiteral("friends");

// Writes fallback when the field is absent, then requires one of profileAudiences(); a non-text
// value reads as empty and fails.
bool checkAudience(QJsonObject& object, const char* name, const QString& fallback, const QString& where, QString* error)
{
    if (!object.contains(name))
        object[name] = fallback;
    const QString value = object.value(name).toString();
    if (!profileAudiences().contains(value))
        return Common::Fail(error,
            QStringLiteral("profile.%1: \"%2\" must be one of %3").arg(where, name, profileAudiences().join(", ")));
    return true;
}

bool normaliseText(QJsonObject& entry, const QString& key, QString* error)
{
    // Shorthand of one value: {"text", "audience"}.
    if (!entry.contains("values") && (entry.contains("text") || entry.contains("audience"))) {
        // The shorthand is ignored once values is given; otherwise text and audience move into a
        // values list of one item.
        QJsonObject value;
        value["text"] = entry.value("text");
        if (entry.contains("audience"))
            value["audience"] = entry.value("audience");
        entry.remove("text");
        entry.remove("audience");
        entry["values"] = QJsonArray { value };
    }
    // With neither form given, the single value's text is the key itself, for example "about_me"
    // for the about_me entry.
    if (!entry.contains("values"))
        entry["values"] = QJsonArray { QJsonObject { { "text", key } } };
    const QJsonArray given = entry.value("values").toArray();
    // toArray() gives an empty array for a non-array, and the isArray() test reports that case; an
    // empty list fails as well.
    if (!entry.value("values").isArray() || given.isEmpty())
        return Common::Fail(
            error, QStringLiteral("profile.%1: \"values\" must be a list of one or more values").arg(key));
    QJsonArray values;
    for (const QJsonValue& item : given) {
        if (!item.isObject())
            return Common::Fail(error, QStringLiteral("profile.%1: each value is an object {text, audience}").arg(key));
        QJsonObject value = item.toObject();
        // A value without text takes the key as its text, and a value without an audience gets
        // "friends".
        if (!value.contains("text"))
            value["text"] = key;
        if (!value.value("text").isString())
            return Common::Fail(error, QStringLiteral("profile.%1: \"text\" must be a text").arg(key));
        if (!checkAudience(value, "audience", kFriends, key, error))
            return false;
        values.append(value);
    }
    entry["values"] = values;
    return true;
}

bool normaliseBirthday(QJsonObject& entry, QString* error)
{
    // A missing or non-text date is replaced; the text of a given date is not checked.
    if (!entry.value("date").isString())
        entry["date"] = QStringLiteral("1990-01-01");
    // The day and month default to friends, the year to only_me.
    return checkAudience(entry, "dateAudience", kFriends, QStringLiteral("birthday"), error)
        && checkAudience(entry, "yearAudience", QStringLiteral("only_me"), QStringLiteral("birthday"), error);
}

bool normaliseGender(QJsonObject& entry, QString* error)
{
    // A missing or non-text value reads as "female"; any text other than female or male fails.
    const QString value = entry.value("value").toString(QStringLiteral("female"));
    if (value != "female" && value != "male")
        return Common::Fail(error, QStringLiteral("profile.gender: \"value\" must be female or male"));
    entry["value"] = value;
    if (!entry.contains("shown"))
        entry["shown"] = true;
    if (!entry.value("shown").isBool())
        return Common::Fail(error, QStringLiteral("profile.gender: \"shown\" must be true or false"));
    return true;
}

} // namespace

const QList<ProfileEntryDef>& profileEntries()
{
    using K = ProfileEntryKind;
    // Each entry gives a key, the pagelet it is drawn in, a label and a kind; several keys share
    // pagelet_basic, pagelet_contact and pagelet_hometown.
    static const QList<ProfileEntryDef> entries = {
        { "about_me", "pagelet_bio", "About You", K::Text },
        { "quotes", "pagelet_quotes", "Favourite Quotations", K::Text },
        { "birthday", "pagelet_basic", "Birthday", K::Birthday },
        { "gender", "pagelet_basic", "Gender", K::Gender },
        { "interested_in", "pagelet_basic", "Interested In", K::Text },
        { "languages", "pagelet_basic", "Languages", K::Text },
        { "religion", "pagelet_basic", "Religious Views", K::Text },
        { "politics", "pagelet_basic", "Political Views", K::Text },
        { "email", "pagelet_contact", "Email", K::Text },
        { "cell_phone", "pagelet_contact", "Mobile Phones", K::Text },
        { "other_phone", "pagelet_contact", "Other Phones", K::Text },
        { "screenname", "pagelet_contact", "Screen Names", K::Text },
        { "address", "pagelet_contact", "Address", K::Text },
        { "website", "pagelet_contact", "Website", K::Text },
        { "current_city", "pagelet_hometown", "Current City", K::Text },
        { "hometown", "pagelet_hometown", "Home Town", K::Text },
        { "relationship", "pagelet_relationships", "Relationship Status", K::Text },
        { "skills", "pagelet_edit_eduwork", "Professional Skills", K::Text },
    };
    return entries;
}

// Linear search; returns null for a key not in profileEntries().
const ProfileEntryDef* profileEntry(const QString& key)
{
    for (const ProfileEntryDef& def : profileEntries()) {
        if (def.key == key)
            return &def;
    }
    return nullptr;
}

const QStringList& profileAudiences()
{
    // The person's close friends are offered as everywhere on the site (the site keeps that
    // list for every account, empty or not).
    static const QStringList audiences = { "public", "friends_of_friends", "friends", "close_friends", "only_me" };
    return audiences;
}

QJsonObject profileEntryState(const QJsonObject& account, const QString& key)
{
    return account.value("profile").toObject().value(key).toObject();
}

void setProfileEntryState(QJsonObject& account, const QString& key, const QJsonObject& entry)
{
    QJsonObject profile = account.value("profile").toObject();
    profile[key] = entry;
    account["profile"] = profile;
}

bool normaliseProfile(QJsonObject& account, QString* error)
{
    QJsonObject profile;
    // With no profile at all, every entry starts as an empty object, and the loop then fills each
    // with its defaults.
    if (!account.contains("profile")) {
        for (const ProfileEntryDef& def : profileEntries())
            profile[def.key] = QJsonObject();
    } else if (account.value("profile").isObject()) {
        profile = account.value("profile").toObject();
    } else {
        return Common::Fail(error, QStringLiteral("\"profile\" must be an object of profile entries"));
    }
    // When a profile is given, only its own keys are checked and filled; entries it leaves out
    // stay absent.
    for (auto it = profile.begin(); it != profile.end(); ++it) {
        const ProfileEntryDef* def = profileEntry(it.key());
        if (!def)
            return Common::Fail(error, QStringLiteral("profile: unknown entry \"%1\"").arg(it.key()));
        if (!it.value().isObject())
            return Common::Fail(error, QStringLiteral("profile.%1 must be an object").arg(it.key()));
        QJsonObject entry = it.value().toObject();
        bool ok = true;
        switch (def->kind) {
        case ProfileEntryKind::Text:
            ok = normaliseText(entry, def->key, error);
            break;
        case ProfileEntryKind::Birthday:
            ok = normaliseBirthday(entry, error);
            break;
        case ProfileEntryKind::Gender:
            ok = normaliseGender(entry, error);
            break;
        }
        if (!ok)
            return false;
        // Writes the filled entry back into profile through the iterator.
        it.value() = entry;
    }
    account["profile"] = profile;
    return true;
}

} // namespace Sandbox::Facebook
