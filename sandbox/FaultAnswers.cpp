/*
 * Implements the whole-request fault answers shared by the simulated sites. answerRequestFault
 * takes at most one pending fault from the state store, in a fixed order, and answers with a
 * delayed body, a held-open request or the site's error. It reports whether it answered, so that
 * the caller knows whether to serve the request itself.
 */
#include "sandbox/FaultAnswers.h"

#include "sandbox/Faults.h"
#include "sandbox/HangGate.h"
#include "sandbox/RequestContext.h"
#include "sandbox/StateStore.h"

#include <httplib.h>

#include <chrono>
#include <thread>
#include <utility>

namespace Sandbox {

void answerSlowly(httplib::Response& response, const char* contentType, int ms, std::function<std::string()> body)
{
    response.status = 200;
    // The provider sleeps in 20 ms steps and checks before each step whether the browser still
    // reads. If the browser has left, it returns false without calling body, so the site never
    // acts. Example: ms 50 sleeps at 0, 20 and 40, about 60 ms in all.
    response.set_chunked_content_provider(contentType, [ms, body = std::move(body)](size_t, httplib::DataSink& sink) {
        for (int waited = 0; waited < ms; waited += 20) {
            if (!sink.is_writable())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!sink.is_writable())
            return false;
        const std::string text = body();
        sink.write(text.data(), text.size());
        sink.done();
        return true;
    });
}

void answerHung(HangGate& gate, httplib::Response& response)
{
    // Blocks this handler's thread until the gate opens; only then does the 503 "released" answer
    // go out.
    gate.hold();
    response.status = 503;
    response.set_content("released", "text/plain");
}

bool answerRequestFault(RequestContext& context, const QString& accountId, SiteFaultAnswers site)
{
    StateStore& store = context.store;
    const QString target = context.target();
    // takeFault uses up the fault it returns, and only the first kind found is acted on; the other
    // kinds stay pending.
    if (const auto slow = store.takeFault(accountId, FaultKind::Slow, target, context.accounts())) {
        answerSlowly(context.response, site.slowContentType, slow->value("ms").toInt(),
            [answerLater = std::move(site.answerLater)] {
                httplib::Response answer;
                answerLater(answer);
                // The 200 status line has already gone out, so a redirect or error answer can only
                // be reported as a small page carrying its status in #slow_answer.
                return answer.status == 200 ? answer.body
                                            : "<!DOCTYPE html><html><head><title>Answer</title></head>"
                                              "<body><p id=\"slow_answer\">"
                        + std::to_string(answer.status) + "</p></body></html>";
            });
        return true;
    }
    if (store.takeFault(accountId, FaultKind::Hang, target, context.accounts())) {
        answerHung(context.gate, context.response);
        return true;
    }
    if (const auto error = store.takeFault(accountId, FaultKind::Error, target, context.accounts())) {
        site.fail(error->value("status").toInt());
        return true;
    }
    return false;
}

} // namespace Sandbox
