/*
 * Keeps the account's profile lists under "profileLists" in the account JSON.
 * normaliseProfileLists() checks that object and fills every missing field, profileList() reads
 * one list into a ProfileList, and saveProfileListEntry() writes one editor's save back. The
 * readers fall back to the same defaults the normaliser stores: public audience, an add link, no
 * fallback links and two add school links. A missing list therefore reads as empty. Errors go
 * through Common::Fail with a path such as "profileLists.work[0]" naming the bad field.
 */
#include "sandbox/FacebookProfileListsModel.h"

#include "common/ErrorText.h"

#include <QJsonArray>

namespace Sandbox::Facebook {

namespace {

// Key of the account object under which all five lists and addSchoolLinks live.
const char kRoot[] = "profileLists";
const QString kDefaultAudience = QStringLiteral("public");
const QString kDefaultRelation = QStringLiteral("Relative");
// Default of addSchoolLinks: one link for the college block and one for the school block.
constexpr int kUsualAddSchoolLinks = 2;
// Enough to draw any page shape a test needs; more would only be a typo.
constexpr int kMostLinks = 10;

// False for any non-text value, and for any text outside profileListAudiences().
bool isAudience(const QJsonValue& value)
{
    return value.isString() && profileListAudiences().contains(value.toString());
}

// Fills audience with "public" and saveDialog with false when they are absent, then checks them; a
// name of only spaces fails. Family entries get relation "Relative" when absent; entries of other
// lists lose any relation.
bool normaliseEntry(QJsonObject& entry, const QString& where, bool family, QString* error)
{
    if (!entry.value("name").isString() || entry.value("name").toString().trimmed().isEmpty())
        return Common::Fail(error, where + QStringLiteral(": \"name\" must be a text"));
    if (!entry.contains("audience"))
        entry["audience"] = kDefaultAudience;
    if (!isAudience(entry.value("audience")))
        return Common::Fail(
            error, where + QStringLiteral(": \"audience\" must be one of %1").arg(profileListAudiences().join(", ")));
    if (!entry.contains("saveDialog"))
        entry["saveDialog"] = false;
    if (!entry.value("saveDialog").isBool())
        return Common::Fail(error, where + QStringLiteral(": \"saveDialog\" must be true or false"));
    if (family) {
        if (!entry.contains("relation"))
            entry["relation"] = kDefaultRelation;
        if (!entry.value("relation").isString() || entry.value("relation").toString().trimmed().isEmpty())
            return Common::Fail(error, where + QStringLiteral(": \"relation\" must be a text"));
    } else {
        entry.remove("relation");
    }
    return true;
}

bool normaliseCount(QJsonObject& object, const char* name, int defaultValue, const QString& where, QString* error)
{
    if (!object.contains(name))
        object[name] = defaultValue;
    const QJsonValue value = object.value(name);
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != int(number) || number < 0 || number > kMostLinks)
        return Common::Fail(
            error, where + QStringLiteral(": \"%1\" must be a whole number from 0 to %2").arg(name).arg(kMostLinks));
    return true;
}

// A bare array is taken as the entries, with every other field defaulted. An absent list becomes
// an empty object and gets the defaults too. Text or a number is refused.
bool normaliseList(QJsonObject& lists, const QString& key, QString* error)
{
    const QString where = QStringLiteral("profileLists.") + key;
    QJsonObject list;
    const QJsonValue given = lists.value(key);
    if (given.isArray())
        list["entries"] = given;
    else if (given.isObject())
        list = given.toObject();
    else if (!given.isUndefined())
        return Common::Fail(error, where + QStringLiteral(": a list is a list of entries or an object"));

    if (!list.contains("entries"))
        list["entries"] = QJsonArray();
    if (!list.value("entries").isArray())
        return Common::Fail(error, where + QStringLiteral(": \"entries\" must be a list"));
    QJsonArray entries;
    for (const QJsonValue& value : list.value("entries").toArray()) {
        if (!value.isObject())
            return Common::Fail(error, where + QStringLiteral(": an entry is an object"));
        QJsonObject entry = value.toObject();
        // The index in the path is the count of entries accepted so far, which is the entry's
        // position, since any bad entry stops the loop.
        if (!normaliseEntry(entry, where + QStringLiteral("[%1]").arg(entries.size()), key == "family", error))
            return false;
        entries.append(entry);
    }
    list["entries"] = entries;
    if (!list.contains("addAudience"))
        list["addAudience"] = kDefaultAudience;
    if (!isAudience(list.value("addAudience")))
        return Common::Fail(error,
            where + QStringLiteral(": \"addAudience\" must be one of %1").arg(profileListAudiences().join(", ")));
    if (!list.contains("addLink"))
        list["addLink"] = true;
    if (!list.value("addLink").isBool())
        return Common::Fail(error, where + QStringLiteral(": \"addLink\" must be true or false"));
    if (!normaliseCount(list, "extraFallbackLinks", 0, where, error))
        return false;
    // The normalised list replaces the given value, so a shorthand array is stored as an object.
    lists[key] = list;
    return true;
}

// Missing fields read as empty text or false; no checking happens here, since that is
// normaliseList()'s work.
ProfileListEntry entryFrom(const QJsonObject& object)
{
    ProfileListEntry entry;
    entry.name = object.value("name").toString();
    entry.audience = object.value("audience").toString();
    entry.relation = object.value("relation").toString();
    entry.saveDialog = object.value("saveDialog").toBool();
    return entry;
}

} // namespace

