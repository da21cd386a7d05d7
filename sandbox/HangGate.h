#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace Sandbox {

// Where requests that a fault keeps from answering wait: until the sandbox stops, a test
// releases them, or the time limit passes (so that a forgotten fault cannot hold a server
// thread for ever).
//
// Holding a request takes a server thread, so no one may hold one at will: the stall endpoint
// holds only requests that carry the admin token, or a ticket that a page of the "stall" fault
// was given (each ticket once). The pages thus never carry the admin token.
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

    // A ticket for one stall request of a page.
    QString issueTicket()
    {
        QByteArray bytes(18, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        const QString ticket
            = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        std::lock_guard lock(m_mutex);
        m_tickets.insert(ticket);
        return ticket;
    }

    // True, once, for a ticket that issueTicket gave.
    bool redeemTicket(const QString& ticket)
    {
        std::lock_guard lock(m_mutex);
        return m_tickets.erase(ticket) == 1;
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
    std::set<QString> m_tickets;
};

} // namespace Sandbox
