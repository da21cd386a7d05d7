#pragma once

// Keeping a process's memory to itself. The programs that hold passwords (the host program with
// the agent, lumiveilctl, the browser host, the browser keeper, the registry tool with the
// hives' key) call HardenProcess first thing in main, before any secret is read:
//   - PR_SET_DUMPABLE 0: other processes of the same user can no longer attach a debugger,
//     read /proc/<pid>/mem or /proc/<pid>/environ; the process's /proc files become root's.
//   - RLIMIT_CORE 0, soft and hard: a crash writes no core file, and neither can any program
//     the process starts (Chromium) raise the limit again.
// The kernel resets the dumpable flag on execve, so a started program decides for itself.
//
// What no longer works against such a process: a debugger attached by the same user (attach
// as root, or run the program under the debugger from the start and call nothing of this);
// reading its environment from /proc. Its command line, name and state stay readable, which
// is what the agent's clean-up of stray hosts reads.

#include <QString>

namespace Hardening {

// False, with *error, when either step was refused.
bool HardenProcess(QString* error = nullptr);

// HardenProcess for a program's main: on failure says so in one sentence on stderr, prefixed
// by the program's name, and returns false; the program should then end with an error.
bool HardenProgram(const char* programName);

} // namespace Hardening
