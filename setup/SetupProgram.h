#pragma once

// LumiveilSetup: removes the product. With "noui" the removal runs at once without a window
// and without a display (as a package's removal script runs it); otherwise the removal wizard
// asks first. The exit code is the removal's result code (0 success, 1 the product key could
// not be opened), or 0 when the removal did not run.
//
// Two start-up steps of the original Windows program have no counterpart here: it copied itself to the
// temporary folder before deleting its own folder (a running program's file may be deleted on
// Linux), and it started the service again afterwards (the service leaves with the package).

namespace Setup {

int RunSetupProgram(int argc, char** argv);

} // namespace Setup
