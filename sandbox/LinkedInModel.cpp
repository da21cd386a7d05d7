/*
 * Defines the 19 LinkedIn settings with their kinds and the stored values of each choice kind, and
 * checks an account object and completes it. normaliseAccount validates the account's own fields
 * and then passes its "settings" object to normaliseSettings, which rejects unknown names and bad
 * values and fills every absent setting with a default. flagSetting, choiceSetting and setSetting
 * read and write inside that "settings" sub-object. Every lookup by name is a linear scan of
 * properties().
 */
#include "sandbox/LinkedInModel.h"

#include "common/ErrorText.h"

#include "sandbox/Audience.h"

#include <QJsonArray>

#include <algorithm>

namespace Sandbox::LinkedIn {

namespace {

// The flags whose private side is "on": wide open, they are off.
const QStringList kPrivateWhenOn = { "FDisplayViewersBox", "FSecureBrowsing" };

// True only for a non-empty text made entirely of ASCII digits. "0042" passes, while "", "-1" and
// "12a" fail.
bool isDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Every present entry is checked before anything is filled, and the first bad entry stops the
// call. A rejected object is therefore left exactly as it came in.
bool normaliseSettings(QJsonObject& settings, QString* error)
{
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        const PropertyDef* def = property(it.key());
        if (!def)
            return Common::Fail(error, QStringLiteral("unknown setting \"%1\"").arg(it.key()));
        // A flag must be a JSON boolean, so 1 or "true" is rejected. A choice must be one of its
        // kind's stored values, and because toString() of a non-string gives an empty text that no
        // list holds, numbers are rejected too.
        if (def->kind == PropertyKind::Flag) {
            if (!it.value().isBool())
                return Common::Fail(error, QStringLiteral("setting \"%1\" must be true or false").arg(it.key()));
        } else if (!valuesOf(def->kind).contains(it.value().toString())) {
            return Common::Fail(error,
                QStringLiteral("setting \"%1\" must be one of %2")
                    .arg(it.key(), valuesOf(def->kind).join(QStringLiteral(", "))));
        }
    }
    for (const PropertyDef& def : properties()) {
        if (settings.contains(def.name))
            continue;
        // The defaults leave everything open. A flag defaults to true, except the two flags in
        // kPrivateWhenOn, which default to false. A choice defaults to the first value of its
        // list, which valuesOf keeps widest first, for example "everyone" for a permission.
        if (def.kind == PropertyKind::Flag)
            settings[def.name] = !kPrivateWhenOn.contains(def.name);
        else
            settings[def.name] = valuesOf(def.kind).first();
    }
    return true;
}

} // namespace

// Names must stay unique, because property() returns the first match. Each entry's kind decides
// both its check in normaliseSettings and which Labels array the pages use for its texts.
const QList<PropertyDef>& properties()
{
    static const QList<PropertyDef> all = {
        { "FActivityBroadcast", PropertyKind::Flag },
        { "EWhoCanSeeActivityFeed", PropertyKind::Permission },
        { "EWhatOthersSee", PropertyKind::Visibility },
        { "EWhoCanSeeConnections", PropertyKind::Permission },
        { "EWhoCanSeePhoto", PropertyKind::Permission },
        { "FDisplayViewersBox", PropertyKind::Flag },
        { "FSecureBrowsing", PropertyKind::Flag },
        { "FPartnerInMailMarketing", PropertyKind::Flag },
        { "FPartnerInMailHiring", PropertyKind::Flag },
        { "EMessageTypes", PropertyKind::MessageTypes },
        { "FCareer", PropertyKind::Flag },
        { "FExpertise", PropertyKind::Flag },
        { "FConsulting", PropertyKind::Flag },
        { "FBusiness", PropertyKind::Flag },
        { "FVentures", PropertyKind::Flag },
        { "FPersonal", PropertyKind::Flag },
        { "FJob", PropertyKind::Flag },
        { "FRequests", PropertyKind::Flag },
        { "EWhoCanSendInvitations", PropertyKind::Invitations },
    };
    return all;
}

// Returns a pointer into the static list, which stays valid for the program's life. It returns
// nullptr for an unknown name, and normaliseSettings turns that into an error.
const PropertyDef* property(const QString& name)
{
    for (const PropertyDef& def : properties()) {
        if (def.name == name)
            return &def;
    }
    return nullptr;
}

