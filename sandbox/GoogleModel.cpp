/*
 * Defines the Google+ account model kept in the sandbox state: the settings with their kinds and
 * allowed values, readers and writers that pages use on an account's JSON object, and checks that
 * complete a seeded account and the sign-in options. normaliseAccount checks the account's own
 * fields and fills defaults. It then runs the settings, circle rows, approved taggers and disabled
 * list through their own checks in that order, each later step reading values the earlier ones
 * filled. Readers assume that shape and give false or empty texts for absent values. Writers keep
 * EHangoutCircles and FAutoApproveTags in step with their lists.
 */
#include "sandbox/GoogleModel.h"

#include "common/ErrorText.h"

#include "sandbox/Audience.h"

#include <QJsonArray>

#include <algorithm>

namespace Sandbox::Google {

namespace {

// The flags that the pages draw as ARIA check boxes or as a list, not as plain check boxes; a
// plain check box is the only kind that "disabled" may name.
const QStringList kNotPlainBoxes = {
    "FGetNotifiedHangoutRequest",
    "FLocationSharing",
    "FShowInSearchResults",
    "FAllowSendMessageFromProfile",
    "FShowProfileTabsPhotos",
    "FShowProfileTabsVideos",
    "FShowProfileTabsPlusOne",
    "FShowProfileTabsReviews",
    "FAutoApproveTags",
};

// Used when an account gives no "hangoutCircles"; each name becomes a row showing the seeded or
// default EHangoutCircles.
const QStringList kDefaultCircles = { "Friends", "Family" };
// Seeded only when FAutoApproveTags is yes or left to its default of yes.
const QStringList kDefaultTaggers = { "Bob Other", "Carol Sample" };
const char* const kDefaultSecurityCode = "123456";

// True for an array whose items are all non-blank texts; an empty array passes, as all_of holds on
// no items.
bool isTextList(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
        [](const QJsonValue& item) { return item.isString() && !item.toString().trimmed().isEmpty(); });
}

// Items that are not texts become empty texts; a non-array gives an empty list.
QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// Flags have no value list, so anything other than Hangout falls to the permission values.
const QStringList& valuesOf(PropertyKind kind)
{
    return kind == PropertyKind::Hangout ? hangoutValues() : permissionValues();
}

// Unknown keys are refused before any default is filled, so a mistyped name fails instead of being
// kept beside the default.
bool normaliseSettings(QJsonObject& settings, QString* error)
{
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!property(it.key()))
            return Common::Fail(error, QStringLiteral("unknown Google+ setting \"%1\"").arg(it.key()));
    }
    for (const PropertyDef& def : properties()) {
        const QJsonValue value = settings.value(def.name);
        if (def.kind == PropertyKind::Flag) {
            // An unset flag defaults to true.
            if (value.isUndefined())
                settings[def.name] = true;
            else if (!value.isBool())
                return Common::Fail(error, QStringLiteral("\"%1\" must be true or false").arg(def.name));
            continue;
        }
        const QStringList& allowed = valuesOf(def.kind);
        // An unset choice defaults to "hangout" or "anyone". A non-text value reads as an empty
        // text and so fails the contains check.
        if (value.isUndefined())
            settings[def.name]
                = def.kind == PropertyKind::Hangout ? QStringLiteral("hangout") : QStringLiteral("anyone");
        else if (!allowed.contains(value.toString()))
            return Common::Fail(
                error, QStringLiteral("\"%1\" must be one of %2").arg(def.name, allowed.join(QStringLiteral(", "))));
    }
    return true;
}

