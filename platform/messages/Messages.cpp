/*
 * Implements in-process window messaging on top of the window table and per-thread queues.
 * Registered names map to Qt event type numbers in a process-wide table. Posting finds the
 * window's table entry and queues a MSG on its thread's queue. Sending either calls the window
 * procedure directly on the owning thread or queues a SendRecord and waits on the sender's own
 * queue for the reply. SendMessageAsync queues the same record with a callback instead of a
 * waiting thread.
 */
#include "platform/messages/Messages.h"

#include "platform/messages/ThreadQueue.h"
#include "platform/messages/WindowTable.h"

#include <QEvent>
#include <QHash>

#include <atomic>
#include <mutex>

namespace Platform {

using Detail::SendRecord;
using Detail::ThreadQueue;
using Detail::WindowTable;

namespace {

// Keys are case-folded names; the mutex guards every lookup and insert.
struct RegisteredNames {
    std::mutex mutex;
    QHash<QString, UINT> numbers;
};

RegisteredNames& Names()
{
    // Allocated once and never deleted, so it stays valid while the process exits.
    static auto* names = new RegisteredNames;
    return *names;
}

} // namespace

UINT RegisterWindowMessage(const QString& name)
{
    if (name.isEmpty())
        return 0;
    // Case folding makes "MyMsg" and "MYMSG" share one number.
    const QString key = name.toCaseFolded();
    auto& names = Names();
    std::lock_guard lock(names.mutex);
    if (const auto it = names.numbers.constFind(key); it != names.numbers.constEnd())
        return it.value();
    // Qt hands out event types from the top of its range down, so the numbers fall in the
    // registered-message range and never collide with another registered event type.
    const int number = QEvent::registerEventType();
    // An out-of-range or failed (-1) number is not recorded, so a later call for the same name
    // asks Qt for another number.
    if (number < static_cast<int>(kFirstRegisteredMessage) || number > static_cast<int>(kLastRegisteredMessage))
        return 0;
    names.numbers.insert(key, static_cast<UINT>(number));
    return static_cast<UINT>(number);
}

// Looks up without registering; the endpoint uses this so that incoming names cannot grow the
// table.
UINT FindRegisteredWindowMessage(const QString& name)
{
    if (name.isEmpty())
        return 0;
    auto& names = Names();
    std::lock_guard lock(names.mutex);
    return names.numbers.value(name.toCaseFolded(), 0);
}

DWORD GetCurrentThreadId()
{
    static std::atomic<DWORD> next { 1 };
    // Each thread takes its number from a process-wide counter on its first call; the loop skips 0
    // after wraparound, so 0 stays free to mean "no thread".
    thread_local const DWORD id = [] {
        DWORD value = next.fetch_add(1);
        while (value == 0)
            value = next.fetch_add(1);
        return value;
    }();
    return id;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    const auto entry = WindowTable::Find(hwnd);
    if (!entry)
        return false;
    // Goes to the queue of the thread that created the window, whichever thread posts.
    return entry->queue->Post(MSG { hwnd, message, wParam, lParam });
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto queue = ThreadQueue::Find(threadId);
    return queue && queue->Post(MSG { nullptr, message, wParam, lParam });
}

void PostQuitMessage(int exitCode)
{
    // The exit code travels in wParam.
    if (const auto queue = ThreadQueue::Current(true))
        queue->Post(MSG { nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0 });
}

namespace {

// A null deadline waits without limit; *result is written only when the window answered.
bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
    const ThreadQueue::Clock::time_point* deadline, LRESULT* result)
{
    const auto entry = WindowTable::Find(hwnd);
    if (!entry)
        return false;
    // On the window's own thread the procedure is called directly, because waiting for its own
    // queue would block the only thread that could answer.
    if (entry->queue->Id() == GetCurrentThreadId()) {
        const auto answer = WindowTable::CallOnCurrentThread(hwnd, message, wParam, lParam);
        if (answer && result)
            *result = *answer;
        return answer.has_value();
    }
    // The hung check applies only to other threads; a direct call cannot be skipped.
    if ((flags & SMTO_ABORTIFHUNG) && entry->queue->IsHung())
        return false;

    // The sender's queue is recorded as the waiter so that WaitForReply can keep serving messages
    // sent to this thread's windows while it waits.
    const auto own = ThreadQueue::Current(true);
    auto record = std::make_shared<SendRecord>();
    record->waiter = own;
    if (!entry->queue->PostSent(hwnd, message, wParam, lParam, record))
        return false;
    if (!own->WaitForReply(*record, deadline))
        return false; // the receiver still runs it later; its answer is dropped
    if (record->delivered && result)
        *result = record->result;
    return record->delivered;
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The result stays 0 when the send fails, because Send writes it only on delivery.
    Send(hwnd, message, wParam, lParam, SMTO_NORMAL, nullptr, &result);
    return result;
}

bool SendMessageTimeout(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result)
{
    // The deadline is fixed once, as an absolute steady-clock time, before any waiting starts.
    if (timeoutMs == INFINITE)
        return Send(hwnd, message, wParam, lParam, flags, nullptr, result);
    const auto deadline = ThreadQueue::Clock::now() + std::chrono::milliseconds(timeoutMs);
    return Send(hwnd, message, wParam, lParam, flags, &deadline, result);
}

bool GetMessage(MSG* msg)
{
    return ThreadQueue::Current(true)->Get(msg);
}

bool PeekMessage(MSG* msg, UINT removeFlags)
{
    return ThreadQueue::Current(true)->Peek(msg, removeFlags);
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Thread messages (null hwnd) have no procedure to call and give 0.
    if (!msg || !msg->hwnd)
        return 0;
    return WindowTable::CallOnCurrentThread(msg->hwnd, msg->message, msg->wParam, msg->lParam).value_or(0);
}

bool IsWindow(HWND hwnd)
{
    return WindowTable::Find(hwnd).has_value();
}

DWORD GetWindowThreadId(HWND hwnd)
{
    const auto entry = WindowTable::Find(hwnd);
    return entry ? entry->queue->Id() : 0;
}

bool IsHungAppWindow(HWND hwnd)
{
    const auto entry = WindowTable::Find(hwnd);
    return entry && entry->queue->IsHung();
}

} // namespace Platform

namespace Platform::Detail {

// Queues a sent message without a waiting thread; done receives whether it was delivered and the
// result. Returns false when the handle names no window or PostSent fails.
bool SendMessageAsync(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(bool delivered, LRESULT result)> done)
{
    const auto entry = WindowTable::Find(hwnd);
    if (!entry)
        return false;
    auto record = std::make_shared<SendRecord>();
    record->callback = std::move(done);
    return entry->queue->PostSent(hwnd, message, wParam, lParam, std::move(record));
}

} // namespace Platform::Detail
