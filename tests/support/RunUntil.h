#pragma once

#include <functional>

namespace LumiveilTest {

// Runs the thread's event loop until done() holds or timeoutMs passed. True when done.
// Waits for events instead of spinning; a short timer wakes the wait now and then so that the
// limit holds also while nothing else happens.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000);

} // namespace LumiveilTest
