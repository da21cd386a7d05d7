#pragma once

// Internal: the process's table of live windows. A handle resolves only while its window
// exists, so messages to a destroyed window fall on the floor instead of on freed memory.

#include "platform/messages/Types.h"

#include <QString>

#include <memory>
#include <optional>

namespace Platform {
class CWindow;
}

namespace Platform::Detail {

class ThreadQueue;

struct WindowEntry {
    CWindow* window = nullptr;
    std::shared_ptr<ThreadQueue> queue;
};

class WindowTable {
public:
    static HWND Add(CWindow* window, std::shared_ptr<ThreadQueue> queue);
    static bool Remove(HWND hwnd);
    static std::optional<WindowEntry> Find(HWND hwnd);
    // Runs the window procedure when the window lives on the calling thread; nothing when it
    // does not exist (any more) or belongs to another thread.
    static std::optional<LRESULT> CallOnCurrentThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace Platform::Detail
