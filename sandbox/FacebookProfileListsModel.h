#pragma once

// The account's lists of profile entries (employers, colleges, schools, family members, places
// lived) as the account state keeps them under "profileLists", with the switches that give the
// pages their unusual shapes (no "add" link, further "/edit" links, a save that raises a
// dialog, another number of "add school" links).

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sandbox::Facebook {

// "work", "college", "school", "family", "places", in the order the pages draw them.
const QStringList& profileListKeys();
bool isProfileListKey(const QString& key);

// The audiences an entry's selector offers, in menu order.
const QStringList& profileListAudiences();

struct ProfileListEntry {
    QString name;
    QString audience; // one of profileListAudiences()
    QString relation; // family members only ("Sister", ...)
    bool saveDialog = false; // saving raises a dialog instead (until "Save Anyway")
};

struct ProfileList {
    QList<ProfileListEntry> entries;
    // The audience the list's "add" editor shows, which a saved add editor stores.
    QString addAudience;
    // The list's "add" link; without it, work and places show their add editor open instead
    // and the family pagelet offers no way to add.
    bool addLink = true;
    // How many further links to an "/edit" address the list's block holds.
    int extraFallbackLinks = 0;
};

ProfileList profileList(const QJsonObject& account, const QString& key);

// How many "add school" links the education part draws: the first one in the colleges' block,
// the second in the schools' block, any further ones in a block of their own.
int addSchoolLinks(const QJsonObject& account);

// Saves the editor of entry index of list key (index -1: the add editor, which adds an entry
// when name is not empty and otherwise keeps audience for the entries to come). An empty name
// keeps an entry's name. False with *error when the list, index or audience is unknown.
bool saveProfileListEntry(
    QJsonObject& account, const QString& key, int index, const QString& audience, const QString& name, QString* error);

// Checks "profileLists" and fills in every missing field. A list may be given as the list of
// its entries alone. False with *error when something is malformed.
bool normaliseProfileLists(QJsonObject& account, QString* error);

} // namespace Sandbox::Facebook
