/*
 * Backs the settings page scripts with JSON endpoints, plus a few plain form posts that redirect.
 * The endpoints read the "section" or "value" parameters, check them, write through the state
 * store, and answer with the stored result. Most writes go through saveSetting, which reloads
 * context.account after the update so the reply and later reads see the new value. Bad input is
 * answered with fail() before anything is written. When requestedSection finds no section it has
 * already answered, so its callers only return.
 */
#include "sandbox/Audience.h"
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookModel.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>

#include <httplib.h>

namespace Sandbox::Facebook {

namespace {

// The entries the Custom dialog's drop-down list offers, when the account has that variant.
const QStringList kFriendsValues = { "friends_of_friends", "friends", "only_me" };

// Audience keys get the label in the account's language. Any other entry, such as a person's name,
// is echoed as its own label.
QJsonArray labelled(const Context& context, const QStringList& keys)
{
    QJsonArray entries;
    for (const QString& key : keys) {
        // A name of a person stands for itself.
        entries.append(QJsonObject { { "key", key }, { "label", isAudienceKey(key) ? context.label(key) : key } });
    }
    return entries;
}

// On an unknown section this has already sent a 404 and returns null, so the caller must not send
// another reply.
const AudienceSectionDef* requestedSection(Context& context)
{
    const AudienceSectionDef* def = audienceSection(context.param("section"));
    if (!def)
        context.fail(404, QStringLiteral("Unknown section."));
    return def;
}

// The reload makes the reply and later reads in this request see the new value. The store's result
// is returned, but the callers here do not use it.
bool saveSetting(Context& context, const QString& key, const QJsonValue& value)
{
    const bool saved = context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        setSetting(account, key, value);
        return true;
    });
    context.reloadAccount();
    return saved;
}

// A setting kept in a hidden input of a form: the input's name, and how its "1"/"0" maps to
// the account's setting.
struct HiddenFlagForm {
    // This is compared with the request path to choose the entry.
    const char* action;
    const char* input;
    const char* setting;
    const char* onValue; // for choice settings: the value that "1" means; null for flags
    const char* offValue;
    const char* page; // where the answer goes
};

// For the suggestions form, "1" stores "friends" and anything else stores "no_one". The other
// three forms store a boolean.
const HiddenFlagForm kHiddenFlagForms[] = {
    { "/ajax/settings/videos/autoplay.php", "autoplay_enabled", "autoplay", nullptr, nullptr, "/settings?tab=videos" },
    { "/ajax/settings/timeline/tagreview.php", "tag_review_enabled", "tagReview", nullptr, nullptr,
        "/settings?tab=timeline&section=tagreview" },
    { "/ajax/settings/timeline/review.php", "tag_approval_enabled", "tagApproval", nullptr, nullptr,
        "/settings?tab=timeline&section=review" },
    { "/ajax/settings/timeline/suggestions.php", "tag_suggestion_enabled", "tagSuggestions", "friends", "no_one",
        "/settings?tab=timeline&section=suggestions" },
};

} // namespace

void audienceMenu(Context& context)
{
    if (const AudienceSectionDef* def = requestedSection(context))
        context.json(QJsonObject { { "ok", true }, { "items", audienceMenuItems(context, def->key) } });
}

void customDialogData(Context& context)
{
    const AudienceSectionDef* def = requestedSection(context);
    if (!def)
        return;
    const AudienceSetting setting = audienceSetting(context.account, def->key);
    // The dialog opens on the stored Custom audience, or on the current plain audience.
    QStringList visibleTo = setting.custom.visibleTo;
    QStringList hiddenFrom = setting.custom.hiddenFrom;
    bool tagExpansion = setting.custom.tagExpansion;
    // When the setting is not Custom, the dialog opens from the plain audience. "friends" gives
    // visibleTo ["friends"], "public" gives an empty list, and hiddenFrom and tag expansion start
    // cleared.
    if (setting.value != QLatin1String("custom")) {
        visibleTo = kFriendsValues.contains(setting.value) ? QStringList { setting.value } : QStringList();
        hiddenFrom.clear();
        tagExpansion = false;
    }
    // The last visibleTo entry that is in kFriendsValues wins, with "friends" as the default. For
    // example, ["some name", "only_me"] selects "only_me".
    QString selected = QStringLiteral("friends");
    for (const QString& key : visibleTo) {
        if (kFriendsValues.contains(key))
            selected = key;
    }
    context.json(QJsonObject {
        { "ok", true },
        { "dialog", setting.custom.dialog },
        { "visibleTo", labelled(context, visibleTo) },
        { "hiddenFrom", labelled(context, hiddenFrom) },
        { "tagExpansion", tagExpansion },
        { "friendsValues", labelled(context, kFriendsValues) },
        { "selected", selected },
        { "fofLabel", context.label("friends_of_friends") },
    });
}

