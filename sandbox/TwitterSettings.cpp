/*
 * Renders the two signed-in settings pages and stores saves from the security page. Both pages
 * share one side navigation that marks the current entry. The security page draws one check box
 * per property, in the table's order, and puts the session's authenticity token in its form. The
 * save handler checks the re-entered password and reads each box by its id as "1" or "0". It
 * merges the given values into the stored settings through StateStore::updateAccount and answers
 * with JSON carrying the settings as stored.
 */
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"
#include "sandbox/TwitterModel.h"
#include "sandbox/TwitterPages.h"

#include <QJsonObject>

namespace Sandbox::Twitter {

namespace {

constexpr auto kTwitterList = StateStore::AccountList::Twitter;

// The settings pages' side navigation; the security page's link is the only one whose
// address holds "/settings/security".
const char* const kNavigation = R"HTML(<div class="dashboard"><div class="module"><ul class="js-nav-links settings-nav">
<li class="{{accountActive}}"><a class="js-nav" href="/settings/account" data-nav="account">Account</a></li>
<li class="{{securityActive}}"><a class="js-nav" href="/settings/security" data-nav="security">Security and privacy</a></li>
<li><a class="js-nav" href="/settings/password" data-nav="password">Password</a></li>
<li><a class="js-nav" href="/settings/notifications" data-nav="notifications">Email notifications</a></li>
</ul></div></div>
)HTML";

const char* const kAccountPage = R"HTML(<div class="content-main"><div class="content-header"><h1>Account</h1>
<p class="subheader">Change your basic account and language settings.</p></div>
<div class="content-inner"><dl><dt>Username</dt><dd>@{{screenName}}</dd><dt>Email</dt><dd>{{email}}</dd></dl></div></div>
)HTML";

// The boxes keep the ids the readers look for; names as the real form had them. The save
// button starts disabled (the attribute's text "disabled") and the page script enables it once
// a box differs from what was stored.
const char* const kSecurityPage
    = R"HTML(<div class="content-main"><div class="content-header"><h1>Security and privacy</h1>
<p class="subheader">Change your security and privacy settings.</p></div>
<div class="content-inner">
<form id="settings-form" class="t1-form form-horizontal" method="post" action="/settings/security/update" autocomplete="off">
<input type="hidden" name="authenticity_token" value="{{token}}">
<fieldset class="control-group"><legend>Privacy</legend>
{{boxes}}</fieldset>
<div class="form-actions"><button id="settings_save" class="btn primary-btn" type="button" disabled="disabled">Save changes</button>
<span class="settings-saved" id="settings-saved"></span></div>
</form></div></div>
<div id="password-dialog" class="modal-container" style="display:none" role="dialog" aria-labelledby="password-dialog-header">
<div class="modal-overlay"></div><div class="modal modal-small">
<div class="modal-header"><h3 class="modal-title" id="password-dialog-header">Password required</h3></div>
<div class="modal-body"><p>Re-enter your Twitter password to save changes to your account.</p>
<input type="password" id="auth_password" name="auth_password" class="password-field" autocomplete="off">
<p class="password-error" id="password-error"></p></div>
<div class="modal-footer"><button type="button" class="btn cancel-button" id="cancel_password">Cancel</button>
<button type="button" class="btn primary-btn" id="save_password">Save changes</button></div>
</div></div>
)HTML";

// {{checked}} is either empty or " checked" with its leading space, so the input tag is well
// formed either way. id and name go in unescaped because they come from fixed tables.
const char* const kBox
    = R"HTML(<div class="controls"><label class="t1-label checkbox" for="{{id}}"><input type="checkbox" id="{{id}}" name="{{name}}" value="1"{{checked}}> {{label}}</label></div>
)HTML";

struct BoxText {
    const char* name; // the form field's name
    const char* label;
};

// Any id not named above, including "allow_ads_personalization", gets the ad box's texts.
BoxText boxText(const QString& boxId)
{
    if (boxId == QLatin1String("user_protected"))
        return { "user[protected]", "Protect my Tweets" };
    if (boxId == QLatin1String("user_geo_enabled"))
        return { "user[geo_enabled]", "Add a location to my Tweets" };
    if (boxId == QLatin1String("user_discoverable_by_email"))
        return { "user[discoverable_by_email]", "Let others find me by my email address" };
    if (boxId == QLatin1String("use_cookie_personalization"))
        return { "user[use_cookie_personalization]", "Tailor Twitter based on my recent website visits" };
    return { "user[allow_ads_personalization]", "Tailor ads based on information shared by ad partners" };
}

