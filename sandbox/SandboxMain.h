#pragma once

namespace Sandbox {

// The LumiveilSandbox program: reads the command line, loads the state, serves until SIGINT
// or SIGTERM. Returns the process exit code.
int runMain(int argc, char** argv);

} // namespace Sandbox
