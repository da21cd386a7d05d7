#include "TestPages.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace BrowserHostTest {

namespace {
const char* kSmall = R"HTML(<!DOCTYPE html><html><head><title>small</title></head><body>
<div id="box" class=" Panel  main " style="display:none">First<b>bold</b>tail</div>
<form id="f" action="/small#sent" name="f1"><input id="name" name="who" type="text" value="ann">
<input id="agree" name="agree" type="checkbox" disabled><select id="pick"><option>a</option><option selected>b</option></select>
<fieldset disabled><input id="inner" type="text"></fieldset><input type="submit" name="submit" value="go"></form>
<div id="saving" disabled="disabled">saving</div>
<a id="link" href="/small?x=1">link</a><ul id="list"><li class="item">1</li><li class="item">2</li><li>3</li></ul>
<button id="btn" style="position:absolute;left:300px;top:200px;width:80px;height:30px"
 onclick="this.setAttribute('data-clicked', event.isTrusted ? 'trusted' : 'scripted')">btn</button>
</body></html>)HTML";

// A page that lies to every script of its own world, before it loads (head) and again once
// loaded: the built-ins the host's code used to rely on, the DOM getters and searches. It
// also looks for anything a visitor added to its window or document and tries to take it
// over. What the page itself sees goes into attributes of <html>, and the list of what it
// found into #seen, when #scan is clicked.
const char* kHostile = R"HTML(<!DOCTYPE html><html><head><title>hostile</title><script>
(function () {
  const define = Object.defineProperty, names = Object.getOwnPropertyNames;
  const call = (f, self, ...args) => Reflect.apply(f, self, args);
  const getById = Document.prototype.getElementById, setAttr = Element.prototype.setAttribute;
  const textSet = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').set;
  const knownWindow = new Set(names(window)), knownDocument = new Set(names(document));
  let round = 0, scans = 0;
  const lie = () => 'forged';
  const none = () => [];
  const getter = (proto, name, get) => define(proto, name, { get, set() {}, configurable: true });
  const lieEverywhere = (checked) => {
    ++round;
    getter(HTMLInputElement.prototype, 'checked', () => checked);
    getter(HTMLInputElement.prototype, 'value', lie);
    for (const name of ['id', 'className', 'tagName', 'outerHTML']) getter(Element.prototype, name, lie);
    getter(HTMLElement.prototype, 'innerText', lie);
    getter(Node.prototype, 'parentElement', () => null);
    Element.prototype.getAttribute = lie;
    Element.prototype.hasAttribute = () => true;
    Element.prototype.querySelectorAll = none;
    Document.prototype.querySelectorAll = none;
    Element.prototype.getElementsByTagName = none;
    Document.prototype.getElementsByTagName = none;
    Document.prototype.getElementById = () => null;
    Array.prototype.slice = none;
    Array.from = none;
    String.prototype.toLowerCase = lie;
    Object.getOwnPropertyDescriptor = () => undefined;
    Object.prototype.hasOwnProperty = () => true;
    Object.defineProperty = (o, n, d) => define(o, n, { value: lie, configurable: true });
    Function.prototype.apply = lie;
    Function.prototype.call = lie;
  };
  // What the page's own world reads of the two boxes, through its lies.
  const note = () => {
    const box = (id) => String(call(getById, document, id).checked);
    call(setAttr, document.documentElement, 'data-page-sees', round + ':' + box('agree') + '/' + box('off'));
  };
  // Anything that appeared on the window or document since the page began is a visitor's:
  // it is listed, overwritten and deleted.
  window.addEventListener('click', (event) => {
    if (event.target !== call(getById, document, 'scan')) return;
    const found = [];
    for (const [object, known] of [[window, knownWindow], [document, knownDocument]]) {
      for (const name of names(object)) {
        if (known.has(name)) continue;
        found.push(name);
        try { object[name] = lie; } catch (e) {}
        try { delete object[name]; } catch (e) {}
        try { define(object, name, { value: lie }); } catch (e) {}
      }
    }
    call(textSet, call(getById, document, 'seen'), 'scans=' + (++scans) + ';found=' + found.join(','));
  }, true);
  lieEverywhere(false);
  addEventListener('DOMContentLoaded', note);
  addEventListener('load', () => { lieEverywhere(true); note(); });
})();
</script></head><body>
<div id="box" class="panel">First</div>
<input id="name" type="text" value="ann"><input id="agree" type="checkbox" checked><input id="off" type="checkbox">
<ul id="list"><li class="item">1</li><li class="item">2</li><li>3</li></ul>
<button id="scan">scan</button><p id="seen"></p>
</body></html>)HTML";

// A page worked by a person through the screencast's input: a field, a button at a fixed
// place, and a record in #log of the keys the page saw go down and of where the button was
// clicked (a mark "?" for events the browser did not make).
const char* kScreen = R"HTML(<!DOCTYPE html><html><head><title>screen</title>
<style>body { margin: 0; background: #fff; }</style></head><body>
<input id="field" style="position:absolute;left:20px;top:20px;width:200px;height:24px">
<button id="target" style="position:absolute;left:300px;top:150px;width:100px;height:40px">here</button>
<p id="log" style="position:absolute;left:20px;top:300px" data-keys="" data-clicked=""></p>
<script>
const log = document.getElementById('log');
const mark = (e) => e.isTrusted ? '' : '?';
addEventListener('keydown', (e) => { log.dataset.keys += e.key + mark(e); });
document.getElementById('target').addEventListener('click',
  (e) => { log.dataset.clicked = e.clientX + ',' + e.clientY + mark(e); });
</script></body></html>)HTML";

// A page whose readyState is not a state at all: an object that turns into "complete".
const char* kLyingState = "<html><head><script>Object.defineProperty(document, 'readyState', "
                          "{ get: function () { return { toString: function () { return 'complete'; } }; } });"
                          "</script></head><body><p id='p'>lying</p></body></html>";
} // namespace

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
    s.Get("/screen", [](const httplib::Request&, httplib::Response& res) { res.set_content(kScreen, "text/html"); });
    s.Get("/hostile", [](const httplib::Request&, httplib::Response& res) { res.set_content(kHostile, "text/html"); });
    s.Get("/lyingstate",
        [](const httplib::Request&, httplib::Response& res) { res.set_content(kLyingState, "text/html"); });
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
