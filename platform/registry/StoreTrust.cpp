#include "platform/registry/StoreTrust.h"

#include "platform/paths/Paths.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Detail {

namespace {

Q_LOGGING_CATEGORY(lcStore, "lumiveil.registry")

constexpr mode_t kGroupOrOtherWrite = S_IWGRP | S_IWOTH;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

QString decoded(const char* path)
{
    return QFile::decodeName(QByteArray(path));
}

// What is wrong with a folder of the store that `owner` should own, or an empty string when
// nothing is. A sticky folder others may write is accepted only where mayBeShared.
QString folderProblem(const struct stat& st, uid_t owner, bool mayBeShared)
{
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != owner)
        return QStringLiteral("it belongs to uid %1, not %2").arg(st.st_uid).arg(owner);
    // A folder others may write is only safe when the sticky bit keeps them from renaming or
    // removing what they do not own.
    if ((st.st_mode & kGroupOrOtherWrite) && !(mayBeShared && (st.st_mode & S_ISVTX)))
        return mayBeShared ? QStringLiteral("others may write it and it is not sticky")
                           : QStringLiteral("group or others may write it");
    return {};
}

// The folders above the root: each must be out of reach of users other than root and the
// caller, or sticky, so that nobody else can put another folder in the root's place.
LSTATUS checkFoldersAbove(const QByteArray& canonical)
{
    const uid_t caller = ::geteuid();
    for (qsizetype slash = canonical.lastIndexOf('/'); slash >= 0; slash = canonical.lastIndexOf('/', slash - 1)) {
        const QByteArray folder = slash == 0 ? QByteArray("/") : canonical.left(slash);
        struct stat st { };
        if (::lstat(folder.constData(), &st) != 0)
            return ERROR_ACCESS_DENIED;
        const uid_t owner = st.st_uid == 0 ? 0 : caller;
        const QString problem = folderProblem(st, owner, true);
        if (!problem.isEmpty()) {
            ReportRefusedStorePath(decoded(canonical.constData()),
                QStringLiteral("the folder %1 above it is not safe: %2").arg(decoded(folder.constData()), problem));
            return ERROR_ACCESS_DENIED;
        }
        if (slash == 0)
            break;
    }
    return ERROR_SUCCESS;
}

} // namespace

void ReportRefusedStorePath(const QString& path, const QString& reason)
{
    qCWarning(lcStore).noquote() << QStringLiteral("The registry store refuses %1: %2.").arg(path, reason);
}

LSTATUS TrustSystemRoot(const QString& root, TrustedRoot* trusted)
{
    const QByteArray path = local(root);
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return ERROR_ACCESS_DENIED;
        // A root that does not exist yet becomes the caller's own: per-user roots and the
        // folders tests and the main job point at.
        if (!MakeFolder(root, 0700) || ::lstat(path.constData(), &st) != 0)
            return ERROR_ACCESS_DENIED;
    }
    if (S_ISLNK(st.st_mode)) {
        ReportRefusedStorePath(root, QStringLiteral("the system root is a symbolic link"));
        return ERROR_ACCESS_DENIED;
    }
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return ERROR_ACCESS_DENIED;
    const QByteArray canonical(resolved);
    std::free(resolved);

    const int fd = ::open(canonical.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ReportRefusedStorePath(root, QStringLiteral("the system root cannot be opened as a folder"));
        return ERROR_ACCESS_DENIED;
    }
    const bool stated = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!stated)
        return ERROR_ACCESS_DENIED;
    const uid_t caller = ::geteuid();
    if (st.st_uid != 0 && st.st_uid != caller) {
        ReportRefusedStorePath(root,
            QStringLiteral("the system root belongs to uid %1, neither root nor the caller (uid %2)")
                .arg(st.st_uid)
                .arg(caller));
        return ERROR_ACCESS_DENIED;
    }
    const QString problem = folderProblem(st, st.st_uid, false);
    if (!problem.isEmpty()) {
        ReportRefusedStorePath(root, QStringLiteral("the system root is not safe: %1").arg(problem));
        return ERROR_ACCESS_DENIED;
    }
    const LSTATUS above = checkFoldersAbove(canonical);
    if (above != ERROR_SUCCESS)
        return above;
    trusted->folder = QFile::decodeName(canonical);
    trusted->owner = st.st_uid;
    trusted->callerAdministers = st.st_uid == caller;
    return ERROR_SUCCESS;
}

LSTATUS CheckUsersFolder(const QString& path, const TrustedRoot& root)
{
    struct stat st { };
    if (::lstat(local(path).constData(), &st) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    const QString problem = folderProblem(st, root.owner, root.shared());
    if (!problem.isEmpty()) {
        ReportRefusedStorePath(path, QStringLiteral("the users' folder is not safe: %1").arg(problem));
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

LSTATUS CheckOpenedStoreFile(int fd, const QString& path, uid_t owner)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return ERROR_ACCESS_DENIED;
    QString problem;
    if (S_ISLNK(st.st_mode))
        problem = QStringLiteral("it is a symbolic link");
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("it is not a regular file");
    else if (st.st_uid != owner)
        problem = QStringLiteral("it belongs to uid %1, not %2").arg(st.st_uid).arg(owner);
    else if (st.st_mode & kGroupOrOtherWrite)
        problem = QStringLiteral("group or others may write it");
    if (problem.isEmpty())
        return ERROR_SUCCESS;
    ReportRefusedStorePath(path, problem);
    return ERROR_ACCESS_DENIED;
}

LSTATUS CheckStoreFile(const QString& path, uid_t owner)
{
    // O_PATH with O_NOFOLLOW opens a link itself rather than what it points to, needs no
    // read permission and has no side effect on a device or a pipe.
    const int fd = ::open(local(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    const LSTATUS status = CheckOpenedStoreFile(fd, path, owner);
    ::close(fd);
    return status;
}

} // namespace Platform::Detail
