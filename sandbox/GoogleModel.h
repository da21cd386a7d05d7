#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sandbox::Google {

// What a Google account's setting holds: a yes/no flag, a hangout choice or a privacy choice.
enum class PropertyKind {
    Flag,
    Hangout,
    Permission,
};

// One setting of an account, named as the agent's policy names it ("FShareEndorsements").
struct PropertyDef {
    QString name;
    PropertyKind kind;
};

// Every setting the simulated Google+ keeps, in the order of the agent's settings object.
const QList<PropertyDef>& properties();
const PropertyDef* property(const QString& name);

// The stored values of the two choice kinds, in the order of the options their pop-up lists.
const QStringList& permissionValues(); // extended_circles anyone your_circles only_you specific_people
const QStringList& hangoutValues(); // hangout request ignore

// One row of the hangout dialog: a circle, or the last row, everyone else (name empty).
struct HangoutRow {
    QString circle;
    QString value;
};

// Read from a normalised account.
bool flagSetting(const QJsonObject& account, const QString& name);
QString choiceSetting(const QJsonObject& account, const QString& name);
QList<HangoutRow> hangoutRows(const QJsonObject& account); // the circles, then everyone else
QStringList approvedTaggers(const QJsonObject& account);
bool isDisabled(const QJsonObject& account, const QString& name);

// Changes in an account (the store normalises afterwards, which keeps the derived settings -
// EHangoutCircles, FAutoApproveTags - in step with the rows and the list they come from).
void setSetting(QJsonObject& account, const QString& name, const QJsonValue& value);
void setHangoutRows(QJsonObject& account, const QStringList& circleValues, const QString& everyoneElse);
void removeApprovedTagger(QJsonObject& account, const QString& name);

// Checks a Google account and fills every missing field with its default (every setting wide
// open), so that the state read back lists all 69 settings.
bool normaliseAccount(QJsonObject& account, QString* error);

// The state's "googleSignIn" object: which sign-in pages the accounts site shows.
struct SignInOptions {
    bool twoPage = false; // "flow": "twoPage" - an e-mail page, then a password page
    bool chooserAfterLogout = false; // "afterLogout": "chooser" - /Logout ignores its continue
};
bool normaliseSignIn(QJsonObject& state, QString* error);
SignInOptions signInOptions(const QJsonObject& state);

} // namespace Sandbox::Google
