/*
 * Checks the folder that will hold the driver's socket. It uses lstat on the folder itself and
 * refuses it unless it is a directory owned by the effective user, with no group or other write
 * bit. Each check that fails returns false and stores its reason in error, but only when error is
 * not null.
 */
#include "agent/desktop/driver/SocketFolder.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Driver {

bool IsSafeSocketFolder(const QString& socketPath, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (socketPath.isEmpty())
        return fail(QStringLiteral("no socket path was given"));
    // absolutePath resolves a relative socket path against the working directory and drops the
    // file name, so the folder is what gets checked.
    const QString folder = QFileInfo(socketPath).absolutePath();
    struct stat info { };
    // lstat: a symbolic link in place of the folder would hand the check to its target.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return fail(QStringLiteral("the folder %1 does not exist").arg(folder));
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("%1 is not a folder").arg(folder));
    if (info.st_uid != ::geteuid())
        return fail(QStringLiteral("the folder %1 belongs to another user").arg(folder));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return fail(QStringLiteral("the folder %1 is writable by other users").arg(folder));
    return true;
}

} // namespace Driver
