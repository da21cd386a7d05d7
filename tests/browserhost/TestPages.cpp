#include "TestPages.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace BrowserHostTest {

namespace {
const char* kSmall = R"(<!DOCTYPE html><html><head><title>small</title></head><body>
<div id="box" class=" Panel  main " style="display:none">First<b>bold</b>tail</div>
<form id="f" action="/small#sent" name="f1"><input id="name" name="who" type="text" value="ann">
<input id="agree" name="agree" type="checkbox" disabled><select id="pick"><option>a</option><option selected>b</option></select>
<fieldset disabled><input id="inner" type="text"></fieldset><input type="submit" name="submit" value="go"></form>
<div id="saving" disabled="disabled">saving</div>
<a id="link" href="/small?x=1">link</a><ul id="list"><li class="item">1</li><li class="item">2</li><li>3</li></ul>
<button id="btn" style="position:absolute;left:300px;top:200px;width:80px;height:30px"
 onclick="window.clicked = event.isTrusted ? 'trusted' : 'scripted'">btn</button>
</body></html>)";
}

struct CTestPages::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;

    // Holds a request until the server stops (at most 15 s, so that no thread waits for ever):
    // long enough for the host's readiness waits to see the page stuck, even on a loaded machine.
    void hold()
    {
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(15), [&] { return stopping; });
    }
};

CTestPages::CTestPages()
    : m(std::make_unique<Impl>())
{
    auto& s = m->server;
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    s.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content(kSmall, "text/html"); });
    s.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
        m->hold();
        res.set_content("<html><body>late</body></html>", "text/html");
    });
    s.Get("/loading", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                const std::string head = "<html><body><p>partial " + std::string(2048, ' ');
                sink.write(head.data(), head.size());
                return true;
            }
            m->hold();
            sink.done();
            return true;
        });
    });
    s.Get("/slowimage", [this](const httplib::Request&, httplib::Response& res) {
        m->hold();
        res.set_content("", "image/png");
    });
    s.Get("/interactive", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body><p id='p'>text</p><img src='/slowimage'></body></html>", "text/html");
    });
    s.Get("/uppercase", [](const httplib::Request&, httplib::Response& res) {
        // The page reports its state in capitals, as some documents do.
        res.set_content("<html><head><script>Object.defineProperty(document, 'readyState', "
                        "{ get: function () { return 'Complete'; } });</script></head>"
                        "<body><p id='p'>upper</p><img src='/slowimage'></body></html>",
            "text/html");
    });
    m->port = s.bind_to_any_port("127.0.0.1");
    m->thread = std::thread([this] { m->server.listen_after_bind(); });
}

CTestPages::~CTestPages()
{
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->released.notify_all();
    m->server.stop();
    m->thread.join();
}

QString CTestPages::url(const char* path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m->port).arg(QString::fromLatin1(path));
}

int CTestPages::port() const
{
    return m->port;
}

} // namespace BrowserHostTest
