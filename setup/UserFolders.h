#pragma once

// Where each user keeps what the product leaves behind, and where the system keeps the
// product's desktop entries. Every root comes from a parameter or the environment, so that
// the removal can be run against a made-up tree.

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Setup {

// One user's base folders. For the users of the account list they are the XDG defaults below
// the home folder; for the user who runs the removal, the XDG variables where they are set.
struct UserFolders {
    QString home;
    QString dataHome; // ~/.local/share
    QString configHome; // ~/.config
    QString stateHome; // ~/.local/state
    QString cacheHome; // ~/.cache

    static UserFolders BelowHome(const QString& home);
    // The running user's folders: $XDG_DATA_HOME and the others when absolute, else below
    // $HOME.
    static UserFolders FromEnvironment();
};

// A file or folder to delete: below root, at relative (never through a link, see
// TreeRemoval.h).
struct ProductPath {
    QString root;
    QString relative;

    friend bool operator==(const ProductPath&, const ProductPath&) = default;
};

// The homes of the accounts in a passwd-format text ("name:x:uid:gid:gecos:home:shell");
// lines without an absolute home are left out, and so is "/".
QStringList HomesFromPasswd(const QByteArray& passwd);

// The homes of the system's accounts: $LUMIVEIL_PASSWD_FILE when set (for runs against a
// made-up tree), else the account database.
QStringList SystemHomes();

// The desktop folder a user's ~/.config/user-dirs.dirs names ("$HOME/<folder>"), relative to
// the home; "Desktop" when the file does not say, names an outside folder or goes up with "..".
QString DesktopFolderOf(const UserFolders& user);

// What the product leaves in one user's folders: its data, logs, registry files, desktop
// entries (menu, desktop, autostart).
QList<ProductPath> UserProductPaths(const UserFolders& user);

// Folders that may be left empty by the removal of UserProductPaths (the maker's data folder),
// removed only when nothing else is in them.
QList<ProductPath> UserMakerFolders(const UserFolders& user);

// The system's copies of the desktop entries: applications/ below each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) and autostart/ below each folder of
// $XDG_CONFIG_DIRS (default /etc/xdg).
QList<ProductPath> SystemDesktopEntries();

// Removes root/relative when it is an empty folder, walking relative without following links.
bool RemoveEmptyFolderBeneath(const QString& root, const QString& relative);

} // namespace Setup
