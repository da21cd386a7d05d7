#pragma once

// lumiveilctl: the agent from a shell, for people and scripts. The commands run in this
// process over the agent's own objects; review, update and scan go through the run controller
// as queued jobs. `lumiveilctl --help` lists the commands, the networks with their policy
// levels and settings actions, and the exit codes below.

#include <QStringList>
#include <QTextStream>

namespace Ctl {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1; // a review, update or scan ended with a failure
inline constexpr int kExitError = 2; // bad arguments, an unknown account, or a command that could not be done
inline constexpr int kExitLocked = 3; // the administrator lock is set, or its record cannot be read

// Runs one command line (without the program name). Needs a QCoreApplication for runs.
// inFd is the file descriptor that in reads, or -1 when in reads no file: a password typed
// on a terminal is read with the terminal's echo off.
int RunCtl(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err, int inFd = -1);

} // namespace Ctl
