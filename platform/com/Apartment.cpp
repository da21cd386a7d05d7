/*
 * Counts each thread's initialisations in a thread-local counter. A process-wide test hook,
 * guarded by a mutex, can make CoInitialize fail before the counter moves.
 */
#include "platform/com/Apartment.h"

#include <mutex>

namespace Platform::Com {

namespace {
thread_local int t_initCount = 0;
std::mutex g_hookMutex;
std::function<HRESULT()> g_hook;
} // namespace

HRESULT CoInitialize()
{
    std::function<HRESULT()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        // The hook is copied under the lock and called outside it. A failing hook leaves the count
        // unchanged.
        hook = g_hook;
    }
    if (hook) {
        const HRESULT hr = hook();
        if (FAILED(hr))
            return hr;
    }
    // The first call gives S_OK; a second gives S_FALSE and a count of 2.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initCount > 0)
        --t_initCount;
}

bool IsThreadInitialized()
{
    return t_initCount > 0;
}

void SetCoInitializeHookForTesting(std::function<HRESULT()> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace Platform::Com
