/*
 * Reads, edits and checks the "apps" object inside an account's JSON state. normaliseApps runs the
 * anonymous helpers in turn to check each field and fill its default, and it writes the result
 * back only when every check passes. appsState then flattens that object into an AppsState for the
 * pages. The edit functions copy "apps" out, change it and assign it back to the account, because
 * QJsonObject::value returns a copy rather than a reference into the object. friendsShareBoxes and
 * appAudienceOptions are the name lists that both the checks and the readers use.
 */
#include "sandbox/FacebookAppsModel.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <functional>

namespace Sandbox::Facebook {

namespace {

// Writes the prefixed message only when the caller passed somewhere to put it, and always returns
// false so that callers can write "return fail(...)".
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = QStringLiteral("apps: ") + text;
    return false;
}

QJsonObject appsObject(const QJsonObject& account)
{
    return account.value("apps").toObject();
}

// Runs edit on every row whose id matches, so duplicate ids are all changed. When nothing matches,
// the rows are written back unchanged. An account without "apps" gains one that holds an empty
// "rows" list.
void editRows(QJsonObject& account, const QString& id, const std::function<void(QJsonObject&)>& edit)
{
    QJsonObject apps = appsObject(account);
    QJsonArray rows = apps.value("rows").toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        if (row.value("id").toString() == id) {
            edit(row);
            // The row taken from the array is a copy, so the edited row has to be stored back into
            // the array.
            rows[i] = row;
        }
    }
    apps["rows"] = rows;
    account["apps"] = apps;
}

// A missing key takes the first entry of values; for example, an absent "layout" becomes "list". A
// value that is not a string also becomes that first entry, because toString falls back to its
// argument. values must not be empty, since front() is read; every caller passes two entries.
bool oneOf(QJsonObject& apps, const char* key, const QStringList& values, QString* error)
{
    const QString value = apps.value(key).toString(values.front());
    if (!values.contains(value))
        return fail(error, QStringLiteral("\"%1\" must be one of %2").arg(key, values.join(QStringLiteral(", "))));
    apps[key] = value;
    return true;
}

// Unlike oneOf, a value that is present but not a boolean fails here instead of being replaced.
bool flag(QJsonObject& apps, const char* key, bool defaultValue, QString* error)
{
    if (!apps.contains(key))
        apps[key] = defaultValue;
    if (!apps.value(key).isBool())
        return fail(error, QStringLiteral("\"%1\" must be true or false").arg(key));
    return true;
}

// An absent "rows" gives an empty list. The rows are rebuilt in a new array so that trimmed names
// and filled defaults are what gets stored. Names are checked before ids, so later messages can
// name the row.
bool normaliseRows(QJsonObject& apps, QString* error)
{
    const QJsonValue given = apps.value("rows");
    if (!given.isUndefined() && !given.isArray())
        return fail(error, QStringLiteral("\"rows\" must be a list"));
    QJsonArray rows;
    QSet<QString> ids;
    const QJsonArray list = given.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject row = list.at(i).toObject();
        const QString name = row.value("name").toString().trimmed();
        if (!list.at(i).isObject() || name.isEmpty())
            return fail(error, QStringLiteral("every row needs a \"name\""));
        row["name"] = name;
        // A missing or non-string id defaults from its position; for example, the third row (i =
        // 2) gets "2000003". A given id that equals a later row's default makes that later row
        // fail the uniqueness check.
        const QString id = row.value("id").toString(QString::number(2000001 + i));
        // An explicit "" passes toString unchanged, so the isEmpty check is what rejects it.
        if (id.isEmpty() || !std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }) || ids.contains(id))
            return fail(error, QStringLiteral("row \"%1\": \"id\" must be a text of digits, one per row").arg(name));
        ids.insert(id);
        row["id"] = id;
        const QString audience = row.value("audience").toString(QStringLiteral("friends"));
        if (!appAudienceOptions().contains(audience))
            return fail(error,
                QStringLiteral("row \"%1\": \"audience\" must be one of %2")
                    .arg(name, appAudienceOptions().join(QStringLiteral(", "))));
        row["audience"] = audience;
        if (!row.contains("nonRequired"))
            row["nonRequired"] = false;
        if (!row.value("nonRequired").isBool())
            return fail(error, QStringLiteral("row \"%1\": \"nonRequired\" must be true or false").arg(name));
        rows.append(row);
    }
    apps["rows"] = rows;
    return true;
}

// Each key given must be a known box with a boolean value. Boxes that are not given default to
// true. An absent "friendsShareDisabled" becomes an empty list.
bool normaliseFriendsShare(QJsonObject& apps, QString* error)
{
    const QJsonValue given = apps.value("friendsShare");
    if (!given.isUndefined() && !given.isObject())
        return fail(error, QStringLiteral("\"friendsShare\" maps box names to true or false"));
    QJsonObject boxes = given.toObject();
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (!friendsShareBoxes().contains(it.key()) || !it.value().isBool())
            return fail(error, QStringLiteral("\"friendsShare\": unknown box or value \"%1\"").arg(it.key()));
    }
    for (const QString& name : friendsShareBoxes()) {
        if (!boxes.contains(name))
            boxes[name] = true;
    }
    apps["friendsShare"] = boxes;
    const QJsonValue disabled = apps.value("friendsShareDisabled");
    if (disabled.isUndefined())
        apps["friendsShareDisabled"] = QJsonArray();
    // A non-string entry reads as an empty name, which is not a box, so it fails. A non-array
    // reads as empty here and is caught by the check after the loop.
    for (const QJsonValue& name : apps.value("friendsShareDisabled").toArray()) {
        if (!friendsShareBoxes().contains(name.toString()))
            return fail(error, QStringLiteral("\"friendsShareDisabled\" lists box names"));
    }
    if (!apps.value("friendsShareDisabled").isArray())
        return fail(error, QStringLiteral("\"friendsShareDisabled\" lists box names"));
    return true;
}

} // namespace

