#pragma once

// Ending the product's processes of every user, found by program name in /proc.
//
// A process matches when the file name of its executable (/proc/<pid>/exe, a " (deleted)"
// suffix ignored: the package manager may have removed the file already) equals the name
// without regard to case; when the link cannot be read (another user's process, for a caller
// that is not root) its kernel name (comm, at most 15 characters) is compared instead. Process
// 1, the calling process and processes that have already ended (zombies) never match.
//
// Each match is asked to end (SIGTERM) and given 5000 ms; one that is still there is killed
// with everything it started (SIGKILL to the process and its descendants) and given another
// 5000 ms. Signals go through a pidfd opened before the name is checked a second time, so a
// process id that is reused meanwhile is never signalled.

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Setup {

// Which processes may be ended at all. The removal ends every user's; tests narrow it to the
// processes they started themselves.
struct ProcessScope {
    pid_t ancestor = 0; // > 0: only descendants of this process
};

// The processes of the scope whose program is name, in /proc order.
QList<pid_t> FindProcesses(const QString& name, const ProcessScope& scope);

// Ends the processes of each program, in the order given. Returns the processes that were
// signalled. Failures (a process of another user, one that ends by itself meanwhile) are
// passed over.
QList<pid_t> EndProcesses(const QStringList& names, const ProcessScope& scope);

} // namespace Setup
