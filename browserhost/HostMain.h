#pragma once

// The browser host program and the browser keeper program, as library functions so that the
// programs' main files stay one line each.

namespace BrowserHost {

// Command line: "RegServer" / "UnregServer" (switches start with "-" or "/", any case), else
// serve BrowserHost objects until idle. Returns the exit code.
int RunBrowserHostProgram(int argc, char** argv);

// The per-user browser keeper (see Keeper.h).
int RunKeeperProgram(int argc, char** argv);

} // namespace BrowserHost