const QStringList& profileListKeys()
{
    static const QStringList keys = { "work", "college", "school", "family", "places" };
    return keys;
}

bool isProfileListKey(const QString& key)
{
    return profileListKeys().contains(key);
}

const QStringList& profileListAudiences()
{
    // The person's close friends are offered as everywhere on the site (the site keeps that
    // list for every account, empty or not).
    static const QStringList audiences = { "public", "friends_of_friends", "friends", "close_friends", "only_me" };
    return audiences;
}

ProfileList profileList(const QJsonObject& account, const QString& key)
{
    // A missing root or list yields an empty object, so the list reads with no entries and the
    // defaults below.
    const QJsonObject object = account.value(kRoot).toObject().value(key).toObject();
    ProfileList list;
    for (const QJsonValue& value : object.value("entries").toArray())
        list.entries.append(entryFrom(value.toObject()));
    // The same defaults normaliseList() stores: public, an add link, and no fallback links.
    list.addAudience = object.value("addAudience").toString(kDefaultAudience);
    list.addLink = object.value("addLink").toBool(true);
    list.extraFallbackLinks = object.value("extraFallbackLinks").toInt();
    return list;
}

int addSchoolLinks(const QJsonObject& account)
{
    // 2 when the field is absent.
    return account.value(kRoot).toObject().value("addSchoolLinks").toInt(kUsualAddSchoolLinks);
}

bool saveProfileListEntry(
    QJsonObject& account, const QString& key, int index, const QString& audience, const QString& name, QString* error)
{
    if (!isProfileListKey(key))
        return Common::Fail(error, QStringLiteral("Unknown list."));
    if (!profileListAudiences().contains(audience))
        return Common::Fail(error, QStringLiteral("This audience is not offered here."));
    QJsonObject lists = account.value(kRoot).toObject();
    QJsonObject list = lists.value(key).toObject();
    QJsonArray entries = list.value("entries").toArray();
    const QString trimmed = name.trimmed();
    // Index -1 with an empty name only stores the add editor's audience. With a name, it appends a
    // new entry with saveDialog false and, for family, relation "Relative".
    if (index == -1) {
        if (trimmed.isEmpty()) {
            list["addAudience"] = audience;
        } else {
            QJsonObject entry { { "name", trimmed }, { "audience", audience }, { "saveDialog", false } };
            if (key == QLatin1String("family"))
                entry["relation"] = kDefaultRelation;
            entries.append(entry);
        }
    } else if (index >= 0 && index < entries.size()) {
        // An existing entry always takes the new audience, and takes a new name only when one was
        // given; its other fields stay.
        QJsonObject entry = entries.at(index).toObject();
        entry["audience"] = audience;
        if (!trimmed.isEmpty())
            entry["name"] = trimmed;
        entries[index] = entry;
    } else {
        // Any index below -1 or past the end fails and leaves account unchanged.
        return Common::Fail(error, QStringLiteral("This entry is no longer on the profile."));
    }
    // The edited copies are written back level by level, because the lists are held as values
    // inside account.
    list["entries"] = entries;
    lists[key] = list;
    account[kRoot] = lists;
    return true;
}

bool normaliseProfileLists(QJsonObject& account, QString* error)
{
    const QJsonValue given = account.value(kRoot);
    // An absent root is accepted and filled with five empty lists.
    if (!given.isUndefined() && !given.isObject())
        return Common::Fail(error, QStringLiteral("\"profileLists\" must be an object"));
    QJsonObject lists = given.toObject();
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        // addSchoolLinks is the only key allowed beside the list keys.
        if (!isProfileListKey(it.key()) && it.key() != QLatin1String("addSchoolLinks"))
            return Common::Fail(error,
                QStringLiteral("profileLists: unknown list \"%1\" (known: %2)")
                    .arg(it.key(), profileListKeys().join(", ")));
    }
    // Every list is normalised, whether given or not, so afterwards all five exist.
    for (const QString& key : profileListKeys()) {
        if (!normaliseList(lists, key, error))
            return false;
    }
    if (!normaliseCount(lists, "addSchoolLinks", kUsualAddSchoolLinks, QStringLiteral("profileLists"), error))
        return false;
    account[kRoot] = lists;
    return true;
}

} // namespace Sandbox::Facebook
