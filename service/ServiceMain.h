#pragma once

// The service program: its command line, its life as the system service (systemd, with
// readiness and stopping reported through sd_notify) and its two jobs on the main thread, the
// session launcher and the auto-update.
//
//   LumiveilService                  runs until SIGTERM/SIGINT
//   LumiveilService --sessions FILE  the same, with the sessions listed in FILE instead of
//                                    logind's (machines without logind, tests)
//   LumiveilService -RegServer | -Service | -UnregServer   the registration switches
//                                    (case-insensitive, "-" or "/")

namespace Service {

int RunServiceProgram(int argc, char** argv);

} // namespace Service
