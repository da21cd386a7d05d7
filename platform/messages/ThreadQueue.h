#pragma once

// Internal: the per-thread message queue behind Messages.h.

#include "platform/messages/Types.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace Platform::Detail {

class ThreadQueue;

// One SendMessage in flight. The receiving thread completes it exactly once: with the
// window procedure's result, or undelivered when the window or its thread went away.
struct SendRecord {
    std::atomic<bool> done { false };
    bool delivered = false;
    LRESULT result = 0;
    // The sending thread's queue, woken on completion; null for a callback-style send.
    std::shared_ptr<ThreadQueue> waiter;
    // Runs on the receiving thread after the window procedure (or on failure).
    std::function<void(bool delivered, LRESULT result)> callback;
};
void CompleteSend(const std::shared_ptr<SendRecord>& record, bool delivered, LRESULT result);

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
public:
    using Clock = std::chrono::steady_clock;

    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();

    // The calling thread's queue; created on first use when create is true.
    static std::shared_ptr<ThreadQueue> Current(bool create);
    static std::shared_ptr<ThreadQueue> Find(DWORD threadId);

    DWORD Id() const { return m_id; }

    // Any thread. False once the thread has ended.
    bool Post(const MSG& msg);
    bool PostSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<SendRecord> record);
    bool IsHung() const;

    // Owning thread only.
    bool Get(MSG* msg);
    bool Peek(MSG* msg, UINT removeFlags);
    // Waits until the record completes or the deadline passes, serving messages sent to
    // this thread meanwhile. False on time-out.
    bool WaitForReply(const SendRecord& record, const Clock::time_point* deadline);
    // Called by the Qt event that a post leaves for the owning thread's event loop.
    void OnWake();
    void WakeWaiters();

private:
    struct Posted {
        MSG msg;
        Clock::time_point queued;
    };
    struct Sent {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::shared_ptr<SendRecord> record;
        Clock::time_point queued;
    };
    // Which loop level of the owning thread is inside GetMessage/PeekMessage; that loop
    // retrieves messages itself, any other (nested Qt loop) has them dispatched on wake.
    struct PumpState {
        bool active = false;
        int level = 0;
    };
    class PumpScope;

    void Close();
    void WakeLocked();
    void ServeSent();
    bool Take(MSG* msg, bool remove);
    void DispatchWindowMessages();
    void WaitForWork();
    bool HasQtDispatcher() const;

    const DWORD m_id;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Posted> m_posted;
    std::deque<Sent> m_sent;
    QObject* m_waker = nullptr;
    bool m_closed = false;
    PumpState m_pump; // owning thread only

    friend struct QueueHolder;
};

} // namespace Platform::Detail

namespace Platform::Detail {

// SendMessage without waiting: done runs on the window's thread with the answer, or (on any
// thread) with delivered = false when the window or its thread is gone. False when nothing
// was queued (done is then not called).
bool SendMessageAsync(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(bool delivered, LRESULT result)> done);

} // namespace Platform::Detail
