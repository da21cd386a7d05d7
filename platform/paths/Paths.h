#pragma once

// Where the product keeps its files. Each function returns an absolute path and creates the
// folder (with its missing parents) when it does not exist yet; an empty string means the
// folder could not be made, and callers then skip the work that needs it.
//
// Every root comes from the environment so that tests and packagers can move it:
//   XDG_DATA_HOME   (default ~/.local/share)   data, reports, databases
//   XDG_STATE_HOME  (default ~/.local/state)   CSV logs
//   XDG_RUNTIME_DIR (default a private folder below the temporary folder)
//   LUMIVEIL_INSTALL_DIR (default the running program's folder)
//   HOME            (default the account's home folder)
// As the XDG base directory rules say, a relative XDG_* value is ignored.
// Folders this code creates get mode 0700 (they hold one user's data); existing folders are
// left as they are.

#include <QString>

namespace Platform {

// $XDG_DATA_HOME/Vantorel: the maker's folder, home of the local databases.
QString VantorelDataFolder();
// $XDG_DATA_HOME/Vantorel/Lumiveil: policy files, reports, databases of the product.
QString DataFolder();
// DataFolder()/Reports: the HTML reports the notifications list shows.
QString ReportsFolder();
// $XDG_STATE_HOME/LumiveilLog: the debug-mode CSV logs.
QString CsvLogFolder();
// $XDG_RUNTIME_DIR, or a folder private to this user (mode 0700, owned by the user) below the
// temporary folder when it is unset. Sockets and locks go here.
QString RuntimeFolder();
// The folder that holds the product's programs: $LUMIVEIL_INSTALL_DIR when set, else the
// running program's folder. Never created.
QString InstallFolder();

// The running program's file (/proc/self/exe resolved).
QString ExecutablePath();
// The file of the loaded module (program or shared library) whose image contains address;
// empty when none does.
QString ModulePathOf(const void* address);

// Creates path with its missing parents, each new folder with the given mode. True when path
// is a folder afterwards.
bool MakeFolder(const QString& path, unsigned mode = 0700);

} // namespace Platform
