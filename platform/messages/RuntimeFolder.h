#pragma once

// Where the sockets of windows published for other processes live.
//
// A user's windows: "$XDG_RUNTIME_DIR/vantorel-windows", or "/tmp/vantorel-windows-<uid>"
// when XDG_RUNTIME_DIR is not set; the folder is the user's own with mode 0700.
// root reaches every user's windows, so it also looks below each runtime root (default
// "/run/user"; LUMIVEIL_RUNTIME_ROOTS, a colon-separated list, replaces that list for tests)
// in "<root>/<user>/vantorel-windows".

#include <QString>
#include <QStringList>

namespace Platform {

// The calling user's folder, not created.
QString OwnWindowFolder();
// Creates the calling user's folder when missing and makes sure it is a real directory that
// belongs to the user with mode 0700.
bool EnsureOwnWindowFolder(QString* folder, QString* error = nullptr);
// Folders a sender looks into, existing ones only.
QStringList WindowFoldersToSearch();

} // namespace Platform