QString navigation(bool security)
{
    // Exactly one entry is marked "active": the security entry for true, the account entry for
    // false.
    return Html::fill(QString::fromUtf8(kNavigation),
        { { "accountActive", security ? QString() : QStringLiteral("active") },
            { "securityActive", security ? QStringLiteral("active") : QString() } });
}

bool showsBox(const QJsonObject& account, const PropertyDef& property)
{
    // Only the cookie personalization box can be hidden, when the account's
    // "cookiePersonalizationBox" is false. A missing flag reads as true and the box is shown.
    return QLatin1String(property.boxId) != QLatin1String("use_cookie_personalization")
        || account.value("cookiePersonalizationBox").toBool(true);
}

} // namespace

void accountSettingsPage(Context& context)
{
    // Screen name and e-mail are escaped; an empty e-mail leaves an empty entry.
    const QString body = navigation(false)
        + Html::fill(QString::fromUtf8(kAccountPage),
            { { "screenName", Html::escape(context.account.value("screenName").toString()) },
                { "email", Html::escape(context.account.value("email").toString()) } });
    context.page(QStringLiteral("Twitter / Settings"), body);
}

void securitySettingsPage(Context& context)
{
    QString boxes;
    // A hidden box is skipped entirely, so the save receives no value for it and the stored value
    // stays.
    for (const PropertyDef& property : properties()) {
        if (!showsBox(context.account, property))
            continue;
        const BoxText text = boxText(QLatin1String(property.boxId));
        boxes += Html::fill(QString::fromUtf8(kBox),
            { { "id", QString::fromLatin1(property.boxId) }, { "name", QString::fromLatin1(text.name) },
                { "checked", setting(context.account, property.name) ? QStringLiteral(" checked") : QString() },
                { "label", Html::escape(QString::fromLatin1(text.label)) } });
    }
    // This reads context.session without checking it, so it needs a signed-in request.
    const QString body = navigation(true)
        + Html::fill(QString::fromUtf8(kSecurityPage),
            { { "token", Html::escape(context.session->authenticityToken) }, { "boxes", boxes } });
    context.page(QStringLiteral("Twitter / Settings / Security and privacy"), body);
}

void securitySettingsSave(Context& context)
{
    // Nothing is stored without the account's password, typed into the confirmation.
    if (context.param("auth_password") != context.account.value("password").toString()) {
        // The stored password is never empty after normalisation, so a request missing this field
        // always gets this 403.
        context.json(QJsonObject { { "ok", false }, { "message", "The password you entered was incorrect." } }, 403);
        return;
    }
    // Each box the page showed sends "1" or "0"; a box it did not show keeps its value.
    QJsonObject changes;
    for (const PropertyDef& property : properties()) {
        // Params are read by box id, such as "user_protected", not by the form's field names such
        // as "user[protected]". With only user_protected=1 and user_geo_enabled=0 sent, changes
        // becomes {FProtectTweets:true, FAddLocation:false}.
        const QString value = context.param(property.boxId);
        if (value == QLatin1String("1") || value == QLatin1String("0"))
            changes[QLatin1String(property.name)] = value == QLatin1String("1");
        else if (!value.isEmpty()) {
            // Any other non-empty value, such as "true", refuses the whole save before anything is
            // stored.
            context.json(QJsonObject { { "ok", false }, { "message", "Something is technically wrong." } }, 400);
            return;
        }
    }
    // The change merges rather than replaces and always reports a change, so the store normalises
    // and persists every save. False means the account is gone or the result did not pass
    // normalisation.
    const bool stored = context.store.updateAccount(
        context.accountId(),
        [&changes](QJsonObject& account) {
            QJsonObject settings = account.value("settings").toObject();
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
                settings[it.key()] = it.value();
            account["settings"] = settings;
            return true;
        },
        kTwitterList);
    if (!stored) {
        context.json(QJsonObject { { "ok", false }, { "message", "Something is technically wrong." } }, 500);
        return;
    }
    // The reply's settings come from the reloaded account, so they list all five values as
    // normalised, not only the boxes just sent.
    context.reloadAccount();
    context.json(QJsonObject { { "ok", true }, { "message", "Your account settings have been saved." },
        { "settings", context.account.value("settings").toObject() } });
}

} // namespace Sandbox::Twitter
