/*
 * A Win32-style event built from a flag guarded by a mutex and a condition variable that waiters
 * sleep on.
 */
#include "platform/messages/Event.h"

#include <chrono>

namespace Platform {

CEvent::CEvent(bool manualReset, bool initiallySignalled)
    : m_manualReset(manualReset)
    , m_signalled(initiallySignalled)
{
}

void CEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    // Notifying after the lock is released; an auto-reset event wakes one waiter, since the first
    // to run clears the flag.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

DWORD CEvent::Wait(DWORD milliseconds) const
{
    std::unique_lock lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
        m_changed.wait(lock, signalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return WAIT_TIMEOUT;
    }
    // Cleared under the same lock that saw it set, so one Set releases exactly one Wait on an
    // auto-reset event.
    if (!m_manualReset)
        m_signalled = false;
    return WAIT_OBJECT_0;
}

} // namespace Platform
