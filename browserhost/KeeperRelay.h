#pragma once

// The keeper's loop: relays between the browser's DevTools pipe and the hosts' connections,
// renumbering each host's commands and routing replies and the events of the sessions a host
// attached. It never waits on a host: host sockets are non-blocking, what a host has not yet
// taken waits in a bounded queue, and a host that lets that queue fill (one that stopped
// reading) is dropped, with its tabs.

#include "browserhost/Keeper.h"

#include <QString>

#include <memory>

namespace BrowserHost {

class CKeeperRelay {
public:
    // The most the keeper holds for a host that does not read: far above any one reply a host
    // waits for (a large page's markup), far below what would strain the machine.
    static constexpr qsizetype kMaxQueuedForHost = 32 * 1024 * 1024;

    // Adopts listenFd (bound at socketPath) and the browser's command descriptor; the reply
    // descriptor stays the caller's.
    CKeeperRelay(const KeeperOptions& options, int browserCommandFd, int browserReplyFd, int listenFd,
        const QString& socketPath);
    ~CKeeperRelay();
    CKeeperRelay(const CKeeperRelay&) = delete;
    CKeeperRelay& operator=(const CKeeperRelay&) = delete;

    // Serves until the idle time passed without hosts, or the browser is gone. On the way out
    // the socket file goes first, so no new host can reach this keeper, then the hosts still
    // waiting to be accepted are turned away (their connection closes unanswered, and they
    // start the next keeper), then the browser is asked to close.
    void Run();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace BrowserHost
