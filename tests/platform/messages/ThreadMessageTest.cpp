/*
 * Checks message passing inside one process: posted messages wait in the queue of the window's
 * thread until a loop takes them, while sent messages run the window procedure directly on the
 * same thread or on the owning thread otherwise. The tests also cover destroyed handles, thread
 * queues that only exist once the thread has peeked, WM_QUIT ending GetMessage, a Qt event loop
 * taking the place of GetMessage, and time limits on sends. RecordingWindow and WindowThread from
 * TestWindows.h record which thread saw which message.
 */
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Platform;
using namespace MessagesTest;

namespace {

// Takes every message waiting in the calling thread's queue and dispatches it.
int PumpWaiting()
{
    // PeekMessage with PM_REMOVE does not block, so this returns as soon as the queue is empty;
    // the count includes messages whose window is gone.
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, PM_REMOVE)) {
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

} // namespace

TEST(ThreadMessages, PostedMessagesReachTheWindowInOrderThroughTheLoop)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(PostMessage(window.GetHwnd(), WM_USER + 1, 11, -1));
    ASSERT_TRUE(PostMessage(window.GetHwnd(), WM_USER + 2, 22, -2));
    EXPECT_TRUE(window.received().empty()) << "a post must not call the window procedure";

    MSG msg;
    // The first post comes out first; the one left over is taken by PumpWaiting, hence the count
    // of 1.
    ASSERT_TRUE(GetMessage(&msg));
    EXPECT_EQ(msg.hwnd, window.GetHwnd());
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, -1);
    DispatchMessage(&msg);
    EXPECT_EQ(PumpWaiting(), 1);

    const DWORD self = GetCurrentThreadId();
    EXPECT_EQ(
        window.received(), (std::vector<Received> { { WM_USER + 1, 11, -1, self }, { WM_USER + 2, 22, -2, self } }));
}

TEST(ThreadMessages, SendOnTheSameThreadIsADirectCall)
{
    RecordingWindow window;
    window.handler
        = [](UINT message, WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(message + wParam + lParam); };
    ASSERT_TRUE(window.Create());
    // Runs at once on this thread: WM_USER + 5 + 7; nothing is queued, so PumpWaiting finds no
    // message.
    EXPECT_EQ(SendMessage(window.GetHwnd(), WM_USER, 5, 7), static_cast<LRESULT>(WM_USER + 12));
    EXPECT_EQ(window.received().size(), 1u);
    EXPECT_EQ(PumpWaiting(), 0);
}

TEST(ThreadMessages, WindowOnAWorkerThreadGetsPostedAndSentMessagesOnItsThread)
{
    WindowThread worker([](UINT message, WPARAM wParam, LPARAM) {
        return message == WM_USER + 3 ? static_cast<LRESULT>(wParam * 2) : 0;
    });
    ASSERT_TRUE(IsWindow(worker.hwnd()));
    EXPECT_EQ(GetWindowThreadId(worker.hwnd()), worker.threadId());
    EXPECT_NE(worker.threadId(), GetCurrentThreadId());

    ASSERT_TRUE(PostMessage(worker.hwnd(), WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessage(worker.hwnd(), WM_USER + 2, 2, 0));
    // The handler doubles wParam: 21 gives 42, and 4 gives 8 below.
    EXPECT_EQ(SendMessage(worker.hwnd(), WM_USER + 3, 21, 0), 42);
    LRESULT result = 0;
    EXPECT_TRUE(SendMessageTimeout(worker.hwnd(), WM_USER + 3, 4, 0, SMTO_ABORTIFHUNG, 60000, &result));
    EXPECT_EQ(result, 8);
    worker.Quit();

    // Sent messages may overtake posted ones (a loop serves sends first); each kind keeps its
    // own order, and everything ran on the worker.
    const DWORD id = worker.threadId();
    std::vector<Received> posted;
    std::vector<Received> sent;
    for (const Received& r : worker.window().received()) {
        EXPECT_EQ(r.threadId, id);
        // The window is destroyed when the loop ends, so its WM_DESTROY is also recorded and must
        // be left out of both lists.
        if (r.message == WM_USER + 3)
            sent.push_back(r);
        else if (r.message != WM_DESTROY)
            posted.push_back(r);
    }
    EXPECT_EQ(posted, (std::vector<Received> { { WM_USER + 1, 1, 0, id }, { WM_USER + 2, 2, 0, id } }));
    EXPECT_EQ(sent, (std::vector<Received> { { WM_USER + 3, 21, 0, id }, { WM_USER + 3, 4, 0, id } }));
}

TEST(ThreadMessages, ThreadsSendingToEachOtherDoNotDeadlock)
{
    // The main thread's window answers 100; the worker's window asks the main window while
    // the main thread waits for the worker's answer.
    RecordingWindow mainWindow;
    mainWindow.handler = [](UINT, WPARAM, LPARAM) { return LRESULT(100); };
    ASSERT_TRUE(mainWindow.Create());
    const HWND mainHwnd = mainWindow.GetHwnd();
    WindowThread worker([mainHwnd](UINT message, WPARAM, LPARAM) {
        // The worker's handler sends to the main window while the main thread is still blocked in
        // its own SendMessage to the worker. It can only be answered if a blocked sender serves
        // sends made to its own thread, giving 100 + 1 = 101.
        return message == WM_USER ? SendMessage(mainHwnd, WM_USER, 0, 0) + 1 : 0;
    });

    EXPECT_EQ(SendMessage(worker.hwnd(), WM_USER, 0, 0), 101);
    ASSERT_EQ(mainWindow.received().size(), 1u);
    EXPECT_EQ(mainWindow.received()[0].threadId, GetCurrentThreadId());
}

TEST(ThreadMessages, MessagesToADestroyedWindowAreDropped)
{
    auto window = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(window->Create());
    const HWND hwnd = window->GetHwnd();
    ASSERT_TRUE(PostMessage(hwnd, WM_USER, 1, 1));
    // Destroys the window while a message for it still waits in this thread's queue.
    window.reset(); // a message for it is still queued

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 2, 2));
    // Every call on the stale handle fails or gives 0 without reaching a procedure.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 3, 3), 0);
    LRESULT result = 0;
    EXPECT_FALSE(SendMessageTimeout(hwnd, WM_USER, 4, 4, SMTO_NORMAL, 1000, &result));
    EXPECT_FALSE(DestroyWindow(hwnd));
    // The queued message is retrieved but reaches nobody.
    EXPECT_EQ(PumpWaiting(), 1);

    // A new window never inherits the old handle.
    RecordingWindow next;
    ASSERT_TRUE(next.Create());
    EXPECT_NE(next.GetHwnd(), hwnd);
}

