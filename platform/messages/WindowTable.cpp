#include "platform/messages/WindowTable.h"

#include "platform/messages/Messages.h"
#include "platform/messages/ThreadQueue.h"
#include "platform/messages/Window.h"

#include <mutex>
#include <unordered_map>

namespace Platform::Detail {

struct WindowAccess {
    static LRESULT Call(CWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return window->WindowProc(message, wParam, lParam);
    }
};

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, WindowEntry> windows;
    // Handles are never reused, so a stale handle cannot reach a newer window.
    std::uintptr_t next = 0x10000;
};

Table& TheTable()
{
    static auto* table = new Table; // outlives every thread that might still post
    return *table;
}

std::uintptr_t Key(HWND hwnd)
{
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

} // namespace

HWND WindowTable::Add(CWindow* window, std::shared_ptr<ThreadQueue> queue)
{
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    const std::uintptr_t key = table.next;
    table.next += 2;
    table.windows.emplace(key, WindowEntry { window, std::move(queue) });
    return reinterpret_cast<HWND>(key);
}

bool WindowTable::Remove(HWND hwnd)
{
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return table.windows.erase(Key(hwnd)) > 0;
}

std::optional<WindowEntry> WindowTable::Find(HWND hwnd)
{
    if (!hwnd)
        return std::nullopt;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(Key(hwnd));
    if (it == table.windows.end())
        return std::nullopt;
    return it->second;
}

std::optional<LRESULT> WindowTable::CallOnCurrentThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto entry = Find(hwnd);
    if (!entry || entry->queue->Id() != GetCurrentThreadId())
        return std::nullopt;
    // The window cannot go away between the look-up and the call: only this thread may
    // destroy it.
    return WindowAccess::Call(entry->window, message, wParam, lParam);
}

} // namespace Platform::Detail
