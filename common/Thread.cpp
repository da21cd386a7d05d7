#include "common/Thread.h"

#include "platform/messages/Messages.h"

#include <QtGlobal>

#include <atomic>
#include <system_error>

using namespace Platform;

namespace {

constexpr char kThreadExitMessage[] = "UM_THREADEXIT";

std::mutex g_hooksMutex;
CThread::ApartmentHooks g_hooks;

CThread::ApartmentHooks CurrentHooks()
{
    std::lock_guard lock(g_hooksMutex);
    return g_hooks;
}

} // namespace

// What one run of a worker needs, shared between the object and the worker so that a worker
// abandoned by StopWait never reads state the object has moved on from.
struct CThread::Run {
    const CThread* owner = nullptr;
    std::shared_ptr<CEvent> started;
    std::shared_ptr<CEvent> stop;
    HWND notify = nullptr;
    DWORD threadId = 0; // written by the worker before "started"
    CEvent finished { true, false };
    std::atomic<bool> abandoned { false };
};

thread_local CThread::Run* CThread::t_run = nullptr;

CThread::ApartmentHooks CThread::SetApartmentHooks(ApartmentHooks hooks)
{
    std::lock_guard lock(g_hooksMutex);
    const ApartmentHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

CThread::CThread() = default;

CThread::~CThread()
{
    // Virtual dispatch no longer reaches a derived Stop() here; see the header.
    CThread::Stop();
}

CThread::Run* CThread::CurrentRun() const
{
    return t_run && t_run->owner == this ? t_run : nullptr;
}

bool CThread::InitInstance()
{
    MSG msg;
    PeekMessage(&msg, PM_NOREMOVE); // creates this thread's message queue
    SetStarted();
    return true;
}

void CThread::ExitInstance() { }

void CThread::OnThreadMessage(HWND, UINT, WPARAM, LPARAM) { }

void CThread::SetStarted()
{
    if (Run* run = CurrentRun())
        run->started->Set();
    else if (m_startedEvent)
        m_startedEvent->Set();
}

void CThread::RequestStop()
{
    if (Run* run = CurrentRun())
        run->stop->Set();
    else if (m_stopEvent)
        m_stopEvent->Set();
}

std::shared_ptr<CEvent> CThread::StopEvent() const
{
    if (const Run* run = CurrentRun())
        return run->stop;
    return m_stopEvent;
}

bool CThread::IsRunning() const
{
    return m_thread.joinable();
}

bool CThread::IsStopRequested() const
{
    if (const Run* run = CurrentRun())
        return run->stop->IsSet();
    return m_stopEvent && m_stopEvent->IsSet();
}

bool CThread::StopRequestedOnCallingThread()
{
    return t_run && t_run->stop && t_run->stop->IsSet();
}

DWORD CThread::WaitStop(DWORD milliseconds) const
{
    if (const Run* run = CurrentRun())
        return run->stop->Wait(milliseconds);
    return m_stopEvent ? m_stopEvent->Wait(milliseconds) : WAIT_FAILED;
}

void CThread::ThreadBody(CThread* self, std::shared_ptr<Run> run)
{
    t_run = run.get();
    run->threadId = GetCurrentThreadId();

    const ApartmentHooks hooks = CurrentHooks();
    if (!hooks.initialize || hooks.initialize()) {
        if (self->InitInstance()) {
            MSG msg;
            while (!run->stop->IsSet() && GetMessage(&msg)) {
                if (run->abandoned)
                    break;
                self->OnThreadMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                DispatchMessage(&msg);
            }
            if (!run->abandoned)
                self->ExitInstance();
        }
        if (hooks.uninitialize)
            hooks.uninitialize();
    }
    // Covers the failed apartment, and a replacement InitInstance that returned without
    // setting "started": the creator must not wait for ever.
    run->started->Set();

    // An abandoned worker ends as a terminated one would: without telling anyone.
    if (!run->abandoned && run->notify)
        PostMessage(run->notify, RegisterWindowMessage(QString::fromLatin1(kThreadExitMessage)), 0, 0);
    t_run = nullptr;
    run->finished.Set();
}

bool CThread::Start(HWND notifyWindow)
{
    if (m_thread.joinable())
        return false;

    m_startedEvent = std::make_shared<CEvent>(true, false);
    m_stopEvent = std::make_shared<CEvent>(true, false);
    m_hWndNotify = notifyWindow;

    auto run = std::make_shared<Run>();
    run->owner = this;
    run->started = m_startedEvent;
    run->stop = m_stopEvent;
    run->notify = notifyWindow;
    try {
        m_thread = std::thread(&CThread::ThreadBody, this, run);
    } catch (const std::system_error& e) {
        qWarning("CThread: cannot create a thread: %s", e.what());
        Stop();
        return false;
    }
    m_run = std::move(run);
    m_startedEvent->Wait(INFINITE);
    m_threadId = m_run->threadId;
    return true;
}

void CThread::ForgetThread()
{
    m_hWndNotify = nullptr;
    m_threadId = 0;
    m_run.reset();
}

void CThread::Stop()
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // A thread cannot wait for itself to end; the creator's Stop does that.
            qWarning("CThread::Stop called on the worker thread itself; ignored");
            return;
        }
        m_startedEvent->Wait(INFINITE);
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_threadId = 0;
        m_stopEvent->Set();
        m_thread.join();
        ForgetThread();
    }
    WaitForAbandoned();
    m_startedEvent.reset();
    m_stopEvent.reset();
}

void CThread::WaitForAbandoned()
{
    // Stop has no time limit, so it also waits for workers an earlier StopWait gave up on:
    // a derived class's destructor calls Stop() before its members go.
    for (const auto& run : m_abandoned)
        run->finished.Wait(INFINITE);
    m_abandoned.clear();
}

void CThread::StopWait(DWORD milliseconds)
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            qWarning("CThread::StopWait called on the worker thread itself; ignored");
            return;
        }
        if (!m_run->finished.IsSet()) {
            m_startedEvent->Wait(INFINITE);
            PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
            m_stopEvent->Set();
            if (m_run->finished.Wait(milliseconds) != WAIT_OBJECT_0) {
                qWarning("CThread: a worker did not end within %u ms and is abandoned", milliseconds);
                m_run->abandoned = true;
                m_abandoned.push_back(m_run);
                m_thread.detach();
            }
        }
        if (m_thread.joinable())
            m_thread.join(); // it has finished its work; this only collects it
        ForgetThread();
    }
    m_startedEvent.reset();
    m_stopEvent.reset();
}
