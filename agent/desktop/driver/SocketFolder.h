#pragma once

// Where the UI driver may listen. Anyone who can write to the socket's folder could put their
// own socket in its place, or take the driver's and steer a program that holds passwords; so
// the folder must belong to the user running the program and be writable by nobody else.

#include <QString>

namespace Driver {

// True when the folder that will hold socketPath exists, is owned by the effective user and
// is neither group- nor other-writable. Otherwise false with the reason in *error.
bool IsSafeSocketFolder(const QString& socketPath, QString* error);

} // namespace Driver
