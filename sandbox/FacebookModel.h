#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sandbox::Facebook {

// One settings section whose control is an audience selector (or its popover variant). The
// key is the section's name in the page address ("section=<key>") and in the account state.
struct AudienceSectionDef {
    QString key;
    QString tab;
    QString title;
    QString ajaxify; // the section link's "ajaxify" address, as the site's own script knew it
    QString defaultValue;
    QStringList defaultOptions;
};

const QList<AudienceSectionDef>& audienceSections();
const AudienceSectionDef* audienceSection(const QString& key);

// The Custom audience behind the "Custom" menu entry. visibleTo holds audience keys or names
// of people; hiddenFrom holds names of people. dialog is "tokens" (token boxes only) or
// "select" (a "friends_value" drop-down list as well).
struct CustomAudience {
    QString dialog;
    QStringList visibleTo;
    QStringList hiddenFrom;
    bool tagExpansion = false;
};

struct AudienceSetting {
    QString value; // an audience key
    QString control; // "selector" or "popover"
    QStringList options; // the menu's entries, audience keys in menu order
    std::optional<QString> ariaLabel; // when set, the toggle's "aria-label" text ("" omits it)
    bool hiddenDecoy = false; // a hidden selector before the real one
    QString variant; // old_versions only: "section" or "dialog"
    CustomAudience custom;
};

AudienceSetting audienceSetting(const QJsonObject& account, const QString& key);

// Plain settings: text choices, flags and the search history.
QString choiceSetting(const QJsonObject& account, const QString& key);
bool flagSetting(const QJsonObject& account, const QString& key);
QStringList searchHistory(const QJsonObject& account);

// Changes a setting in an account object (no checks; the store normalises after a change).
void setSetting(QJsonObject& account, const QString& key, const QJsonValue& value);
void setAudience(QJsonObject& account, const QString& key, const QString& value,
    const std::optional<CustomAudience>& custom = std::nullopt);

// The label of an audience as this account's pages show it (interface language, overrides).
QString accountLabel(const QJsonObject& account, const QString& audienceKey);

// Checks an account and fills every missing field with its default, so that the state read
// back always lists every setting.
bool normaliseAccount(QJsonObject& account, QString* error);

} // namespace Sandbox::Facebook
