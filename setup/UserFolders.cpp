/*
 * Works out which files and folders the product left for the running user and below each account's
 * home, and where the system keeps its desktop entries, as root and relative pairs for the
 * no-follow tree removal. Base folders come from the XDG variables when they hold absolute paths,
 * and otherwise from the defaults below the home. Homes are read from a passwd-format text: either
 * a file named by an environment variable, or the account database rewritten into that format.
 * RemoveEmptyFolderBeneath walks its path the same no-follow way, but deletes only a final folder
 * that is empty.
 */
#include "setup/UserFolders.h"

#include "setup/ProductLayout.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace Setup {

namespace {

// An empty or relative value falls back; an absolute one is cleaned, so "/tmp/x/../c" gives
// "/tmp/c".
QString EnvironmentFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

// Keeps only the absolute entries of a colon-separated list, cleaned; if none survive, the whole
// fallback is used: "rel:/opt/s/" gives [/opt/s], and "rel" gives the fallback.
QStringList EnvironmentFolders(const char* variable, const QStringList& fallback)
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    return folders.isEmpty() ? fallback : folders;
}

// A folder relative to a home that stays below it: no "..", no absolute path.
bool StaysBelow(const QString& relative)
{
    // A leading slash is refused; empty parts from doubled slashes are skipped, so "a//b" passes
    // while "a/../b" and "./a" fail.
    if (relative.isEmpty() || relative.startsWith(u'/'))
        return false;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

} // namespace

// The XDG default layout below home; home is used as given and not cleaned.
UserFolders UserFolders::BelowHome(const QString& home)
{
    return { home, home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config"),
        home + QStringLiteral("/.local/state"), home + QStringLiteral("/.cache") };
}

UserFolders UserFolders::FromEnvironment()
{
    // HOME is resolved first, so the defaults are placed below it; each XDG variable then
    // overrides only its own folder.
    UserFolders user = BelowHome(EnvironmentFolder("HOME", QDir::homePath()));
    user.dataHome = EnvironmentFolder("XDG_DATA_HOME", user.dataHome);
    user.configHome = EnvironmentFolder("XDG_CONFIG_HOME", user.configHome);
    user.stateHome = EnvironmentFolder("XDG_STATE_HOME", user.stateHome);
    user.cacheHome = EnvironmentFolder("XDG_CACHE_HOME", user.cacheHome);
    return user;
}

QStringList HomesFromPasswd(const QByteArray& passwd)
{
    QStringList homes;
    // Lines with fewer than seven fields are skipped, and field 5 is the home; a repeated home is
    // kept once, in first-seen order, and "/" is left out so that no path is built directly on the
    // root.
    for (const QByteArray& line : passwd.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 7)
            continue;
        const QString home = QDir::cleanPath(QFile::decodeName(fields[5]));
        if (QDir::isAbsolutePath(home) && home != QStringLiteral("/") && !homes.contains(home))
            homes.append(home);
    }
    return homes;
}

QStringList SystemHomes()
{
    // A set variable replaces the account database completely; an unreadable file gives no homes
    // at all.
    const QString file = qEnvironmentVariable("LUMIVEIL_PASSWD_FILE");
    if (!file.isEmpty()) {
        QFile passwd(file);
        return passwd.open(QIODevice::ReadOnly) ? HomesFromPasswd(passwd.readAll()) : QStringList();
    }
    QByteArray text;
    ::setpwent();
    // Each account is written as a seven-field line whose middle fields are filler, so that
    // HomesFromPasswd parses it just like a file; only the name and the home are real.
    while (const passwd* entry = ::getpwent())
        text += QByteArray(entry->pw_name) + ":x:0:0::" + QByteArray(entry->pw_dir) + ":\n";
    ::endpwent();
    return HomesFromPasswd(text);
}

QString DesktopFolderOf(const UserFolders& user)
{
    const QString fallback = QStringLiteral("Desktop");
    QFile file(user.configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    // Only a quoted value starting with "$HOME/" is accepted, and the first such line decides:
    // XDG_DESKTOP_DIR="$HOME/Bureau" gives Bureau, while "$HOME/../x" gives Desktop.
    const QByteArray prefix = "XDG_DESKTOP_DIR=\"$HOME/";
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(prefix) || !line.endsWith('"'))
            continue;
        // The text between the prefix and the closing quote; its length leaves out that quote.
        const QString relative = QFile::decodeName(line.mid(prefix.size(), line.size() - prefix.size() - 1));
        return StaysBelow(relative) ? QDir::cleanPath(relative) : fallback;
    }
    return fallback;
}

QList<ProductPath> UserProductPaths(const UserFolders& user)
{
    // Every entry is relative to one of the user's base folders, so all of them go through the
    // no-follow walk; the last one places the host's desktop file in the user's desktop folder
    // below home.
    const QString product = ProductName();
    return {
        // The data folder: policies, reports, the browser's profile.
        { user.dataHome, QStringLiteral("Vantorel/") + product },
        // The local server database beside it.
        { user.dataHome, QStringLiteral("Vantorel/Lumiveil.db3") },
        // The registry's per-user root, used when the machine has no installed one.
        { user.dataHome, QStringLiteral("vantorel/system") },
        { user.stateHome, QStringLiteral("LumiveilLog") },
        { user.configHome, product },
        { user.cacheHome, product },
        { user.dataHome, QStringLiteral("applications/") + HostDesktopEntry() },
        { user.dataHome, QStringLiteral("applications/") + SetupDesktopEntry() },
        { user.configHome, QStringLiteral("autostart/") + AutostartEntry() },
        { user.home, DesktopFolderOf(user) + QLatin1Char('/') + HostDesktopEntry() },
    };
}

QList<ProductPath> UserMakerFolders(const UserFolders& user)
{
    // Both the capitalised and the lower-case maker folders are listed, because the data entries
    // and the registry entry above use one each.
    return { { user.dataHome, QStringLiteral("Vantorel") }, { user.dataHome, QStringLiteral("vantorel") } };
}

QList<ProductPath> SystemDesktopEntries()
{
    QList<ProductPath> entries;
    // An unset or fully relative XDG_DATA_DIRS gives these two defaults; each folder yields two
    // entries.
    const QStringList dataDirs
        = EnvironmentFolders("XDG_DATA_DIRS", { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
    for (const QString& dir : dataDirs) {
        entries.append({ dir, QStringLiteral("applications/") + HostDesktopEntry() });
        entries.append({ dir, QStringLiteral("applications/") + SetupDesktopEntry() });
    }
    for (const QString& dir : EnvironmentFolders("XDG_CONFIG_DIRS", { QStringLiteral("/etc/xdg") }))
        entries.append({ dir, QStringLiteral("autostart/") + AutostartEntry() });
    return entries;
}

// Unlike RemoveTreeBeneath, it reports nothing: a missing root, a link on the way or a non-empty
// final folder all just give false.
bool RemoveEmptyFolderBeneath(const QString& root, const QString& relative)
{
    if (!StaysBelow(relative))
        return false;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each step closes the previous descriptor after opening the next one; a failed open leaves fd
    // negative, which ends the loop.
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int next
            = ::openat(fd, QFile::encodeName(parts[i]).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    // AT_REMOVEDIR removes a link's name never: a link there gives ENOTDIR.
    const bool removed = ::unlinkat(fd, QFile::encodeName(parts.last()).constData(), AT_REMOVEDIR) == 0;
    ::close(fd);
    return removed;
}

} // namespace Setup
