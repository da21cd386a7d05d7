#pragma once

// Per-thread "apartment" initialisation in the manner of CoInitialize/CoUninitialize. This
// platform needs no per-thread state for its calls, but threads still announce themselves so
// that code written for apartments (the worker thread class) keeps its shape, and so that a
// test can make initialisation fail.

#include "platform/com/HResult.h"

#include <functional>

namespace Platform::Com {

// S_OK for the first initialisation of a thread, S_FALSE for nested ones, or the hook's failure.
HRESULT CoInitialize();
// Balances one successful CoInitialize of this thread.
void CoUninitialize();
// Whether this thread is initialised.
bool IsThreadInitialized();

// Test seam: consulted by every CoInitialize; a failing code is returned as it is. Empty
// function restores the default.
void SetCoInitializeHookForTesting(std::function<HRESULT()> hook);

} // namespace Platform::Com
