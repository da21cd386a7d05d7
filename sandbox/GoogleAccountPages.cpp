/*
 * Renders the simulated Google account settings pages from the request's account JSON. Account
 * text is escaped before it is placed in the HTML. Most pages wrap their content in
 * settingsLayout, which adds the side navigation with the current page marked, and pass it to
 * context.page. settingsHome only redirects, and helpPage is sent without the layout.
 */
#include "sandbox/GoogleContext.h"
#include "sandbox/GooglePages.h"
#include "sandbox/Html.h"

#include <QJsonObject>

namespace Sandbox::Google {

namespace {

// Language codes shown by name on the account settings page; any other code is shown as stored.
const std::pair<const char*, const char*> kLanguageNames[] = {
    { "en", "English" },
    { "it", "Italiano" },
    { "fr", "Français" },
    { "de", "Deutsch" },
    { "nl", "Nederlands" },
    { "es", "Español" },
    { "pt", "Português" },
};

// Linear search that returns the first matching entry.
QString languageName(const QString& code)
{
    for (const auto& [key, name] : kLanguageNames) {
        if (code == QLatin1String(key))
            return QString::fromUtf8(name);
    }
    return code;
}

// A two-cell row of the account pages: a label, then the value in its first span.
QString row(const QString& label, const QString& value)
{
    // Both parts are inserted raw, so callers escape the value. The two-argument arg fills both in
    // one pass, so a "%1" inside the label or value stays literal.
    return QStringLiteral("<tr class=\"Hh\"><td class=\"Pb\">%1</td><td class=\"Qb\">%2</td></tr>\n").arg(label, value);
}

} // namespace

QString settingsLayout(const Context& context, const QString& current, const QString& heading, const QString& content)
{
    // The last link is absolute on the Google+ host. It is compared with current exactly, so it is
    // never marked by the relative paths these pages pass.
    const std::pair<QString, const char*> pages[] = {
        { QStringLiteral("/settings/account"), "Account" },
        { QStringLiteral("/settings/personalinfo"), "Personal info" },
        { QStringLiteral("/settings/general-light"), "Account settings" },
        { QStringLiteral("/settings/plus"), "Google+" },
        { context.baseUrl(Host::Plus) + QStringLiteral("/settings/endorsements"), "Shared endorsements" },
    };
    QString nav;
    for (const auto& [href, title] : pages) {
        // Example: accountPage passes "/settings/account", so the first item gets class "Fo Go"
        // and the rest get "Fo".
        nav += QStringLiteral("<li class=\"%1\"><a class=\"Eo\" href=\"%2\">%3</a></li>")
                   .arg(href == current ? QStringLiteral("Fo Go") : QStringLiteral("Fo"), Html::escape(href),
                       QLatin1String(title));
    }
    // The heading is escaped here, while the content is inserted as given because it is already
    // HTML.
    return QStringLiteral("<div class=\"Kd\"><ul class=\"Do\" role=\"navigation\">%1</ul>\n"
                          "<div class=\"Ld\"><h1 class=\"Md\">%2</h1>\n%3\n</div></div>\n")
        .arg(nav, Html::escape(heading), content);
}

void settingsHome(Context& context)
{
    context.redirect(QStringLiteral("/settings/account"));
}

void accountPage(Context& context)
{
    // Escaped once here; the content is then passed unescaped to settingsLayout, which inserts it
    // as is.
    const QString name = Html::escape(context.account.value("name").toString());
    const QString content = QStringLiteral("<p class=\"Ad\">Welcome, %1</p>\n"
                                           "<p class=\"Bd\">Control, protect, and secure your account, all in one "
                                           "place.</p>\n")
                                .arg(name);
    context.page(QStringLiteral("Account"), settingsLayout(context, "/settings/account", "My Account", content));
}

void personalInfoPage(Context& context)
{
    const QString content
        = QStringLiteral("<table class=\"Xb\"><tbody>\n%1%2</tbody></table>\n")
              .arg(row(QStringLiteral("Name"),
                       QStringLiteral("<span>%1</span>").arg(Html::escape(context.account.value("name").toString()))),
                  row(QStringLiteral("Email"),
                      QStringLiteral("<span>%1</span>").arg(Html::escape(context.account.value("email").toString()))));
    context.page(
        QStringLiteral("Personal info"), settingsLayout(context, "/settings/personalinfo", "Personal info", content));
}

void generalLightPage(Context& context)
{
    const QJsonObject& account = context.account;
    // The email and language rows always appear. The language code goes through languageName
    // before escaping, so "de" shows "Deutsch".
    QString rows = row(QStringLiteral("Email"),
        QStringLiteral("<span>%1</span>").arg(Html::escape(account.value("email").toString())));
    rows += row(QStringLiteral("Language"),
        QStringLiteral("<span>%1</span>").arg(Html::escape(languageName(account.value("language").toString()))));
    // A missing "hasProfile" reads as false and shows the join link.
    if (account.value("hasProfile").toBool()) {
        // The profile's link names the account: its address ends in the numeric id.
        const QString profile = context.baseUrl(Host::Plus) + QLatin1Char('/') + account.value("id").toString()
            + QStringLiteral("/about");
        // Example: id "123" gives the Google+ base followed by "/123/about".
        rows += row(QStringLiteral("Google+ profile"),
            QStringLiteral("<span>%1</span> <a class=\"Ic\" href=\"%2\">View profile</a>")
                .arg(Html::escape(account.value("name").toString()), Html::escape(profile)));
    } else {
        rows += row(QStringLiteral("Google+ profile"),
            QStringLiteral("<span>You don't have a Google+ profile.</span> <a class=\"Ic\" href=\"%1/\">Join "
                           "Google+</a>")
                .arg(Html::escape(context.baseUrl(Host::Plus))));
    }
    context.page(QStringLiteral("Account settings"),
        settingsLayout(context, "/settings/general-light", "Account settings",
            QStringLiteral("<table class=\"Xb\"><tbody>\n%1</tbody></table>\n").arg(rows)));
}

void helpPage(Context& context)
{
    // Sent without settingsLayout, so this page has no settings navigation.
    context.page(QStringLiteral("Google+ Help"),
        QStringLiteral("<div class=\"Zh\"><h1>Google+ Help</h1><p>Choose who can reach you and comment on your "
                       "posts in your Google+ settings.</p></div>"));
}

} // namespace Sandbox::Google
