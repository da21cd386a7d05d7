/*
 * Chooses the folder where this user's windows publish their sockets and the folders a broadcaster
 * searches. The own folder lies under XDG_RUNTIME_DIR when that is an absolute path, else in a
 * per-uid folder in /tmp. EnsureOwnWindowFolder creates it and checks ownership and mode before it
 * is used. WindowFoldersToSearch gives a non-root user only the own folder; root also gets every
 * user's folder under the runtime roots and, without an override, the /tmp fallbacks.
 */
#include "platform/messages/RuntimeFolder.h"

#include "platform/messages/WindowWire.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A colon-separated list of roots; when set, it replaces the default root and the /tmp fallbacks
// are not searched.
constexpr char kRootsVariable[] = "LUMIVEIL_RUNTIME_ROOTS";
constexpr char kDefaultRoot[] = "/run/user";

QString FallbackFolder(uid_t uid)
{
    return QStringLiteral("/tmp/%1-%2").arg(QLatin1String(WindowWire::kFolderName)).arg(uid);
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString OwnWindowFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is ignored in favour of the /tmp fallback.
    if (runtime && runtime[0] == '/')
        return QDir::cleanPath(QString::fromLocal8Bit(runtime)) + QLatin1Char('/')
            + QLatin1String(WindowWire::kFolderName);
    return FallbackFolder(::geteuid());
}

bool EnsureOwnWindowFolder(QString* folder, QString* error)
{
    const QString path = OwnWindowFolder();
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted here; the lstat below decides whether the existing path may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        SetError(error, QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Someone else may have made the path first (in /tmp, anyone can): accept only our own
    // directory, never a link.
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        SetError(error, QStringLiteral("%1 is not a private folder of this user").arg(path));
        return false;
    }
    // An existing folder with group or other bits, such as 0755, is narrowed to 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        SetError(error, QStringLiteral("Cannot make %1 private").arg(path));
        return false;
    }
    if (folder)
        *folder = path;
    return true;
}

QStringList WindowFoldersToSearch()
{
    QStringList folders;
    // Missing paths are skipped, and canonical paths drop duplicates, such as the same folder
    // reached through a link.
    const auto add = [&folders](const QString& path) {
        const QFileInfo info(path);
        if (!info.isDir())
            return;
        const QString canonical = info.canonicalFilePath();
        if (!folders.contains(canonical))
            folders.append(canonical);
    };
    add(OwnWindowFolder());
    if (::geteuid() != 0)
        return folders;

    const char* override = std::getenv(kRootsVariable);
    const QStringList roots = override ? QString::fromLocal8Bit(override).split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                       : QStringList { QString::fromLatin1(kDefaultRoot) };
    for (const QString& root : roots) {
        const QDir rootDir(root);
        for (const QString& user : rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            add(rootDir.filePath(user) + QLatin1Char('/') + QLatin1String(WindowWire::kFolderName));
    }
    if (!override) {
        // Users without a runtime folder publish under /tmp.
        const QString prefix = QLatin1String(WindowWire::kFolderName) + QLatin1Char('-');
        // Matches folder names of the form "<kFolderName>-*", which FallbackFolder creates with a
        // uid suffix.
        for (const QString& name : QDir(QStringLiteral("/tmp")).entryList({ prefix + QLatin1Char('*') }, QDir::Dirs))
            add(QStringLiteral("/tmp/") + name);
    }
    return folders;
}

} // namespace Platform