// The circle rows: texts take the seeded EHangoutCircles; EHangoutCircles is then what the
// last circle row shows (the value a person reading the dialog sees last).
bool normaliseCircles(QJsonObject& account, QJsonObject& settings, bool circlesSeeded, QString* error)
{
    // Read after normaliseSettings, so without a seed this is already the default "hangout".
    const QString seededCircles = settings.value("EHangoutCircles").toString();
    QJsonValue given = account.value("hangoutCircles");
    if (given.isUndefined())
        given = QJsonArray::fromStringList(kDefaultCircles);
    if (!given.isArray())
        return Common::Fail(error, QStringLiteral("\"hangoutCircles\" must be a list"));
    QJsonArray rows;
    // A text entry becomes {name, value: seeded}, and an object keeps its own value or gets the
    // seeded one. Any other entry leaves the row empty and fails the name check.
    for (const QJsonValue& entry : given.toArray()) {
        QJsonObject row;
        if (entry.isString()) {
            row = QJsonObject { { "name", entry.toString() }, { "value", seededCircles } };
        } else if (entry.isObject()) {
            row = entry.toObject();
            if (!row.contains("value"))
                row["value"] = seededCircles;
        }
        if (row.value("name").toString().trimmed().isEmpty()
            || !hangoutValues().contains(row.value("value").toString()))
            return Common::Fail(error,
                QStringLiteral("\"hangoutCircles\" holds circle names, or objects {\"name\", \"value\": %1}")
                    .arg(hangoutValues().join(QStringLiteral(" | "))));
        rows.append(row);
    }
    // Example: rows Friends=request and Family=ignore fail with EHangoutCircles seeded as
    // "request", as the last row shows "ignore"; left unseeded, EHangoutCircles becomes "ignore".
    // An empty list keeps EHangoutCircles as it was.
    if (!rows.isEmpty()) {
        const QString shown = rows.last().toObject().value("value").toString();
        if (circlesSeeded && shown != seededCircles)
            return Common::Fail(error,
                QStringLiteral("\"EHangoutCircles\" is what the last row of \"hangoutCircles\" shows (%1); give one "
                               "of them")
                    .arg(shown));
        settings["EHangoutCircles"] = shown;
    }
    account["hangoutCircles"] = rows;
    return true;
}

// FAutoApproveTags is yes exactly when someone's tags are approved automatically.
bool normaliseTaggers(QJsonObject& account, QJsonObject& settings, bool flagSeeded, QString* error)
{
    // normaliseSettings has already filled the flag with its default of true, so an account giving
    // neither the flag nor a list gets the two default taggers.
    const bool seededFlag = settings.value("FAutoApproveTags").toBool();
    QJsonValue given = account.value("approvedTaggers");
    if (given.isUndefined())
        given = QJsonArray::fromStringList(seededFlag ? kDefaultTaggers : QStringList());
    if (!isTextList(given))
        return Common::Fail(error, QStringLiteral("\"approvedTaggers\" must be a list of names"));
    // Example: FAutoApproveTags seeded as false with ["Bob"] fails; unseeded, the flag becomes
    // true.
    const bool approves = !given.toArray().isEmpty();
    if (flagSeeded && approves != seededFlag)
        return Common::Fail(
            error, QStringLiteral("\"FAutoApproveTags\" is yes exactly when \"approvedTaggers\" is not empty"));
    settings["FAutoApproveTags"] = approves;
    account["approvedTaggers"] = given;
    return true;
}

// A missing list becomes empty. A given list is kept as it is once every name is a known flag
// outside kNotPlainBoxes.
bool normaliseDisabled(QJsonObject& account, QString* error)
{
    const QJsonValue given = account.value("disabled");
    if (given.isUndefined()) {
        account["disabled"] = QJsonArray();
        return true;
    }
    if (!isTextList(given))
        return Common::Fail(error, QStringLiteral("\"disabled\" must be a list of setting names"));
    for (const QString& name : toStringList(given)) {
        const PropertyDef* def = property(name);
        if (!def || def->kind != PropertyKind::Flag || kNotPlainBoxes.contains(name))
            return Common::Fail(error, QStringLiteral("\"disabled\": %1 is not drawn as a plain check box").arg(name));
    }
    return true;
}

} // namespace

