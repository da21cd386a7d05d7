#pragma once

// The browser keeper: one small process per user that owns the warm Chromium and its
// DevTools pipe, and lends the browser to the browser hosts over a private socket.
//
// Every attempt of a web action creates a new browser host; starting Chromium for each would
// cost about a second. The keeper keeps one browser (and with it the user's one profile:
// cookies made in one attempt hold in the next) and gives each host its own tabs. It runs
// under its own program name, so the agent's clean-up of stray hosts leaves it alone; a host
// that dies loses its tabs, which the keeper closes. Only the user's own processes may
// connect. The keeper ends after a minute without hosts, and with it the browser.
//
// Towards the hosts the keeper speaks the DevTools protocol itself (NUL-terminated JSON): it
// renumbers each host's commands, routes replies and the events of the sessions a host
// attached, and passes on only the commands a host needs, on what is its own
// (KeeperProtocol.h). A host that stops reading is dropped (KeeperRelay.h).

#include <QString>

#include <functional>

namespace BrowserHost {

struct KeeperOptions {
    int idleMs = 60000;
    bool headless = true;
    // Seams for tests of the keeper's end, which the programs leave empty: called when the
    // keeper has decided to end (before hosts can no longer reach it), and when the browser is
    // gone but the profile still held.
    std::function<void()> onIdleEnd;
    std::function<void()> beforeProfileRelease;
};

// <runtime folder>/lumiveil-browser/keeper (the folder made private).
QString KeeperSocketPath(QString* error = nullptr);
// The one browser profile of the user: <data folder>/BrowserProfile, mode 0700.
QString BrowserProfileFolder(QString* error = nullptr);
// $LUMIVEIL_BROWSER_KEEPER, else LumiveilBrowserKeeper beside the running program.
QString KeeperProgram();
// Whether the browser runs without windows: unless LUMIVEIL_BROWSER_VISIBLE asks for windows
// and there is a display to show them on. The keeper and the hosts read the same environment.
bool BrowserRunsHeadless();

// The keeper's main: 0 after an idle end, 1 when the browser or the socket could not be set
// up (another keeper held the profile for longer than its end takes, say).
int RunKeeper(const KeeperOptions& options);

// A connected socket to the user's keeper, starting the keeper when none runs; -1 on failure.
int ConnectKeeper(QString* error = nullptr);

} // namespace BrowserHost
