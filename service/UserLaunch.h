#pragma once

// Starting a program in a person's session as that person: the user's groups, gid and uid,
// their home as working folder, and an environment made only of the session's values and the
// user's own (nothing of the service's). The program is detached: it outlives the service and
// the service never has to wait for it.

#include "service/SessionSource.h"

#include <QString>

namespace Service {

// Starts program in session; *pid (when given) is the started process. False with a sentence
// when the session's user is root or unknown, or the program could not be started (the
// reason the exec failed included).
bool LaunchInSession(
    const QString& program, const GraphicalSession& session, qint64* pid = nullptr, QString* error = nullptr);

} // namespace Service
