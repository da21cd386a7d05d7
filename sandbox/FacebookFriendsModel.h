#pragma once

// The account's friends as the sandbox keeps them, under the account's key "friends":
//
//   "friends": {
//     "list": [ { "id": "100002", "name": "Bob Other", "close": false }, ... ],
//     "privacy": { "friendList": "friends", "following": "friends", "followers": "friends" }
//   }
//
// "close" marks a member of the Close Friends list. An entry may have an empty id or name (the
// site has shown such entries; the agent must pass over them), but a non-empty id is unique.
// The privacy object holds the audiences of the friend list's privacy dialog; without
// "followers" the dialog shows two selectors only.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sandbox::Facebook {

struct FriendEntry {
    QString id;
    QString name;
    bool close = false;
};

// One selector of the friend list's privacy dialog.
struct FriendsPrivacySetting {
    QString key; // "friendList", "following", "followers"
    QString title;
    QString value; // an audience key
};

QList<FriendEntry> friendEntries(const QJsonObject& account);

// The selectors the dialog shows, in page order (two or three).
QList<FriendsPrivacySetting> friendsPrivacySettings(const QJsonObject& account);
// The entries every selector of that dialog offers.
const QStringList& friendsPrivacyOptions();

// Marks (close) or unmarks the friends with these ids. False, changing nothing, when an id is
// not a friend's.
bool setCloseFriends(QJsonObject& account, const QStringList& marked, const QStringList& unmarked, QString* error);
// Sets one selector's audience. False when the key is not shown or the value is not offered.
bool setFriendsPrivacy(QJsonObject& account, const QString& key, const QString& value, QString* error);

// Checks the account's "friends" and fills in the defaults: three friends nobody marked, and
// Friends for every selector (the followers' one only when "privacy" is missing altogether).
bool normaliseFriends(QJsonObject& account, QString* error);

} // namespace Sandbox::Facebook
