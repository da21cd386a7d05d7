/*
 * Keeps the account's "friends" object consistent. normaliseFriends checks its shape and fills in
 * defaults. friendEntries and friendsPrivacySettings then read that shape into plain structs
 * without checking it again. The setters copy the nested objects out, change them and assign them
 * back up to the account, because QJsonObject values are held by value. setFriendsPrivacy only
 * changes keys already present, so the selectors fixed at normalisation stay the ones the dialog
 * shows.
 */
#include "sandbox/FacebookFriendsModel.h"

#include "common/ErrorText.h"

#include <QJsonArray>
#include <QSet>

namespace Sandbox::Facebook {

namespace {

// One selector of the privacy dialog: its key inside "privacy" and the question shown as its
// title.
struct PrivacyDef {
    const char* key;
    const char* title;
};

// In the dialog's order.
const PrivacyDef kPrivacy[] = {
    { "friendList", "Who can see your friend list?" },
    { "following", "Who can see the people, Pages and lists you follow?" },
    { "followers", "Who can see your followers on your timeline?" },
};

// The placeholder friends given when "friends" has no "list" at all; none of them is marked close.
QJsonArray defaultList()
{
    QJsonArray list;
    const std::pair<const char*, const char*> people[] = {
        { "100002", "Bob Other" },
        { "100003", "Carol Sample" },
        { "100004", "Dan Example" },
    };
    for (const auto& [id, name] : people)
        list.append(QJsonObject { { "id", id }, { "name", name }, { "close", false } });
    return list;
}

// Rebuilds the list entry by entry. id and name become strings (empty when missing) and close
// becomes a bool (false when missing). It fails on a non-array list, a non-object entry, a
// non-string id or name, a non-bool close, or a repeated non-empty id.
bool normaliseList(QJsonObject& friends, QString* error)
{
    if (!friends.contains("list"))
        friends["list"] = defaultList();
    if (!friends.value("list").isArray())
        return Common::Fail(error, QStringLiteral("friends: \"list\" must be a list of friends"));
    QJsonArray list;
    QSet<QString> ids;
    for (const QJsonValue& value : friends.value("list").toArray()) {
        QJsonObject entry = value.toObject();
        // toObject turns a non-object into an empty object, so the isObject test is what rejects
        // such an entry.
        if (!value.isObject() || (entry.contains("id") && !entry.value("id").isString())
            || (entry.contains("name") && !entry.value("name").isString()))
            return Common::Fail(
                error, QStringLiteral("friends: every friend is an object with a text \"id\" and \"name\""));
        const QString id = entry.value("id").toString();
        // Empty ids are exempt from the uniqueness check, so several entries without an id may
        // coexist.
        if (!id.isEmpty() && ids.contains(id))
            return Common::Fail(error, QStringLiteral("friends: the id \"%1\" is given twice").arg(id));
        ids.insert(id);
        entry["id"] = id;
        entry["name"] = entry.value("name").toString();
        if (entry.contains("close") && !entry.value("close").isBool())
            return Common::Fail(error, QStringLiteral("friends: \"close\" must be true or false"));
        entry["close"] = entry.value("close").toBool();
        list.append(entry);
    }
    friends["list"] = list;
    return true;
}

// Each missing key gets "friends", except followers when "privacy" was given. For example,
// {"friendList":"only_me"} gains following "friends" and no followers, so the dialog shows two
// selectors. A missing "privacy" gets all three keys.
bool normalisePrivacy(QJsonObject& friends, QString* error)
{
    const bool given = friends.contains("privacy");
    if (given && !friends.value("privacy").isObject())
        return Common::Fail(error, QStringLiteral("friends: \"privacy\" must be an object"));
    QJsonObject privacy = friends.value("privacy").toObject();
    for (const PrivacyDef& def : kPrivacy) {
        const QString key = QString::fromLatin1(def.key);
        // A dialog without the followers' selector is given as a "privacy" without it.
        if (!privacy.contains(key) && (key != QLatin1String("followers") || !given))
            privacy[key] = QStringLiteral("friends");
        if (!privacy.contains(key))
            continue;
        // A non-string value reads as empty, which is not an option, so it fails here.
        const QString value = privacy.value(key).toString();
        if (!friendsPrivacyOptions().contains(value))
            return Common::Fail(error,
                QStringLiteral("friends: privacy \"%1\" must be one of %2")
                    .arg(key, friendsPrivacyOptions().join(QStringLiteral(", "))));
    }
    friends["privacy"] = privacy;
    return true;
}

} // namespace

// Reads the list without any checks. A missing or wrongly typed part reads as empty text or false
// through Qt's conversions.
QList<FriendEntry> friendEntries(const QJsonObject& account)
{
    QList<FriendEntry> entries;
    for (const QJsonValue& value : account.value("friends").toObject().value("list").toArray()) {
        const QJsonObject entry = value.toObject();
        entries.append({ entry.value("id").toString(), entry.value("name").toString(), entry.value("close").toBool() });
    }
    return entries;
}

// The order follows kPrivacy, and only the keys present in "privacy" are included.
QList<FriendsPrivacySetting> friendsPrivacySettings(const QJsonObject& account)
{
    const QJsonObject privacy = account.value("friends").toObject().value("privacy").toObject();
    QList<FriendsPrivacySetting> settings;
    for (const PrivacyDef& def : kPrivacy) {
        const QString key = QString::fromLatin1(def.key);
        if (privacy.contains(key))
            settings.append({ key, QString::fromLatin1(def.title), privacy.value(key).toString() });
    }
    return settings;
}

// This order is also the order of the entries in every privacy menu.
const QStringList& friendsPrivacyOptions()
{
    static const QStringList options = { "public", "friends_of_friends", "friends", "only_me" };
    return options;
}

// Every id is validated before any entry changes, so one unknown or empty id leaves the whole list
// untouched. An id that appears in both lists ends up marked, because marked is tested first.
bool setCloseFriends(QJsonObject& account, const QStringList& marked, const QStringList& unmarked, QString* error)
{
    QJsonObject friends = account.value("friends").toObject();
    QJsonArray list = friends.value("list").toArray();
    QSet<QString> known;
    for (const QJsonValue& value : list)
        known.insert(value.toObject().value("id").toString());
    for (const QString& id : marked + unmarked) {
        if (id.isEmpty() || !known.contains(id))
            return Common::Fail(error, QStringLiteral("\"%1\" is not a friend").arg(id));
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject entry = list.at(i).toObject();
        const QString id = entry.value("id").toString();
        if (marked.contains(id))
            entry["close"] = true;
        else if (unmarked.contains(id))
            entry["close"] = false;
        list[i] = entry;
    }
    friends["list"] = list;
    account["friends"] = friends;
    return true;
}

// The "friends" and "privacy" objects are copies, so each has to be assigned back for the change
// to reach the account.
bool setFriendsPrivacy(QJsonObject& account, const QString& key, const QString& value, QString* error)
{
    QJsonObject friends = account.value("friends").toObject();
    QJsonObject privacy = friends.value("privacy").toObject();
    if (!privacy.contains(key))
        return Common::Fail(error, QStringLiteral("\"%1\" is not shown").arg(key));
    if (!friendsPrivacyOptions().contains(value))
        return Common::Fail(error, QStringLiteral("This audience is not offered here."));
    privacy[key] = value;
    friends["privacy"] = privacy;
    account["friends"] = friends;
    return true;
}

// A missing "friends" starts as {} and is filled with defaults. The account is only written after
// both checks pass, so a failure leaves its "friends" unchanged.
bool normaliseFriends(QJsonObject& account, QString* error)
{
    if (account.contains("friends") && !account.value("friends").isObject())
        return Common::Fail(error, QStringLiteral("\"friends\" must be an object"));
    QJsonObject friends = account.value("friends").toObject();
    if (!normaliseList(friends, error) || !normalisePrivacy(friends, error))
        return false;
    account["friends"] = friends;
    return true;
}

} // namespace Sandbox::Facebook
