/*
 * Keeps the process-wide lock count atomically and calls a listener when an Unlock brings it
 * exactly to zero.
 */
#include "platform/com/ClassFactory.h"

#include <atomic>
#include <mutex>

namespace Platform::Com::Module {

namespace {
std::atomic<long> g_locks { 0 };
std::mutex g_callbackMutex;
std::function<void()> g_onLastUnlock;
} // namespace

void Lock()
{
    ++g_locks;
}

void Unlock()
{
    if (--g_locks == 0) {
        std::function<void()> callback;
        {
            std::lock_guard lock(g_callbackMutex);
            // Copied under the mutex and run outside it, so the callback may itself call
            // SetOnLastUnlock.
            callback = g_onLastUnlock;
        }
        if (callback)
            callback();
    }
}

long LockCount()
{
    return g_locks.load();
}

void SetOnLastUnlock(std::function<void()> callback)
{
    std::lock_guard lock(g_callbackMutex);
    g_onLastUnlock = std::move(callback);
}

} // namespace Platform::Com::Module
