#pragma once

// The removal of the product from the machine, in this order:
//   1. find the install folder;
//   2. open (or create) the machine's product key; failing that, stop with code 1;
//   3. when there is an install folder: unregister the three components, ask every running
//      agent to remove its tray icon, end the product's processes, and delete the install
//      folder when its last component is the product's name (five attempts);
//   4. delete the uninstall entry;
//   5. delete the desktop entries: the system's and every user's;
//   6. delete every user's product data;
//   7. delete every user's product keys (HKEY_USERS\<sid>\...\Vantorel\Lumiveil), then the
//      users' hive files;
//   8. delete the machine's Software\Vantorel\Facebook;
//   9. return 0.
// Only step 2 can fail the removal; every later step goes as far as it can. Every deletion of
// a file or folder goes through RemoveTreeBeneath, so a link placed in a user's folder is
// removed as a link and never leads outside.

#include "setup/ProcessEnding.h"
#include "setup/UserFolders.h"

#include <QList>
#include <QString>

namespace Setup {

inline constexpr int kRemovalSucceeded = 0;
inline constexpr int kProductKeyFailed = 1;

// Everything the removal reads from the system, so that tests can run it against a made-up
// tree. FromSystem() is what the program uses.
struct RemovalEnvironment {
    QString fallbackInstallFolder; // when the registry names none
    QList<UserFolders> users;
    QList<ProductPath> systemDesktopEntries;
    QString registryRoot; // its users/ folder holds the users' hives
    ProcessScope processScope;

    // The install folder after the registry: $LUMIVEIL_INSTALL_DIR, else the running
    // program's folder. Users: every account's home (SystemHomes()) and the running user's XDG
    // folders. The registry root: Platform::SystemRoot(). Processes: every user's, or only the
    // descendants of $LUMIVEIL_SETUP_PROCESS_ANCESTOR when set (a run against a made-up tree
    // must not end the product's real processes on the same machine).
    static RemovalEnvironment FromSystem();
};

// The install folder: the machine's InstallPath, else the uninstall entry's InstallLocation,
// else fallback.
QString GetInstallFolder(const QString& fallback);

// Whether the removal may delete the folder: its last component (the text after the last
// "/" that is followed by more text, so a trailing "/" stays part of it) is the product's
// name without blanks, in any case.
bool IsProductFolder(const QString& installFolder);

int RunRemoval(const RemovalEnvironment& environment);
int RunRemoval();

} // namespace Setup