const QList<PropertyDef>& properties()
{
    // Built once; the pointers that property() hands out point into this list and stay valid.
    static const QList<PropertyDef> defs = [] {
        const QStringList names = {
            "EWhoCanSendYouNotifications",
            "EWhoCanCommentYourPosts",
            "EHangoutCircles",
            "EHangoutEveryoneElse",
            "FGetNotifiedHangoutRequest",
            "FEmailMentionsYouInPost",
            "FEmailSharesPostWithYou",
            "FEmailSharesPostFromYourCircle",
            "FEmailCommentsYourPost",
            "FEmailCommentsPostYouCommented",
            "FEmailSharesYourContent",
            "FPhoneMentionsYouInPost",
            "FPhoneSharesPostWithYou",
            "FPhoneSharesPostFromYourCircle",
            "FPhoneCommentsYourPost",
            "FPhoneCommentsPostYouCommented",
            "FPhoneSharesYourContent",
            "FEmailAddsYouToCircle",
            "FEmailSuggestsTotAddToYorCircles",
            "FEmailMyContactJoinsGplus",
            "FPhoneAddsYouToCircle",
            "FPhoneSuggestsTotAddToYorCircles",
            "FPhoneMyContactJoinsGplus",
            "FEmailTagsYouInPhoto",
            "FEmailTagsYourPhoto",
            "FEmailSuggestsProfilePhoto",
            "FEmailSharesPhotoWithYou",
            "FEmailCommentsPhotoYouTaged",
            "FPhoneTagsYouInPhoto",
            "FPhoneTagsYourPhoto",
            "FPhoneSuggestsProfilePhoto",
            "FPhoneSharesPhotoWithYou",
            "FPhoneCommentsPhotoYouTaged",
            "FEmailInvitesYouToVideo",
            "FEmailStartsHangoutWithYou",
            "FPhoneInvitesYouToVideo",
            "FPhoneStartsHangoutWithYou",
            "FEmailInvitesYouToEvent",
            "FEmailRemindsAboutEvent",
            "FEmailTakesActionOnYourEvent",
            "FPhoneInvitesYouToEvent",
            "FPhoneRemindsAboutEvent",
            "FPhoneTakesActionOnYourEvent",
            "FEmailInvitesYouToManagePages",
            "FPhoneInvitesYouToManagePages",
            "FEmailInvitesYouToCommunity",
            "FEmailSharesWithYourCommunity",
            "FPhoneInvitesYouToCommunity",
            "FPhoneSharesWithYourCommunity",
            "FShareEndorsements",
            "FSubscriptFriends",
            "FSubscriptOutside",
            "FChangePresentation",
            "FAddHashtags",
            "FLocationSharing",
            "FShowCommuntiesPosts",
            "FShowInSearchResults",
            "FAllowSendMessageFromProfile",
            "EWhoCanSendMessageFromProfile",
            "FShowProfileTabsPhotos",
            "FShowProfileTabsVideos",
            "FShowProfileTabsPlusOne",
            "FShowProfileTabsReviews",
            "FShowPhotosGeoLocation",
            "FAllowDownloadPhotos",
            "FFindMyFaceOnPhotos",
            "FAutoApproveTags",
            "FShowDrivePhotos",
            "FAutoAwesomePhotos",
        };
        QList<PropertyDef> list;
        for (const QString& name : names) {
            // The kind comes from the prefix: names starting with 'F' are flags, names starting
            // with "EHangout" are hangout choices, and other names are privacy choices. For
            // example, EWhoCanSendMessageFromProfile is a Permission.
            const PropertyKind kind = name.startsWith(QLatin1Char('F')) ? PropertyKind::Flag
                : name.startsWith(QLatin1String("EHangout"))            ? PropertyKind::Hangout
                                                                        : PropertyKind::Permission;
            list.append(PropertyDef { name, kind });
        }
        return list;
    }();
    return defs;
}

