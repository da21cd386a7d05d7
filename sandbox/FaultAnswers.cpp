#include "sandbox/FaultAnswers.h"

#include "sandbox/HangGate.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace Sandbox {

void answerSlowly(httplib::Response& response, const char* contentType, int ms, std::function<std::string()> body)
{
    response.status = 200;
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
    gate.hold();
    response.status = 503;
    response.set_content("released", "text/plain");
}

} // namespace Sandbox
