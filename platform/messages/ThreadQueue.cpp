#include "platform/messages/ThreadQueue.h"

#include "platform/messages/Messages.h"
#include "platform/messages/WindowTable.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <unordered_map>

namespace Platform::Detail {

namespace {

// A thread that leaves a message unanswered this long counts as hung (the Win32 figure).
constexpr auto kHungAfter = std::chrono::seconds(5);

QEvent::Type WakeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Lives on the queue's thread; a posted wake event makes that thread's Qt loop look at the
// queue.
class QueueWaker final : public QObject {
public:
    explicit QueueWaker(ThreadQueue* queue)
        : m_queue(queue)
    {
    }
    bool event(QEvent* e) override
    {
        if (e->type() == WakeEventType()) {
            m_queue->OnWake();
            return true;
        }
        return QObject::event(e);
    }

private:
    ThreadQueue* m_queue;
};

struct QueueDirectory {
    std::mutex mutex;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueDirectory& Directory()
{
    // Never destroyed: threads may end (and unregister) after static destruction began.
    static auto* directory = new QueueDirectory;
    return *directory;
}

} // namespace

// Ends the queue with its thread, so that posts to a finished thread fail and its pending
// senders are released.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            queue->Close();
    }
};

namespace {
thread_local QueueHolder t_holder;
}

void CompleteSend(const std::shared_ptr<SendRecord>& record, bool delivered, LRESULT result)
{
    record->delivered = delivered;
    record->result = result;
    record->done.store(true, std::memory_order_release);
    if (record->waiter)
        record->waiter->WakeWaiters();
    if (record->callback)
        record->callback(delivered, result);
}

class ThreadQueue::PumpScope {
public:
    explicit PumpScope(ThreadQueue& queue)
        : m_queue(queue)
        , m_saved(queue.m_pump)
    {
        m_queue.m_pump.active = true;
        m_queue.m_pump.level = QThread::currentThread()->loopLevel();
    }
    ~PumpScope() { m_queue.m_pump = m_saved; }

private:
    ThreadQueue& m_queue;
    PumpState m_saved;
};

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_id(threadId)
{
}

ThreadQueue::~ThreadQueue() = default;

std::shared_ptr<ThreadQueue> ThreadQueue::Current(bool create)
{
    if (t_holder.queue || !create)
        return t_holder.queue;

    auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    // A thread that Qt did not start has no event dispatcher until an event loop is made;
    // make one now so that GetMessage can run the thread's Qt events while it waits.
    if (QCoreApplication::instance() && !QAbstractEventDispatcher::instance(QThread::currentThread()))
        QEventLoop ensureDispatcher;
    queue->m_waker = new QueueWaker(queue.get());
    {
        auto& directory = Directory();
        std::lock_guard lock(directory.mutex);
        directory.queues[queue->m_id] = queue;
    }
    t_holder.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Find(DWORD threadId)
{
    auto& directory = Directory();
    std::lock_guard lock(directory.mutex);
    const auto it = directory.queues.find(threadId);
    return it == directory.queues.end() ? nullptr : it->second.lock();
}

void ThreadQueue::Close()
{
    {
        auto& directory = Directory();
        std::lock_guard lock(directory.mutex);
        directory.queues.erase(m_id);
    }
    QObject* waker = nullptr;
    std::deque<Sent> orphans;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        waker = m_waker;
        m_waker = nullptr;
        orphans.swap(m_sent);
        m_posted.clear();
    }
    // No post can reach the waker any more (they check m_closed under the mutex).
    delete waker;
    for (const Sent& sent : orphans)
        CompleteSend(sent.record, false, 0);
}

void ThreadQueue::WakeLocked()
{
    m_changed.notify_all();
    if (m_waker)
        QCoreApplication::postEvent(m_waker, new QEvent(WakeEventType()));
}

void ThreadQueue::WakeWaiters()
{
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

bool ThreadQueue::Post(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_posted.push_back({ msg, Clock::now() });
    WakeLocked();
    return true;
}

bool ThreadQueue::PostSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<SendRecord> record)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_sent.push_back({ hwnd, message, wParam, lParam, std::move(record), Clock::now() });
    WakeLocked();
    return true;
}

bool ThreadQueue::IsHung() const
{
    const auto limit = Clock::now() - kHungAfter;
    std::lock_guard lock(m_mutex);
    if (!m_sent.empty() && m_sent.front().queued < limit)
        return true;
    for (const Posted& posted : m_posted) {
        if (posted.msg.hwnd && posted.queued < limit)
            return true;
    }
    return false;
}

void ThreadQueue::ServeSent()
{
    for (;;) {
        Sent sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty())
                return;
            sent = std::move(m_sent.front());
            m_sent.pop_front();
        }
        const auto result = WindowTable::CallOnCurrentThread(sent.hwnd, sent.message, sent.wParam, sent.lParam);
        CompleteSend(sent.record, result.has_value(), result.value_or(0));
    }
}

bool ThreadQueue::Take(MSG* msg, bool remove)
{
    std::lock_guard lock(m_mutex);
    if (m_posted.empty())
        return false;
    *msg = m_posted.front().msg;
    if (remove)
        m_posted.pop_front();
    return true;
}

void ThreadQueue::DispatchWindowMessages()
{
    // Thread messages stay queued for the thread's own GetMessage loop; only window messages
    // are handed out here.
    for (;;) {
        MSG msg;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_posted.begin();
            while (it != m_posted.end() && !it->msg.hwnd)
                ++it;
            if (it == m_posted.end())
                return;
            msg = it->msg;
            m_posted.erase(it);
        }
        DispatchMessage(&msg);
        ServeSent();
    }
}

void ThreadQueue::OnWake()
{
    if (m_pump.active && m_pump.level == QThread::currentThread()->loopLevel())
        return; // the GetMessage/PeekMessage on this level retrieves them itself
    ServeSent();
    DispatchWindowMessages();
}

bool ThreadQueue::HasQtDispatcher() const
{
    return QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr;
}

void ThreadQueue::WaitForWork()
{
    if (HasQtDispatcher()) {
        // Every post leaves a wake event for this thread, so this returns once work arrives
        // (and runs the thread's timers and sockets meanwhile).
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_posted.empty() || !m_sent.empty(); });
}

bool ThreadQueue::Get(MSG* msg)
{
    PumpScope scope(*this);
    for (;;) {
        ServeSent();
        if (Take(msg, true))
            return msg->message != WM_QUIT;
        WaitForWork();
    }
}

bool ThreadQueue::Peek(MSG* msg, UINT removeFlags)
{
    PumpScope scope(*this);
    if (HasQtDispatcher())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ServeSent();
    return Take(msg, (removeFlags & PM_REMOVE) != 0);
}

bool ThreadQueue::WaitForReply(const SendRecord& record, const Clock::time_point* deadline)
{
    for (;;) {
        ServeSent();
        std::unique_lock lock(m_mutex);
        const auto ready = [&] { return record.done.load(std::memory_order_acquire) || !m_sent.empty(); };
        if (deadline) {
            if (!m_changed.wait_until(lock, *deadline, ready))
                return false;
        } else {
            m_changed.wait(lock, ready);
        }
        if (record.done.load(std::memory_order_acquire))
            return true;
    }
}

} // namespace Platform::Detail
