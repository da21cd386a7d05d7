#pragma once

// The serving end of a local server program: the classes registered with
// CoRegisterClassObject are served on this user's private socket of the class, on the calling
// thread (the process's main apartment: every object lives and is called there), until no
// object and no lock has been left for the idle grace.

#include "platform/com/Guid.h"

#include <QString>

namespace Platform::Com {

struct LocalServerOptions {
    // Time the server stays up after its last object was released.
    int idleGraceMs = 5000;
    // Time a freshly started server waits for its first object: the client that started it
    // may be slow to connect on a loaded machine, and ending before it comes fails its
    // activation.
    int startGraceMs = 5000;
};

// Serves until idle. Returns the process exit code: 0 after an idle end, 1 when the socket
// could not be set up (another server already serves, or the folder is not private).
int RunLocalServer(REFCLSID clsid, const LocalServerOptions& options, QString* error = nullptr);

// Ends a running RunLocalServer loop from any thread (as though the grace had passed).
void RequestLocalServerExit();

} // namespace Platform::Com
