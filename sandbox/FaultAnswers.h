#pragma once

// The answers of the faults that act on a whole request, the same on every simulated site.

#include <QString>

#include <functional>
#include <string>

namespace httplib {
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;
class RequestContext;

// The "slow" fault: the status line (200) and contentType go out at once, the body after ms.
// body runs only then, so the site acts on the request only then, and not at all when the
// browser has gone meanwhile.
void answerSlowly(httplib::Response& response, const char* contentType, int ms, std::function<std::string()> body);

// The "hang" fault: the page never starts; no status line until the gate opens.
void answerHung(HangGate& gate, httplib::Response& response);

// What a site adds to the whole-request faults' answers.
struct SiteFaultAnswers {
    // The content type of the site's answer to the request (its page, or its script's JSON).
    const char* slowContentType;
    // Answers the request into a response of its own: the slow fault's body, after the wait.
    std::function<void(httplib::Response& answer)> answerLater;
    // The site's error answer with status: the error fault's.
    std::function<void(int status)> fail;
};

// Answers the request through the whole-request fault pending for accountId at the context's
// target, checked in the same order on every site: "slow" (the status line and the content type
// at once, after the fault's ms the site's later answer, or, when that is not a page but a
// redirect or an error, a small page that gives its status), "hang", then "error" (the fault's
// status). False when none is pending: the site answers the request itself.
bool answerRequestFault(RequestContext& context, const QString& accountId, SiteFaultAnswers site);

} // namespace Sandbox
