/*
 * Removes the installation through the package manager when dpkg reports the package installed, or
 * through RunRemoval otherwise. A package removal counts as done only when dpkg exits cleanly and
 * the package is then gone.
 */
#include "setup/PackageRemoval.h"

#include "setup/Removal.h"

#include <QProcess>

#include <unistd.h>

namespace Setup {

bool InstalledAsPackage()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QLatin1String(kPackageName) });
    if (!query.waitForFinished(30000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    // Any other status counts as not installed, such as one left by a removal without purge. So do
    // an unknown package, which gives a non-zero exit, and a query that runs over 30 s.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed() == QLatin1String("install ok installed");
}

QStringList PackageRemovalCommand(bool runningAsRoot)
{
    QStringList command { QStringLiteral("/usr/bin/dpkg"), QStringLiteral("--purge"), QLatin1String(kPackageName) };
    if (!runningAsRoot)
        command.prepend(QStringLiteral("/usr/bin/pkexec"));
    return command;
}

int RemovePackage(QString* output)
{
    const QStringList command = PackageRemovalCommand(::geteuid() == 0);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    // The person may take their time with the authorisation; the package manager then runs
    // the whole removal. No time limit.
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(-1);
    if (output)
        *output = finished ? QString::fromLocal8Bit(process.readAll()) : process.errorString();
    // Two things are needed: a clean zero exit, and a later query that no longer finds the package
    // installed.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || InstalledAsPackage())
        return kPackageRemovalFailed;
    return kRemovalSucceeded;
}

int RemoveInstallation()
{
    return InstalledAsPackage() ? RemovePackage() : RunRemoval();
}

} // namespace Setup
