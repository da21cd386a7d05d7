#pragma once

// The applications settings of an account: its state key "apps".
//
//   "apps": {
//     "layout": "list",                 // or "settingsPage" (the newer page, below)
//     "rows": [ { "id": "2000001", "name": "Farm Story", "audience": "friends",
//                 "nonRequired": true } ],
//     "friendsShare": { "fg_aboutme": true, ... },   // the 17 boxes; missing ones: true
//     "friendsShareDisabled": [ "photos" ],           // boxes the page shows disabled
//     "friendsShareLink": "platform",   // or "php": how the tab links the friends' apps page
//     "instantPersonalization": true,
//     "personalization": "dialog",      // or "page": the check box page with its confirm dialog
//     "optOutParam": true               // false: the dialog form's address lacks "opt_out="
//   }

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sandbox::Facebook {

struct AppRow {
    QString id;
    QString name;
    QString audience; // an audience key of appAudienceOptions()
    bool nonRequired = false; // holds permissions the editor offers to revoke
};

struct AppsState {
    QString layout;
    QList<AppRow> rows;
    QStringList friendsShareOn; // names of the checked boxes
    QStringList friendsShareDisabled;
    QString friendsShareLink;
    bool instantPersonalization = true;
    QString personalization;
    bool optOutParam = true;
};

// The friends' applications page's check boxes, in page order.
const QStringList& friendsShareBoxes();
// The audiences an app's editor offers, in menu order.
const QStringList& appAudienceOptions();

AppsState appsState(const QJsonObject& account);
const AppRow* findAppRow(const AppsState& state, const QString& id);

// Changes of the pages (no checks beyond what is named; the store normalises afterwards).
void setAppAudience(QJsonObject& account, const QString& id, const QString& audience);
void revokeAppPermissions(QJsonObject& account, const QString& id);
void setFriendsShare(QJsonObject& account, const QStringList& checked);
void setInstantPersonalization(QJsonObject& account, bool on);

// Checks the "apps" key and fills every missing field with its default.
bool normaliseApps(QJsonObject& account, QString* error);

} // namespace Sandbox::Facebook
