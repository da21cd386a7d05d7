/*
 * Handles the three saves the /settings/plus page makes: one setting, the hangout dialog, and
 * removing an approved tagger. Each handler first checks the request against the session's account
 * and the model's value lists, answering 400, 404 or 409 when the input is bad. Every save then
 * goes through saveChange, which pauses, updates the stored account, reloads the session's copy
 * and answers 500 if the update fails. Only after a successful save does a handler send its JSON
 * answer.
 */
#include "sandbox/GoogleContext.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/GooglePages.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>

#include <chrono>
#include <thread>

namespace Sandbox::Google {

namespace {

// Every save here updates an account in the Google list.
constexpr auto kGoogleList = StateStore::AccountList::Google;

// A save takes a short, real while, as the site's did: long enough that a reader sees the
// status say "Saving..." and must wait for it.
constexpr std::chrono::milliseconds kSaveTime { 200 };

// Settings that have their own save: the hangout dialog's, the approved taggers' list and
// shared endorsements (on Google+).
const QStringList kSavedElsewhere = {
    "EHangoutCircles",
    "EHangoutEveryoneElse",
    "FGetNotifiedHangoutRequest",
    "FAutoApproveTags",
    "FShareEndorsements",
};

// Only lowercase "true" and "false" parse; "True", "1" or an empty value give nullopt, which
// callers turn into a 400.
std::optional<bool> parseFlag(const QString& text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The session's copy is reloaded whether or not the update worked, so the handlers' answers read
// what the store holds. Callers answer only when this returns true.
bool saveChange(Context& context, const std::function<bool(QJsonObject&)>& change)
{
    std::this_thread::sleep_for(kSaveTime);
    const bool saved = context.store.updateAccount(context.accountId(), change, kGoogleList);
    context.reloadAccount();
    if (!saved)
        context.fail(500, QStringLiteral("The change could not be saved."));
    return saved;
}

} // namespace

void saveSetting(Context& context)
{
    const QString name = context.param("name");
    const QString text = context.param("value");
    const PropertyDef* def = property(name);
    // An unknown name and a setting with its own save both get 400.
    if (!def || kSavedElsewhere.contains(name)) {
        context.fail(400, QStringLiteral("Unknown setting."));
        return;
    }
    QJsonValue value;
    if (def->kind == PropertyKind::Flag) {
        const std::optional<bool> flag = parseFlag(text);
        if (!flag) {
            context.fail(400, QStringLiteral("A yes/no setting takes true or false."));
            return;
        }
        // A disabled flag accepts only the value it already has, so a repeat of the current value
        // still saves.
        if (isDisabled(context.account, name) && *flag != flagSetting(context.account, name)) {
            context.fail(409, QStringLiteral("This setting can't be changed."));
            return;
        }
        value = *flag;
    } else if (def->kind == PropertyKind::Permission && permissionValues().contains(text)) {
        value = text;
    } else {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    if (saveChange(context, [&](QJsonObject& account) {
            setSetting(account, name, value);
            return true;
        }))
        context.json(QJsonObject { { "ok", true }, { "name", name }, { "value", value } });
}

void saveHangout(Context& context)
{
    // One field per circle row, "circle0", "circle1", ...: the server's form parser keeps only
    // one of several equal name=value pairs, so a repeated name would lose rows.
    const qsizetype rows = hangoutRows(context.account).size() - 1;
    QStringList circles;
    for (qsizetype i = 0; i < rows; ++i)
        circles << context.param(QStringLiteral("circle%1").arg(i).toUtf8().constData());
    const QString everyoneElse = context.param("everyoneElse");
    const std::optional<bool> notify = parseFlag(context.param("notify"));
    // One circle value outside hangoutValues, an unknown everyone-else value or a notify that is
    // not true or false rejects the whole save.
    const bool valid = hangoutValues().contains(everyoneElse) && notify
        && std::all_of(
            circles.begin(), circles.end(), [](const QString& value) { return hangoutValues().contains(value); });
    if (!valid) {
        context.fail(400, QStringLiteral("Choose who can Hangout with you for every circle."));
        return;
    }
    // The rows and the notification flag change in one update, so either both are stored or
    // neither is.
    if (saveChange(context, [&](QJsonObject& account) {
            setHangoutRows(account, circles, everyoneElse);
            setSetting(account, "FGetNotifiedHangoutRequest", *notify);
            return true;
        }))
        context.json(QJsonObject { { "ok", true } });
}

void removeTagger(Context& context)
{
    const QString name = context.param("name");
    // Only a name that is already in the stored list can be removed; any other gets 404.
    if (!approvedTaggers(context.account).contains(name)) {
        context.fail(404, QStringLiteral("No such person in the list."));
        return;
    }
    if (saveChange(context, [&](QJsonObject& account) {
            removeApprovedTagger(account, name);
            return true;
        }))
        context.json(
            QJsonObject { { "ok", true }, { "left", QJsonArray::fromStringList(approvedTaggers(context.account)) } });
}

} // namespace Sandbox::Google