const PropertyDef* property(const QString& name)
{
    // Exact, case-sensitive search; nullptr for an unknown name.
    for (const PropertyDef& def : properties()) {
        if (def.name == name)
            return &def;
    }
    return nullptr;
}

const QStringList& permissionValues()
{
    // Order matters: Labels::privacy and privacySelector index the option texts by position in
    // this list.
    static const QStringList values = { "extended_circles", "anyone", "your_circles", "only_you", "specific_people" };
    return values;
}

const QStringList& hangoutValues()
{
    // Order shared with Labels::hangout.
    static const QStringList values = { "hangout", "request", "ignore" };
    return values;
}

bool flagSetting(const QJsonObject& account, const QString& name)
{
    // A missing settings object or key reads as false, and a non-bool value reads the same way.
    return account.value("settings").toObject().value(name).toBool();
}

QString choiceSetting(const QJsonObject& account, const QString& name)
{
    return account.value("settings").toObject().value(name).toString();
}

QList<HangoutRow> hangoutRows(const QJsonObject& account)
{
    QList<HangoutRow> rows;
    // One row per circle, then a final row with an empty name for everyone else, whose value is
    // EHangoutEveryoneElse.
    for (const QJsonValue& entry : account.value("hangoutCircles").toArray()) {
        const QJsonObject row = entry.toObject();
        rows.append(HangoutRow { row.value("name").toString(), row.value("value").toString() });
    }
    rows.append(HangoutRow { QString(), choiceSetting(account, "EHangoutEveryoneElse") });
    return rows;
}

QStringList approvedTaggers(const QJsonObject& account)
{
    return toStringList(account.value("approvedTaggers"));
}

bool isDisabled(const QJsonObject& account, const QString& name)
{
    return toStringList(account.value("disabled")).contains(name);
}

void setSetting(QJsonObject& account, const QString& name, const QJsonValue& value)
{
    QJsonObject settings = account.value("settings").toObject();
    settings[name] = value;
    account["settings"] = settings;
}

void setHangoutRows(QJsonObject& account, const QStringList& circleValues, const QString& everyoneElse)
{
    QJsonArray rows = account.value("hangoutCircles").toArray();
    // Values pair with rows by position; extra values are ignored, and rows beyond them keep their
    // value.
    for (qsizetype i = 0; i < rows.size() && i < circleValues.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        row["value"] = circleValues.at(i);
        rows[i] = row;
    }
    account["hangoutCircles"] = rows;
    QJsonObject settings = account.value("settings").toObject();
    // Keeps EHangoutCircles equal to the last circle row, the same rule that normaliseCircles
    // sets.
    if (!rows.isEmpty())
        settings["EHangoutCircles"] = rows.last().toObject().value("value");
    settings["EHangoutEveryoneElse"] = everyoneElse;
    account["settings"] = settings;
}

void removeApprovedTagger(QJsonObject& account, const QString& name)
{
    QStringList taggers = approvedTaggers(account);
    // removeOne drops only the first match. A name not in the list changes nothing, yet the flag
    // is still rewritten from the list.
    taggers.removeOne(name);
    account["approvedTaggers"] = QJsonArray::fromStringList(taggers);
    // An emptied list turns FAutoApproveTags off.
    setSetting(account, "FAutoApproveTags", !taggers.isEmpty());
}

