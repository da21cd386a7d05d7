/*
 * Tests the worker-thread class through Start, Stop, StopWait, WaitStop and posted messages, using
 * subclasses that override InitInstance, ExitInstance and OnThreadMessage to record what each run
 * does. A global gtest environment creates one QCoreApplication before the first test and destroys
 * it after the last. NotifyWindow stands in for the creator's window and counts the registered
 * exit message each run is expected to post there. Counters are atomics and recorded messages sit
 * behind a mutex, because the worker writes them while the test thread reads them. Process-wide
 * apartment hooks are swapped in by a scope object and put back when it ends.
 */
#include "common/Thread.h"

#include "platform/messages/Event.h"
#include "platform/messages/Messages.h"
#include "platform/messages/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace Platform;

namespace {

// Workers wait in GetMessage with Qt events running, as in the programs.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // These are static because QCoreApplication keeps references to argc and argv for its
        // whole lifetime; locals would dangle once SetUp returns.
        static int argc = 1;
        static char name[] = "test_common_thread";
        static char* argv[] = { name, nullptr };
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
// gtest takes ownership of the environment, and registering it during static initialisation puts
// it in place before any test runs.
[[maybe_unused]] ::testing::Environment* const g_qt = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

UINT ThreadExitMessage()
{
    return RegisterWindowMessage(QStringLiteral("UM_THREADEXIT"));
}

// The creator's window that CThread notifies; counts "UM_THREADEXIT".
class NotifyWindow : public CWindow {
public:
    NotifyWindow() { Create(); }
    int exits = 0;
    std::vector<MSG> received;

    // Runs the calling thread's loop until "UM_THREADEXIT" has arrived `count` times in all.
    void WaitForExits(int count)
    {
        MSG msg;
        // Each dispatched exit raises exits through WindowProc, which ends the loop; a false from
        // GetMessage ends it as well.
        while (exits < count && GetMessage(&msg))
            DispatchMessage(&msg);
    }
    // Dispatches what is queued already, without waiting.
    void Drain()
    {
        MSG msg;
        // Messages are removed as they are read, so the loop stops once the queue is empty instead
        // of blocking as WaitForExits does.
        while (PeekMessage(&msg, PM_REMOVE))
            DispatchMessage(&msg);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Every message is kept, not only exits, so a test can check that the exit notice was the
        // only one and read its parameters.
        received.push_back(MSG { GetHwnd(), message, wParam, lParam });
        if (message == ThreadExitMessage())
            ++exits;
        return 0;
    }
};

// A worker that records what its loop sees and how its steps ran.
class RecordingThread : public CThread {
public:
    // Stop runs before the members are destroyed, because the worker calls back into this object
    // and touches them while it runs.
    ~RecordingThread() override { Stop(); }

    std::atomic<int> initCount { 0 };
    std::atomic<int> exitCount { 0 };
    CEvent gotUserMessage { false, false };

    std::vector<MSG> seen() const
    {
        // A copy taken under the lock, so the test can read it while the worker may still append.
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    bool InitInstance() override
    {
        ++initCount;
        return CThread::InitInstance();
    }
    void ExitInstance() override { ++exitCount; }
    void OnThreadMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(MSG { hwnd, message, wParam, lParam });
        }
        // Only messages from WM_USER up to but not including WM_APP wake the waiting test; WM_USER
        // + 1, posted below, is in that range.
        if (message >= WM_USER && message < WM_APP)
            gotUserMessage.Set();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<MSG> m_seen;
};

} // namespace

TEST(CThread, AMessagePostedRightAfterStartIsNotLostAndTheObjectRestarts)
{
    RecordingThread thread;
    // Twenty rounds on one object check two things: a message posted as soon as Start returns
    // reaches the loop, and Stop leaves the object able to start again.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(thread.Start(nullptr)) << round;
        ASSERT_TRUE(thread.IsRunning());
        ASSERT_NE(thread.ThreadId(), 0u);
        ASSERT_TRUE(PostThreadMessage(thread.ThreadId(), WM_USER + 1, round, -round)) << round;
        // If the posted message were lost, this wait would hang.
        thread.gotUserMessage.Wait(INFINITE);
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.ThreadId(), 0u);
    }
    EXPECT_EQ(thread.initCount, 20);
    EXPECT_EQ(thread.exitCount, 20);
    const auto seen = thread.seen();
    ASSERT_EQ(seen.size(), 20u);
    for (int round = 0; round < 20; ++round) {
        // Thread messages carry no window, so hwnd is null; round 3, for example, posted wParam 3
        // and lParam -3, which tells the rounds apart.
        EXPECT_EQ(seen[round].hwnd, nullptr);
        EXPECT_EQ(seen[round].message, WM_USER + 1);
        EXPECT_EQ(seen[round].wParam, WPARAM(round));
        EXPECT_EQ(seen[round].lParam, LPARAM(-round));
    }
}