TEST(ThreadMessages, DestroyWindowSendsWmDestroyAndOnlyOnItsThread)
{
    WindowThread worker;
    // Only the thread that created a window may destroy it.
    EXPECT_FALSE(DestroyWindow(worker.hwnd())) << "another thread may not destroy the window";
    EXPECT_TRUE(IsWindow(worker.hwnd()));

    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    const HWND hwnd = window.GetHwnd();
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    // Destroying clears the object's handle, and WM_DESTROY is the only message the procedure saw.
    EXPECT_EQ(window.GetHwnd(), nullptr);
    ASSERT_EQ(window.received().size(), 1u);
    EXPECT_EQ(window.received()[0].message, WM_DESTROY);
    EXPECT_TRUE(window.Create()) << "a destroyed window can be created again";
    EXPECT_NE(window.GetHwnd(), hwnd);
}

TEST(ThreadMessages, ThreadMessagesNeedAQueueAndWmQuitEndsTheLoop)
{
    CEvent started;
    CEvent queued;
    CEvent go;
    std::vector<MSG> seen;
    DWORD id = 0;
    std::thread thread([&] {
        id = GetCurrentThreadId();
        started.Set();
        // Holds the thread back until the main thread has tried a post, which must fail because
        // the thread has no queue yet.
        go.Wait(INFINITE); // no queue yet while the main thread tries to post
        MSG msg;
        // Peeking creates the thread's queue; only after queued is set do posts to this thread
        // succeed.
        PeekMessage(&msg, PM_NOREMOVE);
        queued.Set();
        while (GetMessage(&msg))
            seen.push_back(msg);
        // GetMessage returns false for WM_QUIT but still fills msg, so that last message is
        // recorded here with its wParam of 9.
        seen.push_back(msg);
    });
    started.Wait(INFINITE);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 1, 1));
    go.Set();
    queued.Wait(INFINITE);
    EXPECT_TRUE(PostThreadMessage(id, WM_USER, 2, 3));
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 9, 0));
    thread.join();
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 4, 4)) << "the queue ends with its thread";

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, nullptr);
    EXPECT_EQ(seen[0].message, WM_USER);
    EXPECT_EQ(seen[0].wParam, 2u);
    EXPECT_EQ(seen[0].lParam, 3);
    EXPECT_EQ(seen[1].message, WM_QUIT);
    EXPECT_EQ(seen[1].wParam, 9u);
}

TEST(ThreadMessages, AQtEventLoopDispatchesWindowMessages)
{
    // A thread that runs a Qt event loop (as the user-interface thread does) instead of
    // GetMessage still has its windows' posted and sent messages dispatched.
    std::atomic<HWND> hwnd { nullptr };
    CEvent ready;
    // The window lives on the thread's stack, so it is destroyed when the lambda returns after the
    // loop, which is why IsWindow is false once the thread has finished.
    QThread* thread = QThread::create([&] {
        RecordingWindow window;
        QEventLoop loop;
        // WM_CLOSE ends the loop; every message is answered with wParam + 1, so 41 gives 42.
        window.handler = [&loop](UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_CLOSE)
                loop.quit();
            return static_cast<LRESULT>(wParam + 1);
        };
        window.Create();
        // hwnd is atomic because the main thread reads it once ready is set.
        hwnd = window.GetHwnd();
        ready.Set();
        loop.exec();
    });
    thread->start();
    ready.Wait(INFINITE);
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 41, 0), 42);
    EXPECT_TRUE(PostMessage(hwnd, WM_CLOSE, 0, 0));
    thread->wait();
    delete thread;
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(ThreadMessages, SendTimesOutAgainstAThreadThatDoesNotPump)
{
    CEvent created;
    CEvent release;
    std::atomic<HWND> hwnd { nullptr };
    std::thread thread([&] {
        RecordingWindow window;
        window.Create();
        hwnd = window.GetHwnd();
        created.Set();
        release.Wait(INFINITE); // busy: never looks at its queue
        PumpWaiting(); // the late send is still run, its answer dropped
    });
    created.Wait(INFINITE);
    LRESULT result = 7;
    // The thread is blocked and never serves its queue, so the 50 ms limit runs out; the call
    // fails and leaves result at its old value 7.
    EXPECT_FALSE(SendMessageTimeout(hwnd, WM_USER, 0, 0, SMTO_NORMAL, 50, &result));
    EXPECT_EQ(result, 7);
    release.Set();
    thread.join();
}
