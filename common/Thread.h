#pragma once

// CThread: the worker thread of the agent, the service and the browser host. A thread with
// its own message queue, a "started" handshake, a stop request the thread's code can test,
// and the registered message "UM_THREADEXIT" posted to a window of its creator when it ends.
//
// A class replaces InitInstance, ExitInstance or OnThreadMessage to do its work:
//   - InitInstance runs first on the new thread. The default creates the message queue and
//     sets "started"; a replacement must call SetStarted() itself (and must have created the
//     queue by then if others post to the thread; PeekMessage(PM_NOREMOVE) does that).
//     Returning false ends the thread at once, without message loop and ExitInstance.
//   - The message loop then runs until WM_QUIT or a stop request, handing every retrieved
//     message to OnThreadMessage before it is dispatched to its window.
//   - ExitInstance runs after the loop.
//
// Start, Stop and StopWait belong to the creating thread.
//
// Ending a thread that does not stop: Linux offers no safe forcible end of a thread (a
// cancelled thread can die holding locks of the allocator or of Qt). So StopWait does not
// kill a worker that overruns its time limit: it abandons it. The worker keeps its stop
// request, its "started" event and its notify window in a block of its own, so the object
// can be started again at once; when the abandoned worker reaches its next stop check it
// ends like a terminated thread would (no ExitInstance, no "UM_THREADEXIT"). Because the
// worker may still be running code of the object, Stop() (and so the destructor) waits for
// abandoned workers to end before the object's members go. Worker code should test
// IsStopRequested() or use WaitStop() in every long wait so that it ends within StopWait's
// limit.
//
// Derived classes whose InitInstance/ExitInstance/OnThreadMessage use their own members
// must call Stop() in their own destructor: CThread's destructor runs after theirs.

#include "platform/messages/Event.h"
#include "platform/messages/Types.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CThread {
public:
    // How a worker sets up the thread's COM apartment (single-threaded) and takes it down.
    // The COM layer installs its own; with none installed, the step always succeeds.
    struct ApartmentHooks {
        bool (*initialize)() = nullptr;
        void (*uninitialize)() = nullptr;
    };
    // Process-wide; returns the hooks installed before. Threads started later use the new ones.
    static ApartmentHooks SetApartmentHooks(ApartmentHooks hooks);

    CThread();
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual bool InitInstance();
    virtual void ExitInstance();
    // False when a thread exists already, or when it cannot be created. Otherwise returns
    // once the new thread has set "started" (without time limit).
    virtual bool Start(Platform::HWND notifyWindow);
    // Asks the thread to end (WM_QUIT and the stop event) and waits for it without limit,
    // and for any worker an earlier StopWait abandoned.
    virtual void Stop();
    // As Stop, waiting at most the given time for the thread to end (see above for a thread
    // that does not).
    virtual void StopWait(Platform::DWORD milliseconds);
    // Every message the thread's loop retrieves, before it is dispatched. Default: nothing.
    virtual void OnThreadMessage(
        Platform::HWND hwnd, Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam);

    // A thread exists (it may have ended and not been waited for yet).
    bool IsRunning() const;
    bool IsStopRequested() const;
    // WAIT_OBJECT_0 as soon as stop is requested, WAIT_TIMEOUT when the time passed first,
    // WAIT_FAILED when there is no stop event (no thread was started).
    Platform::DWORD WaitStop(Platform::DWORD milliseconds) const;
    // Whether the calling thread is a worker whose stop was requested; false on any other
    // thread. For code that waits deep below a worker's own code (a dialog shown for it).
    static bool StopRequestedOnCallingThread();

    // The worker's id for PostThreadMessage; 0 while there is none.
    Platform::DWORD ThreadId() const { return m_threadId; }
    Platform::HWND NotifyWindow() const { return m_hWndNotify; }

protected:
    // Releases the creator waiting in Start.
    void SetStarted();
    // Sets the stop request without waiting, for classes that must abort work in progress
    // before they wait for the thread in Stop().
    void RequestStop();
    // The stop event of the current run (the worker's own on the worker), for code that waits
    // on it elsewhere (the local database, the server choice); null while no thread was started.
    std::shared_ptr<Platform::CEvent> StopEvent() const;

private:
    struct Run;
    // The run of the worker on the calling thread, if it is one.
    static thread_local Run* t_run;
    static void ThreadBody(CThread* self, std::shared_ptr<Run> run);
    // The block of the calling worker, when the caller is this object's worker.
    Run* CurrentRun() const;
    void ForgetThread();
    void WaitForAbandoned();

    // Order as in the product's other builds of this class.
    Platform::HWND m_hWndNotify = nullptr;
    std::shared_ptr<Platform::CEvent> m_stopEvent;
    Platform::DWORD m_threadId = 0;
    std::thread m_thread;
    std::shared_ptr<Platform::CEvent> m_startedEvent;

    std::shared_ptr<Run> m_run;
    std::vector<std::shared_ptr<Run>> m_abandoned;
};