TEST(CThread, StopEndsTheLoopRunsExitInstanceAndNotifiesTheWindow)
{
    NotifyWindow window;
    RecordingThread thread;
    ASSERT_TRUE(thread.Start(window.GetHwnd()));
    EXPECT_EQ(thread.NotifyWindow(), window.GetHwnd());
    EXPECT_FALSE(thread.Start(window.GetHwnd())) << "a running object does not start again";
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Stop();
    EXPECT_EQ(thread.exitCount, 1);
    EXPECT_EQ(thread.NotifyWindow(), nullptr);

    window.Drain(); // Stop waited for the thread, so the message is queued already
    ASSERT_EQ(window.exits, 1);
    // Exactly one message reached the window, the exit notice, and both of its parameters are
    // zero.
    EXPECT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].wParam, 0u);
    EXPECT_EQ(window.received[0].lParam, 0);
}

TEST(CThread, StopOnANeverStartedObjectOnlyClosesWhatExists)
{
    RecordingThread thread;
    thread.Stop();
    thread.StopWait(0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    // With no thread there is nothing to wait on, so the result is WAIT_FAILED, not a timeout.
    EXPECT_EQ(thread.WaitStop(0), WAIT_FAILED);
    EXPECT_EQ(thread.initCount, 0);
}

namespace {

class FailingInitThread : public CThread {
public:
    // setsStarted chooses whether InitInstance calls SetStarted before failing; either way Start
    // is expected to return true.
    explicit FailingInitThread(bool setsStarted)
        : m_setsStarted(setsStarted)
    {
    }
    ~FailingInitThread() override { Stop(); }
    std::atomic<int> exitCount { 0 };
    std::atomic<int> messages { 0 };

    bool InitInstance() override
    {
        if (m_setsStarted)
            SetStarted();
        return false;
    }
    void ExitInstance() override { ++exitCount; }
    void OnThreadMessage(HWND, UINT, WPARAM, LPARAM) override { ++messages; }

private:
    bool m_setsStarted;
};

} // namespace

TEST(CThread, InitInstanceReturningFalseEndsAtOnceAndStillNotifies)
{
    // The second case forgets to set "started"; the worker releases its creator anyway.
    for (const bool setsStarted : { true, false }) {
        NotifyWindow window;
        FailingInitThread thread(setsStarted);
        ASSERT_TRUE(thread.Start(window.GetHwnd()));
        // Only the exit notice tells the test that the worker has ended.
        window.WaitForExits(1);
        EXPECT_TRUE(thread.IsRunning()) << "the handle stays until Stop collects it";
        thread.StopWait(0); // the thread has ended: collected without waiting
        EXPECT_FALSE(thread.IsRunning());
        // ExitInstance is not run after a failed InitInstance, and no message reaches the handler.
        EXPECT_EQ(thread.exitCount, 0);
        EXPECT_EQ(thread.messages, 0);
        window.Drain();
        EXPECT_EQ(window.exits, 1);
    }
}

namespace {

std::atomic<int> g_apartmentInits { 0 };
std::atomic<int> g_apartmentUninits { 0 };

class ApartmentHooksScope {
public:
    explicit ApartmentHooksScope(bool succeed)
    {
        g_apartmentInits = 0;
        g_apartmentUninits = 0;
        CThread::ApartmentHooks hooks;
        // The unary plus turns each captureless lambda into a plain function pointer, so both
        // branches of the conditional have one type.
        hooks.initialize = succeed ? +[] { return ++g_apartmentInits > 0; } : +[] {
            ++g_apartmentInits;
            return false;
        };
        hooks.uninitialize = [] { ++g_apartmentUninits; };
        // The hooks are set through a static call and are shared by every thread; the previous set
        // is kept so the destructor can restore it for later tests.
        m_previous = CThread::SetApartmentHooks(hooks);
    }
    ~ApartmentHooksScope() { CThread::SetApartmentHooks(m_previous); }

private:
    CThread::ApartmentHooks m_previous;
};

} // namespace

TEST(CThread, AThreadWhoseApartmentFailsReleasesItsCreatorAndNotifies)
{
    ApartmentHooksScope hooks(false);
    NotifyWindow window;
    RecordingThread thread;
    ASSERT_TRUE(thread.Start(window.GetHwnd()));
    window.WaitForExits(1);
    thread.Stop();
    // When the apartment fails, initialize runs once and uninitialize never does, and neither
    // InitInstance nor ExitInstance runs.
    EXPECT_EQ(g_apartmentInits, 1);
    EXPECT_EQ(g_apartmentUninits, 0) << "nothing to take down";
    EXPECT_EQ(thread.initCount, 0);
    EXPECT_EQ(thread.exitCount, 0);
}

TEST(CThread, TheApartmentIsSetUpAndTakenDownOncePerRun)
{
    ApartmentHooksScope hooks(true);
    RecordingThread thread;
    ASSERT_TRUE(thread.Start(nullptr));
    thread.Stop();
    // One Start and one Stop give exactly one initialize and one uninitialize, matched by one
    // ExitInstance.
    EXPECT_EQ(g_apartmentInits, 1);
    EXPECT_EQ(g_apartmentUninits, 1);
    EXPECT_EQ(thread.exitCount, 1);
}

namespace {

// Its InitInstance reports what it saw of the stop request, then waits for it.
class WaitingThread : public CThread {
public:
    ~WaitingThread() override { Stop(); }
    // It starts as true, so the later expectation of false passes only if InitInstance really
    // stored a value.
    std::atomic<bool> stopSeenBeforeWait { true };
    std::atomic<DWORD> waitResult { WAIT_FAILED };
    std::atomic<DWORD> zeroWaitResult { WAIT_FAILED };

    bool InitInstance() override
    {
        // The creator is still blocked in Start, so no stop can have been requested yet.
        stopSeenBeforeWait = IsStopRequested();
        // Before any stop request, a zero wait must time out rather than succeed.
        zeroWaitResult = WaitStop(0);
        SetStarted();
        // This infinite wait returns WAIT_OBJECT_0 only once the test's Stop has been requested;
        // returning false afterwards ends the run without a message loop.
        waitResult = WaitStop(INFINITE);
        return false;
    }
};

} // namespace

TEST(CThread, WaitStopReturnsWhenStopIsRequested)
{
    WaitingThread thread;
    ASSERT_TRUE(thread.Start(nullptr));
    thread.Stop(); // would hang if WaitStop missed the request
    EXPECT_FALSE(thread.stopSeenBeforeWait);
    EXPECT_EQ(thread.zeroWaitResult, WAIT_TIMEOUT);
    EXPECT_EQ(thread.waitResult, WAIT_OBJECT_0);
}

namespace {

// A window that lives on the worker, as the browser host's dialog does.
class WorkerWindow : public CWindow {
public:
    std::atomic<DWORD> handledOn { 0 };
    CEvent handled { true, false };

protected:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_USER + 7) {
            handledOn = GetCurrentThreadId();
            handled.Set();
        }
        return 0;
    }
};

