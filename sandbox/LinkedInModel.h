#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sandbox::LinkedIn {

// What a LinkedIn setting holds: a yes/no flag or one of a choice's values.
enum class PropertyKind {
    Flag,
    Permission, // everyone network connections only_you
    Visibility, // name_headline industry_title anonymous
    MessageTypes, // introductions_inmail introductions_only
    Invitations, // everyone email_or_imported imported_only
};

// One setting of an account, named as the agent's policy names it ("FActivityBroadcast").
struct PropertyDef {
    QString name;
    PropertyKind kind;
};

// The 19 settings the simulated LinkedIn keeps, in the order of the agent's settings object.
const QList<PropertyDef>& properties();
const PropertyDef* property(const QString& name);
// The stored values of a choice kind, widest first (empty for Flag).
const QStringList& valuesOf(PropertyKind kind);

// Read from a normalised account.
bool flagSetting(const QJsonObject& account, const QString& name);
QString choiceSetting(const QJsonObject& account, const QString& name);
// Changes one setting (the store normalises afterwards).
void setSetting(QJsonObject& account, const QString& name, const QJsonValue& value);

// Checks a LinkedIn account and fills every missing field with its default (every setting
// wide open), so that the state read back lists all 19 settings.
bool normaliseAccount(QJsonObject& account, QString* error);

// The pending security check of an account: the code its image shows, empty when none is
// pending. The check is the account's "captchaCode" in the state, so the admin endpoint can
// hand it to a test.
QString pendingCaptcha(const QJsonObject& account);

} // namespace Sandbox::LinkedIn
