#pragma once

// What the removal knows about the installed product: its programs, its registry locations
// and the files it leaves in the system and in users' folders. One table each, so that the
// removal's steps and its tests read the same names.

#include <QString>
#include <QStringList>

namespace Setup {

inline QString ProductName()
{
    return QStringLiteral("Lumiveil");
}

// The programs in the install folder, named after the product.
inline QString AgentLibraryName()
{
    return QStringLiteral("Lumiveil.so");
}
inline QString BrowserHostProgramName()
{
    return QStringLiteral("LumiveilQuery");
}
inline QString ServiceProgramName()
{
    return QStringLiteral("LumiveilService");
}
inline QString HostProgramName()
{
    return QStringLiteral("Lumiveil");
}
// The per-user keeper of the warm browser; the browser host starts it, so it outlives the
// host's processes unless it is ended too.
inline QString BrowserKeeperProgramName()
{
    return QStringLiteral("LumiveilBrowserKeeper");
}

// The programs whose processes the removal ends, in this order: the service first, so that it
// cannot start the host program again, then the host program, then the browser's processes.
inline QStringList ProgramsToEnd()
{
    return { ServiceProgramName(), HostProgramName(), BrowserHostProgramName(), BrowserKeeperProgramName() };
}

// Registry locations (machine hive unless said otherwise).
inline QString ProductKeyPath()
{
    return QStringLiteral("Software\\Vantorel\\Lumiveil");
}
inline QString MakerKeyPath()
{
    return QStringLiteral("Software\\Vantorel");
}
inline QString UninstallRootPath()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
}
inline QString UninstallEntryName()
{
    return QStringLiteral("{9B5276BA-1DD3-4F28-BC3F-5677549812AD}");
}
// Below each user's hive: the keys whose sub-tree "Lumiveil" goes.
inline QStringList UserMakerKeyPaths()
{
    return { QStringLiteral("Software\\Vantorel"), QStringLiteral("Software\\AppDataLow\\Software\\Vantorel") };
}

// Desktop entries. The package installs them for the system; a person may have copies of
// their own (a launcher pinned to the desktop, a changed autostart entry).
inline QString HostDesktopEntry()
{
    return QStringLiteral("lumiveil.desktop");
}
inline QString SetupDesktopEntry()
{
    return QStringLiteral("lumiveil-setup.desktop");
}
inline QString AutostartEntry()
{
    return QStringLiteral("lumiveil.desktop");
}

} // namespace Setup
