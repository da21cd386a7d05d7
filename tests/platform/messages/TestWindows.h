#pragma once

// Windows and window threads shared by the message tests.

#include "platform/messages/Event.h"
#include "platform/messages/Messages.h"
#include "platform/messages/Window.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace MessagesTest {

using namespace Platform;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD threadId;
    bool operator==(const Received&) const = default;
};

// Records what its procedure sees; an optional handler computes the answer.
class RecordingWindow : public CWindow {
public:
    std::function<LRESULT(UINT, WPARAM, LPARAM)> handler;

    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back({ message, wParam, lParam, GetCurrentThreadId() });
        }
        return handler ? handler(message, wParam, lParam) : 0;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A thread that owns a RecordingWindow and runs a GetMessage loop until WM_QUIT. The window
// is destroyed on its own thread when the loop ends.
class WindowThread {
public:
    explicit WindowThread(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler = {}, const QString& className = {})
    {
        m_thread = std::thread([this, handler, className] {
            m_window.handler = handler;
            m_window.Create(className);
            m_threadId = GetCurrentThreadId();
            m_ready.Set();
            MSG msg;
            while (GetMessage(&msg))
                DispatchMessage(&msg);
            m_window.DestroyWindow();
        });
        m_ready.Wait(INFINITE);
    }
    ~WindowThread() { Quit(); }

    void Quit()
    {
        if (m_thread.joinable()) {
            PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }

    HWND hwnd() const { return m_window.GetHwnd(); }
    DWORD threadId() const { return m_threadId; }
    // Only after Quit(), or for messages known to be handled already.
    const RecordingWindow& window() const { return m_window; }

private:
    RecordingWindow m_window;
    DWORD m_threadId = 0;
    CEvent m_ready;
    std::thread m_thread;
};

} // namespace MessagesTest
