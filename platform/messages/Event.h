#pragma once

// A Win32-style event object: signalled or not, manual-reset (stays signalled until Reset) or
// auto-reset (one released waiter clears it). Waits are condition waits, never sleeps.

#include "platform/messages/Types.h"

#include <condition_variable>
#include <mutex>

namespace Platform {

class CEvent {
public:
    explicit CEvent(bool manualReset = true, bool initiallySignalled = false);

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Zero-wait test; an auto-reset event is not consumed by it.
    bool IsSet() const;
    // WAIT_OBJECT_0 when the event was (or became) signalled within the time, else WAIT_TIMEOUT.
    // INFINITE waits without limit.
    DWORD Wait(DWORD milliseconds) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    const bool m_manualReset;
    mutable bool m_signalled;
};

} // namespace Platform