void audienceSave(Context& context)
{
    const AudienceSectionDef* def = requestedSection(context);
    if (!def)
        return;
    const QString value = context.param("value");
    const AudienceSetting before = audienceSetting(context.account, def->key);
    // The allowed values are the options offered for this section on this account. An empty or
    // missing value gets a 400.
    if (!before.options.contains(value)) {
        context.fail(400, QStringLiteral("This audience is not offered here."));
        return;
    }
    std::optional<CustomAudience> custom;
    if (value == QLatin1String("custom")) {
        CustomAudience chosen;
        chosen.visibleTo = context.params("visibleTo");
        chosen.hiddenFrom = context.params("hiddenFrom");
        // Only "1" turns tag expansion on. hiddenFrom may be empty, but visibleTo may not.
        chosen.tagExpansion = context.param("tagExpansion") == QLatin1String("1");
        if (chosen.visibleTo.isEmpty()) {
            context.fail(400, QStringLiteral("Choose who can see this."));
            return;
        }
        // custom stays empty for a plain audience, so setAudience gets no Custom data.
        custom = chosen;
    }
    context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        setAudience(account, def->key, value, custom);
        return true;
    });
    context.reloadAccount();
    // The setting is read again after the reload so the reply matches what was stored. ariaLabel
    // is null when audienceAriaLabel gives none.
    const AudienceSetting after = audienceSetting(context.account, def->key);
    const std::optional<QString> aria = audienceAriaLabel(context, after);
    context.json(QJsonObject { { "ok", true }, { "value", after.value }, { "label", audienceSummary(context, after) },
        { "ariaLabel", aria ? QJsonValue(*aria) : QJsonValue(QJsonValue::Null) } });
}

void followSave(Context& context)
{
    const QString value = context.param("value");
    if (value != QLatin1String("public") && value != QLatin1String("friends")) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    saveSetting(context, "follow", value);
    context.json(QJsonObject { { "ok", true }, { "value", value }, { "label", context.label(value) } });
}

void messageFilterSave(Context& context)
{
    const QString value = context.param("value");
    if (value != QLatin1String("basic") && value != QLatin1String("strict")) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    saveSetting(context, "messagefilter", value);
    context.json(QJsonObject { { "ok", true }, { "value", value },
        { "label",
            value == QLatin1String("basic") ? QStringLiteral("Basic Filtering")
                                            : QStringLiteral("Strict Filtering") } });
}

void publicSearchSave(Context& context)
{
    const QString value = context.param("value");
    if (value != QLatin1String("1") && value != QLatin1String("0")) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    // The setting is stored as a boolean, while the reply's label is "Yes" or "No".
    saveSetting(context, "publicSearch", value == QLatin1String("1"));
    context.json(QJsonObject { { "ok", true }, { "label", value == QLatin1String("1") ? "Yes" : "No" } });
}

void masherCommit(Context& context)
{
    // This takes no parameters and only ever sets the value to true.
    saveSetting(context, "pastPostsLimited", true);
    context.json(QJsonObject { { "ok", true } });
}

void masherConfirmPage(Context& context)
{
    // Without the page script the link leads back to the section, whose script opens the dialog.
    context.redirect(QStringLiteral("/settings?tab=privacy&section=masher"));
}

void hiddenFlagSubmit(Context& context)
{
    // The request path picks the form. The first matching entry is handled and returns.
    for (const HiddenFlagForm& form : kHiddenFlagForms) {
        if (context.path() != QLatin1String(form.action))
            continue;
        const QString raw = context.param(form.input).trimmed();
        bool isNumber = false;
        // The trimmed value must parse as the integer 1. So "1", " 1 " and "01" mean on, while
        // "yes", "2" and a missing value mean off.
        const bool on = raw.toInt(&isNumber) == 1 && isNumber;
        const QJsonValue value
            = form.onValue ? QJsonValue(QLatin1String(on ? form.onValue : form.offValue)) : QJsonValue(on);
        saveSetting(context, form.setting, value);
        context.redirect(QLatin1String(form.page));
        return;
    }
    // Only paths listed in kHiddenFlagForms are handled, and any other path gets a 404.
    context.fail(404, QStringLiteral("Unknown form."));
}

} // namespace Sandbox::Facebook
