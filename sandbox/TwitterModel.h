#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Sandbox::Twitter {

// One setting of the security and privacy page: its check box id and the policy name the
// agent's Twitter settings object gives it. A checked box is a true setting.
struct PropertyDef {
    const char* name; // "FProtectTweets"
    const char* boxId; // "user_protected"
    bool wideOpen; // the default: what an account nobody tightened shows
};

// The five settings, in the order of the page's check boxes.
const QList<PropertyDef>& properties();
const PropertyDef* propertyByBox(const QString& boxId);

bool setting(const QJsonObject& account, const char* name);
// The name a page shows: the account's "name", which may be empty.
QString fullName(const QJsonObject& account);
// Whether account signs in with login, its e-mail or its screen name (either case).
bool signsInAs(const QJsonObject& account, const QString& login);

// Checks a Twitter account and fills every missing field with its default (every setting
// wide open), so that the state read back lists all five settings.
bool normaliseAccount(QJsonObject& account, QString* error);

} // namespace Sandbox::Twitter
