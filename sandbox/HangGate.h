#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Sandbox {

// Where requests that a fault keeps from answering wait: until the sandbox stops, a test
// releases them, or the time limit passes (so that a forgotten fault cannot hold a server
// thread for ever).
class HangGate {
public:
    explicit HangGate(std::chrono::milliseconds limit)
        : m_limit(limit)
    {
    }

    // Blocks the calling request thread. Returns true when released or stopped, false when
    // the limit passed.
    bool hold()
    {
        std::unique_lock lock(m_mutex);
        const unsigned long long generation = m_generation;
        ++m_held;
        const bool released
            = m_released.wait_for(lock, m_limit, [&] { return m_stopped || m_generation != generation; });
        --m_held;
        return released;
    }

    // How many requests are held right now (tests wait for their request to arrive).
    int held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_generation;
        }
        m_released.notify_all();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_released.notify_all();
    }

private:
    std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    unsigned long long m_generation = 0;
    int m_held = 0;
    bool m_stopped = false;
};

} // namespace Sandbox
