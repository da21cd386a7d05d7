/*
 * Defines the Twitter account model used by the state store and the pages. It holds the five
 * privacy settings with their check box ids and wide-open defaults, plus lookups over an account's
 * JSON. normaliseAccount checks each Twitter account and fills in its defaults. The settings list
 * is one static table, so pointers from propertyByBox stay valid for the whole run, and
 * normaliseAccount checks stored settings against that same table.
 */
#include "sandbox/TwitterModel.h"

#include "common/ErrorText.h"

#include <QJsonArray>

#include <algorithm>

namespace Sandbox::Twitter {

namespace {

bool isDigits(const QString& text)
{
    // Only ASCII 0 to 9 count, and empty text fails: "0042" passes, while "-1" and "4 2" fail.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

bool normaliseFlag(QJsonObject& object, const char* key, bool byDefault, QString* error)
{
    // A missing key gets the default and a present boolean is kept as it is; anything else, such
    // as the text "true", is refused.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        object[QLatin1String(key)] = byDefault;
        return true;
    }
    if (!value.isBool())
        return Common::Fail(error, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return true;
}

} // namespace

const QList<PropertyDef>& properties()
{
    // Wide open: tweets public, location added, findable by e-mail, tailored by visits and ads.
    static const QList<PropertyDef> kProperties = {
        { "FProtectTweets", "user_protected", false },
        { "FAddLocation", "user_geo_enabled", true },
        { "FLetOthersFindMe", "user_discoverable_by_email", true },
        { "FTailorTwitter", "use_cookie_personalization", true },
        { "FTailorAdds", "allow_ads_personalization", true },
    };
    return kProperties;
}

const PropertyDef* propertyByBox(const QString& boxId)
{
    for (const PropertyDef& property : properties()) {
        if (boxId == QLatin1String(property.boxId))
            return &property;
    }
    return nullptr;
}

bool setting(const QJsonObject& account, const char* name)
{
    // A missing settings object or key reads as false, whatever the setting's default.
    return account.value("settings").toObject().value(QLatin1String(name)).toBool();
}

QString fullName(const QJsonObject& account)
{
    return account.value("name").toString();
}

bool signsInAs(const QJsonObject& account, const QString& login)
{
    // Both comparisons ignore case, and only the screen-name comparison drops a leading "@". For
    // example, " @Alice " is trimmed to "@Alice", which matches the screen name "alice".
    const QString given = login.trimmed();
    if (given.isEmpty())
        return false;
    const QString email = account.value("email").toString();
    const QString screenName = account.value("screenName").toString();
    return (!email.isEmpty() && email.compare(given, Qt::CaseInsensitive) == 0)
        || screenName.compare(given.startsWith(QLatin1Char('@')) ? given.mid(1) : given, Qt::CaseInsensitive) == 0;
}

bool normaliseAccount(QJsonObject& account, QString* error)
{
    const QString id = account.value("id").toString();
    // The id must be JSON text: a number such as 42 reads as empty text here and is refused.
    if (!isDigits(id))
        return Common::Fail(error, QStringLiteral("\"id\" must be a text of digits"));
    if (!account.value("password").isString() || account.value("password").toString().isEmpty())
        return Common::Fail(error, QStringLiteral("\"password\" is missing"));
    if (!account.value("email").isUndefined() && !account.value("email").isString())
        return Common::Fail(error, QStringLiteral("\"email\" must be a text"));
    // A missing e-mail becomes empty text, which signsInAs never matches.
    account["email"] = account.value("email").toString().trimmed();
    const QString screenName = account.value("screenName").toString().trimmed();
    // For id "42" with no screen name, the default is "user42"; a missing name likewise becomes
    // "Sandbox User 42".
    account["screenName"] = screenName.isEmpty() ? QStringLiteral("user%1").arg(id) : screenName;
    // An empty name stays empty: the page then shows none and readers fall back on the screen name.
    if (account.value("name").isUndefined())
        account["name"] = QStringLiteral("Sandbox User %1").arg(id);
    else if (!account.value("name").isString())
        return Common::Fail(error, QStringLiteral("\"name\" must be a text"));
    if (!normaliseFlag(account, "captcha", false, error)
        || !normaliseFlag(account, "cookiePersonalizationBox", true, error))
        return false;
    // Any non-array value here, not only a missing one, is replaced by an empty list without an
    // error.
    if (!account.value("faults").isArray())
        account["faults"] = QJsonArray();

    if (!account.value("settings").isUndefined() && !account.value("settings").isObject())
        return Common::Fail(error, QStringLiteral("\"settings\" must be an object"));
    QJsonObject settings = account.value("settings").toObject();
    // Unknown keys are refused before the defaults are filled, so a misspelt setting name fails
    // instead of being kept beside the real one.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        const bool known = std::any_of(properties().begin(), properties().end(),
            [&](const PropertyDef& property) { return it.key() == QLatin1String(property.name); });
        if (!known)
            return Common::Fail(error, QStringLiteral("unknown setting \"%1\"").arg(it.key()));
    }
    // Afterwards each of the five settings exists and holds a boolean, so setting() only ever
    // reads stored values.
    for (const PropertyDef& property : properties()) {
        if (!normaliseFlag(settings, property.name, property.wideOpen, error))
            return false;
    }
    account["settings"] = settings;
    return true;
}

} // namespace Sandbox::Twitter