bool normaliseAccount(QJsonObject& account, QString* error)
{
    const QString id = account.value("id").toString();
    // Example: "0042" passes, while "42a" and "" fail; only ASCII digits count.
    if (id.isEmpty() || !std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return Common::Fail(error, QStringLiteral("\"id\" must be a text of digits"));
    if (account.value("email").toString().trimmed().isEmpty())
        return Common::Fail(error, QStringLiteral("\"email\" is missing"));
    if (!account.value("password").isString() || account.value("password").toString().isEmpty())
        return Common::Fail(error, QStringLiteral("\"password\" is missing"));
    // Example: id "42" with a blank name gives "Sandbox User 42".
    if (account.value("name").toString().trimmed().isEmpty())
        account["name"] = QStringLiteral("Sandbox User %1").arg(id);
    const QString language = account.value("language").toString(QStringLiteral("en"));
    if (!isInterfaceLanguage(language))
        return Common::Fail(error,
            QStringLiteral("unknown \"language\" %1 (known: %2)")
                .arg(language, interfaceLanguages().join(QStringLiteral(", "))));
    account["language"] = language;
    // hasProfile and gicById default to true, securityCheck to false.
    for (const char* flag : { "hasProfile", "securityCheck", "gicById" }) {
        const bool byDefault = flag != QLatin1String("securityCheck");
        if (account.value(flag).isUndefined())
            account[flag] = byDefault;
        else if (!account.value(flag).isBool())
            return Common::Fail(error, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(flag)));
    }
    // A missing or non-text code becomes "123456"; only a given blank text is refused.
    const QString code = account.value("securityCode").toString(QString::fromLatin1(kDefaultSecurityCode));
    if (code.trimmed().isEmpty())
        return Common::Fail(error, QStringLiteral("\"securityCode\" must be a non-empty text"));
    account["securityCode"] = code;
    // Anything other than an array, including a missing value, becomes an empty list without an
    // error.
    if (!account.value("faults").isArray())
        account["faults"] = QJsonArray();

    if (!account.value("settings").isUndefined() && !account.value("settings").isObject())
        return Common::Fail(error, QStringLiteral("\"settings\" must be an object"));
    QJsonObject settings = account.value("settings").toObject();
    // Taken before normaliseSettings fills defaults. Afterwards both keys always exist, and the
    // later checks would treat the defaults as seeded.
    const bool circlesSeeded = settings.contains("EHangoutCircles");
    const bool taggersSeeded = settings.contains("FAutoApproveTags");
    // Circles and taggers read the defaults that normaliseSettings wrote. On a failure the fields
    // already filled above stay in account, but the completed settings are stored only on success.
    if (!normaliseSettings(settings, error) || !normaliseCircles(account, settings, circlesSeeded, error)
        || !normaliseTaggers(account, settings, taggersSeeded, error) || !normaliseDisabled(account, error))
        return false;
    account["settings"] = settings;
    return true;
}

bool normaliseSignIn(QJsonObject& state, QString* error)
{
    const QJsonValue given = state.value("googleSignIn");
    if (!given.isUndefined() && !given.isObject())
        return Common::Fail(error, QStringLiteral("\"googleSignIn\" must be an object"));
    QJsonObject options = given.toObject();
    // toString with a default also turns a non-text value into the default, so a numeric flow
    // reads as "onePage".
    const QString flow = options.value("flow").toString(QStringLiteral("onePage"));
    if (flow != QLatin1String("onePage") && flow != QLatin1String("twoPage"))
        return Common::Fail(error, QStringLiteral("\"googleSignIn\": \"flow\" must be onePage or twoPage"));
    const QString afterLogout = options.value("afterLogout").toString(QStringLiteral("continue"));
    if (afterLogout != QLatin1String("continue") && afterLogout != QLatin1String("chooser"))
        return Common::Fail(error, QStringLiteral("\"googleSignIn\": \"afterLogout\" must be continue or chooser"));
    options["flow"] = flow;
    options["afterLogout"] = afterLogout;
    // The stored options always hold both keys, so signInOptions can compare the texts directly.
    state["googleSignIn"] = options;
    return true;
}

SignInOptions signInOptions(const QJsonObject& state)
{
    const QJsonObject options = state.value("googleSignIn").toObject();
    SignInOptions result;
    // Anything other than the exact texts "twoPage" and "chooser", including a missing object,
    // reads as the one-page flow and continuing after logout.
    result.twoPage = options.value("flow").toString() == QLatin1String("twoPage");
    result.chooserAfterLogout = options.value("afterLogout").toString() == QLatin1String("chooser");
    return result;
}

} // namespace Sandbox::Google
