#pragma once

// The single entries of the profile's "about" page as the account state keeps them, under the
// account's "profile" key (see README.md): text entries with one audience per value (an
// editor with several controls), the birthday with the date's and the year's audience, and
// the gender with whether the timeline shows it. An entry that is absent is not on the profile.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sandbox::Facebook {

enum class ProfileEntryKind {
    Text, // {"values": [{"text", "audience"}, ...]}: one audience control per value
    Birthday, // {"date", "dateAudience", "yearAudience"}: two controls
    Gender, // {"value": "female" | "male", "shown": bool}: the "sex_visibility" box
};

struct ProfileEntryDef {
    QString key; // the "field_type" of its links and the key in the state
    QString pagelet; // the id of the pagelet that shows it
    QString title;
    ProfileEntryKind kind;
};

// Every entry, in the order the page shows them within their pagelets.
const QList<ProfileEntryDef>& profileEntries();
const ProfileEntryDef* profileEntry(const QString& key);

// The audiences an entry's selector offers, in menu order.
const QStringList& profileAudiences();

// The entry's state; empty when the profile does not show it.
QJsonObject profileEntryState(const QJsonObject& account, const QString& key);
void setProfileEntryState(QJsonObject& account, const QString& key, const QJsonObject& entry);

// The "profile" key of an account: checked, shorthand entries expanded, defaults filled. An
// account without the key gets a profile that shows every entry.
bool normaliseProfile(QJsonObject& account, QString* error);

} // namespace Sandbox::Facebook
