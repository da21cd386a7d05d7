/*
 * Renders the Ads tab of the settings and saves its two rows. Each row is an AdsForm, which ties
 * together a section key, the account setting it shows, its title, the address its form posts to,
 * and the name of its select list. kChoices holds the only values a row may take. adsTab opens the
 * row whose key matches the "section" parameter. A post goes through saveAds, which checks the
 * value against kChoices, stores it and sends the browser back to the tab.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookModel.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"
#include "sandbox/StateStore.h"

namespace Sandbox::Facebook {

namespace {

struct AdsForm {
    const char* key; // section name
    const char* setting; // account setting
    const char* title;
    const char* action;
    const char* field; // the list's name
};

const AdsForm kPlatform = { "platform", "adsPlatform", "Ads on apps and websites off of Facebook",
    "/settings/ads/platform.php", "platform_ads_audience" };
const AdsForm kSocial
    = { "social", "adsSocial", "Ads with my social actions", "/settings/ads/social.php", "social_ads_audience" };

// List entries in their order on the page: the first is index 0.
const std::pair<const char*, const char*> kChoices[] = { { "friends", "Only my friends" }, { "no_one", "No one" } };

// A stored value not in kChoices is shown as the raw value.
QString choiceText(const QString& value)
{
    for (const auto& [key, text] : kChoices) {
        if (value == QLatin1String(key))
            return QString::fromLatin1(text);
    }
    return value;
}

// An open row carries an editor form with its select list and the session's fb_dtsg token. The
// option equal to the stored value is marked selected. A closed row passes an empty editor.
QString adsRow(const Context& context, const AdsForm& form, bool open)
{
    const QString value = choiceSetting(context.account, form.setting);
    QString editor;
    if (open) {
        QString options;
        for (const auto& [key, text] : kChoices) {
            options
                += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                       .arg(QLatin1String(key), value == QLatin1String(key) ? QStringLiteral(" selected") : QString(),
                           QLatin1String(text));
        }
        editor
            = QStringLiteral("<div class=\"fbSettingsEditor uiBoxGray\"><form method=\"post\" action=\"%1\" "
                             "class=\"fbSettingsAdsForm\"><div class=\"mbs\">Pair my social actions with ads for</div>"
                             "<select name=\"%2\">%3</select><input type=\"hidden\" name=\"fb_dtsg\" value=\"%4\">"
                             "<div class=\"mtm\"><label class=\"uiButton uiButtonConfirm\"><input type=\"submit\" "
                             "value=\"Save Changes\"></label> <a class=\"uiButton cancel\" href=\"/settings?tab=ads\">"
                             "Cancel</a></div></form></div>")
                  .arg(QLatin1String(form.action), QLatin1String(form.field), options,
                      Html::escape(context.session->dtsg));
    }
    return sectionRow({ QLatin1String(form.key), QStringLiteral("ads"), QString::fromLatin1(form.title),
        choiceText(value), form.action, editor });
}

void saveAds(Context& context, const AdsForm& form)
{
    const QString value = context.param(form.field);
    // The value must equal one of the kChoices keys. A missing parameter reads as empty and gets a
    // 400, with nothing stored.
    bool known = false;
    for (const auto& choice : kChoices)
        known = known || value == QLatin1String(choice.first);
    if (!known) {
        context.fail(400, QStringLiteral("Unknown choice."));
        return;
    }
    context.store.updateAccount(context.accountId(), [&](QJsonObject& account) {
        setSetting(account, form.setting, value);
        return true;
    });
    // Saved: the tab comes back with every section closed, so the form has left the page.
    context.redirect(QStringLiteral("/settings?tab=ads"));
}

} // namespace

void adsTab(Context& context)
{
    const QString open = context.param("section");
    // At most one row can match. For example, "section=social" opens only the social row, and a
    // missing or unknown section leaves both rows closed.
    const QString rows = adsRow(context, kPlatform, open == QLatin1String(kPlatform.key))
        + adsRow(context, kSocial, open == QLatin1String(kSocial.key));
    context.page(QStringLiteral("Facebook Ads"),
        settingsLayout(context, "ads", QStringLiteral("Facebook Ads"), sectionList(QStringLiteral("Adverts"), rows)),
        PageOptions { true, true });
}

void adsPlatformSubmit(Context& context)
{
    saveAds(context, kPlatform);
}

void adsSocialSubmit(Context& context)
{
    saveAds(context, kSocial);
}

} // namespace Sandbox::Facebook
