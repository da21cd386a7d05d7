#pragma once

// Window messages between threads of one process, with the semantics of the Win32 calls of
// the same names.
//
// Every thread that creates a window, or calls GetMessage/PeekMessage, gets a message queue.
// A message posted to a window goes to the queue of the thread that created the window; that
// thread's message loop retrieves it (GetMessage) and hands it to the window (DispatchMessage).
// A thread that runs a Qt event loop instead (the main thread under QApplication::exec, a
// modal dialog) has its window messages dispatched by that loop, so windows work on any Qt
// thread. Thread messages (no window) are only ever retrieved by GetMessage/PeekMessage.
//
// Sent messages (SendMessage) run the receiving window's procedure on the window's thread
// while the sender waits. A thread that waits for a reply keeps serving messages sent to its
// own windows, so two threads sending to each other do not deadlock. A receiver that never
// pumps (blocked, or waiting for the sender by other means) does block a plain SendMessage
// for ever: use SendMessageTimeout wherever the receiver is not known to be responsive.
//
// The queue machinery needs a QCoreApplication for threads that want Qt events (timers,
// sockets) to run while they wait in GetMessage; without one, GetMessage still works on
// messages alone.

#include "platform/messages/Types.h"

#include <QString>

namespace Platform {

// The same name (compared without regard to case) gives the same number in every thread of
// the process, in the range kFirstRegisteredMessage..kLastRegisteredMessage. 0 on an empty
// name or when the range is exhausted. Numbers differ between processes: whatever crosses a
// process boundary carries the name (see CrossProcess.h).
UINT RegisterWindowMessage(const QString& name);
// The number of a name this process has registered, without registering it; 0 when unknown.
UINT FindRegisteredWindowMessage(const QString& name);

// A small process-unique number for the calling thread (never 0). Not an OS thread id.
DWORD GetCurrentThreadId();

// Asynchronous: false when the handle names no window (any more). A null handle posts a
// thread message to the calling thread, as Win32 does.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// False when the thread has no message queue (it never called GetMessage/PeekMessage nor
// created a window) or has ended.
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Synchronous: the window procedure's result; 0 when the window does not exist or its thread
// ended before answering. On the window's own thread this is a direct call.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessage, waiting at most timeoutMs (INFINITE: no limit). SMTO_ABORTIFHUNG returns
// false at once when the receiving thread is hung (has left a message unanswered for 5 s).
// True when the window answered; its result goes to *result.
bool SendMessageTimeout(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result);

// The calling thread's message loop. GetMessage waits (running the thread's Qt events
// meanwhile) and returns false when it retrieves WM_QUIT. PeekMessage never waits.
bool GetMessage(MSG* msg);
bool PeekMessage(MSG* msg, UINT removeFlags);
// Calls the window procedure of msg->hwnd when that window belongs to the calling thread.
LRESULT DispatchMessage(const MSG* msg);

bool IsWindow(HWND hwnd);
// Destroys the window on its own thread (WM_DESTROY first); false from another thread or for
// a handle that names no window.
bool DestroyWindow(HWND hwnd);
// 0 when the handle names no window.
DWORD GetWindowThreadId(HWND hwnd);
// True when the window's thread has left a sent or posted window message waiting for 5 s.
bool IsHungAppWindow(HWND hwnd);

} // namespace Platform