// The lists are function statics, so the references returned stay valid. Their order gives the
// index of each text in Labels and decides each default. Flag gets the empty list, and the final
// return covers a value outside the enum.
const QStringList& valuesOf(PropertyKind kind)
{
    static const QStringList none;
    static const QStringList permission = { "everyone", "network", "connections", "only_you" };
    static const QStringList visibility = { "name_headline", "industry_title", "anonymous" };
    static const QStringList messageTypes = { "introductions_inmail", "introductions_only" };
    static const QStringList invitations = { "everyone", "email_or_imported", "imported_only" };
    switch (kind) {
    case PropertyKind::Flag:
        return none;
    case PropertyKind::Permission:
        return permission;
    case PropertyKind::Visibility:
        return visibility;
    case PropertyKind::MessageTypes:
        return messageTypes;
    case PropertyKind::Invitations:
        return invitations;
    }
    return none;
}

// A missing "settings" object or a missing key reads as false here and as an empty text in
// choiceSetting. The values are therefore meaningful only after normaliseAccount has filled every
// setting.
bool flagSetting(const QJsonObject& account, const QString& name)
{
    return account.value("settings").toObject().value(name).toBool();
}

QString choiceSetting(const QJsonObject& account, const QString& name)
{
    return account.value("settings").toObject().value(name).toString();
}

// QJsonObject::value() returns a copy, so the settings are taken out, changed and written back as
// a whole. The value is not checked here.
void setSetting(QJsonObject& account, const QString& name, const QJsonValue& value)
{
    QJsonObject settings = account.value("settings").toObject();
    settings[name] = value;
    account["settings"] = settings;
}

// Fields are filled as the checks go, so after a later failure the account may already hold the
// default name and language.
bool normaliseAccount(QJsonObject& account, QString* error)
{
    const QString id = account.value("id").toString();
    // The id also goes into the default name and into the profile links of the settings pages.
    if (!isDigits(id))
        return Common::Fail(error, QStringLiteral("\"id\" must be a text of digits"));
    if (account.value("email").toString().trimmed().isEmpty())
        return Common::Fail(error, QStringLiteral("\"email\" is missing"));
    // The password must be a non-empty JSON string. A number is rejected rather than converted.
    if (!account.value("password").isString() || account.value("password").toString().isEmpty())
        return Common::Fail(error, QStringLiteral("\"password\" is missing"));
    if (account.value("name").toString().trimmed().isEmpty())
        account["name"] = QStringLiteral("Sandbox Member %1").arg(id);
    // toString() with a default returns "en" both when the key is missing and when it holds a
    // non-string, so a number here also becomes English.
    const QString language = account.value("language").toString(QStringLiteral("en"));
    if (!isInterfaceLanguage(language))
        return Common::Fail(error,
            QStringLiteral("unknown \"language\" %1 (known: %2)")
                .arg(language, interfaceLanguages().join(QStringLiteral(", "))));
    account["language"] = language;
    // A missing captcha becomes false and a non-boolean one is rejected. captchaCode is optional
    // but must be a text when present.
    if (account.value("captcha").isUndefined())
        account["captcha"] = false;
    else if (!account.value("captcha").isBool())
        return Common::Fail(error, QStringLiteral("\"captcha\" must be true or false"));
    if (account.contains("captchaCode") && !account.value("captchaCode").isString())
        return Common::Fail(error, QStringLiteral("\"captchaCode\" must be a text"));
    // Faults that are missing or not an array are replaced by an empty array rather than rejected.
    if (!account.value("faults").isArray())
        account["faults"] = QJsonArray();
    // A missing "settings" becomes an empty object that normaliseSettings fills completely. An
    // account given without settings comes back with all 19, every flag true except
    // FDisplayViewersBox and FSecureBrowsing.
    if (!account.value("settings").isUndefined() && !account.value("settings").isObject())
        return Common::Fail(error, QStringLiteral("\"settings\" must be an object"));
    QJsonObject settings = account.value("settings").toObject();
    if (!normaliseSettings(settings, error))
        return false;
    account["settings"] = settings;
    return true;
}

// Returns an empty text when captchaCode is missing or is not a string.
QString pendingCaptcha(const QJsonObject& account)
{
    return account.value("captchaCode").toString();
}

} // namespace Sandbox::LinkedIn