class WindowOwningThread : public RecordingThread {
public:
    WorkerWindow window;
    bool InitInstance() override
    {
        // The window is created inside InitInstance, so it belongs to the worker, and the test
        // checks this by comparing thread ids.
        window.Create();
        return RecordingThread::InitInstance();
    }
    void ExitInstance() override
    {
        // It is destroyed on the same thread that created it, before the recording base counts the
        // exit.
        window.DestroyWindow();
        RecordingThread::ExitInstance();
    }
};

} // namespace

TEST(CThread, WindowsOnTheWorkerGetTheirMessagesThroughItsLoop)
{
    WindowOwningThread thread;
    ASSERT_TRUE(thread.Start(nullptr));
    // Posted to the window rather than the thread, so the message travels through the worker's
    // loop to WindowProc.
    ASSERT_TRUE(PostMessage(thread.window.GetHwnd(), WM_USER + 7, 1, 2));
    thread.window.handled.Wait(INFINITE);
    EXPECT_EQ(thread.window.handledOn, thread.ThreadId());
    thread.Stop();
    const auto seen = thread.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen[0].hwnd, nullptr) << "OnThreadMessage sees the window's message before it is dispatched";
    EXPECT_EQ(seen[0].message, WM_USER + 7u);
    EXPECT_FALSE(thread.window.IsWindow());
}

namespace {

// Its message handler ignores stop requests until released.
class StubbornThread : public RecordingThread {
public:
    ~StubbornThread() override { Stop(); } // also waits for an abandoned worker
    // entered tells the test that the handler is now blocking; release lets it return.
    CEvent entered { true, false };
    CEvent release { true, false };
    void OnThreadMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        RecordingThread::OnThreadMessage(hwnd, message, wParam, lParam);
        if (message == WM_USER + 9) {
            entered.Set();
            release.Wait(INFINITE);
        }
    }
};

} // namespace

TEST(CThread, StopWaitAbandonsAWorkerThatOverrunsAndTheObjectStartsAgain)
{
    NotifyWindow window;
    {
        StubbornThread thread;
        ASSERT_TRUE(thread.Start(window.GetHwnd()));
        ASSERT_TRUE(PostThreadMessage(thread.ThreadId(), WM_USER + 9, 0, 0));
        thread.entered.Wait(INFINITE);
        // The handler stays blocked, so 20 ms is not enough and this takes the abandon path.
        thread.StopWait(20); // returns although the worker is stuck
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.ThreadId(), 0u);

        // A fresh run is independent of the abandoned one.
        ASSERT_TRUE(thread.Start(window.GetHwnd()));
        EXPECT_FALSE(thread.IsStopRequested());
        // This second run stops normally and is the only one that runs ExitInstance.
        thread.StopWait(INFINITE);
        EXPECT_EQ(thread.exitCount, 1);
        window.WaitForExits(1);

        thread.release.Set();
        thread.Stop(); // waits for the abandoned worker too
        EXPECT_EQ(thread.exitCount, 1) << "the abandoned worker skips ExitInstance";
    }
    window.Drain();
    EXPECT_EQ(window.exits, 1) << "an abandoned worker ends without notifying, like a terminated one";
}
