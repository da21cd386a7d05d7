#pragma once

// The answers of the faults that act on a whole request, the same on every simulated site.

#include <functional>
#include <string>

namespace httplib {
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;

// The "slow" fault: the status line (200) and contentType go out at once, the body after ms.
// body runs only then, so the site acts on the request only then, and not at all when the
// browser has gone meanwhile.
void answerSlowly(httplib::Response& response, const char* contentType, int ms, std::function<std::string()> body);

// The "hang" fault: the page never starts; no status line until the gate opens.
void answerHung(HangGate& gate, httplib::Response& response);

} // namespace Sandbox
