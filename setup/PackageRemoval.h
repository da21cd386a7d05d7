#pragma once

// Removing an installation that came as the Debian package: the wizard asks the package
// manager, and the package's own removal script then runs the removal ("LumiveilSetup noui")
// with the rights it needs. As root the package manager runs directly; otherwise through
// pkexec, where a person authorises it.

#include <QString>
#include <QStringList>

namespace Setup {

// The result of a removal the package manager refused, failed or was not allowed to run.
inline constexpr int kPackageRemovalFailed = 2;

inline constexpr char kPackageName[] = "lumiveil";

// Whether the package is installed (dpkg-query says "install ok installed").
bool InstalledAsPackage();

// The command that purges the package: dpkg for root, pkexec with dpkg for anyone else.
QStringList PackageRemovalCommand(bool runningAsRoot);

// Runs PackageRemovalCommand and waits for it. 0 (kRemovalSucceeded) when the package is gone
// afterwards, else kPackageRemovalFailed with the package manager's words in *output.
int RemovePackage(QString* output = nullptr);

// The wizard's removal: the package manager for a packaged installation, the removal itself
// otherwise.
int RemoveInstallation();

} // namespace Setup