// Seventeen names. appsState walks this list, so friendsShareOn comes out in this order.
const QStringList& friendsShareBoxes()
{
    static const QStringList names
        = { "fg_aboutme", "fg_birthday", "fg_family_relationship_status", "fg_relationship_details",
              "fg_religion_politics", "website", "online_presence", "fb_status", "photos", "fg_videos", "fg_links",
              "notes", "fg_hometown", "location", "fg_education_work", "personal_info", "games_activity" };
    return names;
}

const QStringList& appAudienceOptions()
{
    // The person's close friends are offered as everywhere on the site (the site keeps that
    // list for every account, empty or not).
    static const QStringList options = { "public", "friends_of_friends", "friends", "close_friends", "only_me" };
    return options;
}

// Reads without checking and expects a normalised account. On an account that was not normalised,
// missing fields read as empty strings or false; instantPersonalization then becomes false even
// though the struct's default is true.
AppsState appsState(const QJsonObject& account)
{
    const QJsonObject apps = appsObject(account);
    AppsState state;
    state.layout = apps.value("layout").toString();
    for (const QJsonValue& value : apps.value("rows").toArray()) {
        const QJsonObject row = value.toObject();
        state.rows.append(AppRow { row.value("id").toString(), row.value("name").toString(),
            row.value("audience").toString(), row.value("nonRequired").toBool() });
    }
    const QJsonObject boxes = apps.value("friendsShare").toObject();
    for (const QString& name : friendsShareBoxes()) {
        // A box absent from the object counts as off here, whereas normaliseFriendsShare fills it
        // as true.
        if (boxes.value(name).toBool())
            state.friendsShareOn << name;
    }
    for (const QJsonValue& name : apps.value("friendsShareDisabled").toArray())
        state.friendsShareDisabled << name.toString();
    state.friendsShareLink = apps.value("friendsShareLink").toString();
    state.instantPersonalization = apps.value("instantPersonalization").toBool();
    state.personalization = apps.value("personalization").toString();
    state.optOutParam = apps.value("optOutParam").toBool();
    return state;
}

// Returns the first match as a pointer into state.rows. It stays valid only while state lives and
// its rows are not changed.
const AppRow* findAppRow(const AppsState& state, const QString& id)
{
    for (const AppRow& row : state.rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// The audience is stored without being checked against appAudienceOptions; normaliseApps would
// reject an unknown one.
void setAppAudience(QJsonObject& account, const QString& id, const QString& audience)
{
    editRows(account, id, [&](QJsonObject& row) { row["audience"] = audience; });
}

void revokeAppPermissions(QJsonObject& account, const QString& id)
{
    // Only clears the flag on every matching row; the row itself stays in the list.
    editRows(account, id, [](QJsonObject& row) { row["nonRequired"] = false; });
}

// Walks only the known boxes, so unknown names in checked are ignored. A box that is not disabled
// and not in checked is set false.
void setFriendsShare(QJsonObject& account, const QStringList& checked)
{
    QJsonObject apps = appsObject(account);
    const QStringList disabled = appsState(account).friendsShareDisabled;
    QJsonObject boxes = apps.value("friendsShare").toObject();
    for (const QString& name : friendsShareBoxes()) {
        // A disabled box is not sent with the form and keeps its state.
        if (!disabled.contains(name))
            boxes[name] = checked.contains(name);
    }
    apps["friendsShare"] = boxes;
    account["apps"] = apps;
}

void setInstantPersonalization(QJsonObject& account, bool on)
{
    QJsonObject apps = appsObject(account);
    apps["instantPersonalization"] = on;
    account["apps"] = apps;
}

// A missing "apps" gets every default. The first failing check stops the chain, and because the
// account is assigned only at the end, a failure leaves the account unchanged.
bool normaliseApps(QJsonObject& account, QString* error)
{
    const QJsonValue given = account.value("apps");
    if (!given.isUndefined() && !given.isObject())
        return fail(error, QStringLiteral("must be an object"));
    QJsonObject apps = given.toObject();
    if (!oneOf(apps, "layout", { "list", "settingsPage" }, error)
        || !oneOf(apps, "friendsShareLink", { "platform", "php" }, error)
        || !oneOf(apps, "personalization", { "dialog", "page" }, error)
        || !flag(apps, "instantPersonalization", true, error) || !flag(apps, "optOutParam", true, error)
        || !normaliseRows(apps, error) || !normaliseFriendsShare(apps, error))
        return false;
    account["apps"] = apps;
    return true;
}

} // namespace Sandbox::Facebook
