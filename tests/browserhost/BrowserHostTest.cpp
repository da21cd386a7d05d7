#include "TestPages.h"

#include "browserhost/DomInterface.h"
#include "browserhost/HostRegistration.h"
#include "browserhost/IBrowserHost.h"
#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

using namespace Platform::Com;
using namespace BrowserHost;
using BrowserHostTest::CTestPages;

namespace {

// Processes whose program file has this name (as the agent's clean-up finds them), limited
// to those of this test's environment so that tests running side by side stay apart.
QList<pid_t> processesNamed(const QString& name)
{
    const QByteArray ours = QByteArray("XDG_RUNTIME_DIR=") + qgetenv("XDG_RUNTIME_DIR");
    QList<pid_t> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLocal8Bit(comm.readAll()).trimmed() != name.left(15))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(ours))
            pids << pid;
    }
    return pids;
}

bool waitForExit(pid_t pid, int timeoutMs)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return true;
    pollfd p { fd, POLLIN, 0 };
    const int n = ::poll(&p, 1, timeoutMs);
    ::close(fd);
    return n == 1;
}

// The picture size of a JPEG (from its start-of-frame segment); (0, 0) when it is none.
std::pair<int, int> jpegSize(const QByteArray& jpeg)
{
    const auto byte = [&](qsizetype i) { return i < jpeg.size() ? int(quint8(jpeg[i])) : -1; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return { 0, 0 };
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (byte(i) != 0xFF)
            return { 0, 0 };
        const int marker = byte(i + 1);
        if (marker >= 0xC0 && marker <= 0xC3)
            return { (byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6) };
        i += 2 + ((byte(i + 2) << 8) | byte(i + 3));
    }
    return { 0, 0 };
}

// One environment, registration, web server and warm browser for the whole suite: every
// test creates its own hosts, as the engine does for every attempt.
class BrowserHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_env = new LumiveilTest::TestEnvironment;
        qputenv("LUMIVEIL_HOST_IDLE_MS", "300");
        qputenv("LUMIVEIL_KEEPER_IDLE_MS", "4000");
        Platform::RegistryResetForTesting();
        ASSERT_EQ(RegisterHost(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery")), S_OK);
        s_pages = new CTestPages;
    }
    static void TearDownTestSuite()
    {
        delete s_pages;
        s_pages = nullptr;
        Platform::RegistryResetForTesting();
        delete s_env;
        s_env = nullptr;
    }
    void TearDown() override { setGoogleDomain(QString()); }

    static void setGoogleDomain(const QString& domain)
    {
        Platform::CRegKey key;
        key.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil\\BrowserHost"));
        if (domain.isEmpty())
            key.DeleteValue(QStringLiteral("GoogleDomain"));
        else
            key.SetStringValue(QStringLiteral("GoogleDomain"), domain);
    }

    static ComPtr<IBrowserHost> newHost()
    {
        ComPtr<IBrowserHost> host;
        EXPECT_EQ(CreateBrowserHost(&host), S_OK);
        return host;
    }

    // Polls the host as the engine's tick does, until the document is complete.
    static ComPtr<IDispatch> waitForDocument(IBrowserHost* host, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        ComPtr<IDispatch> document;
        while (timer.elapsed() < timeoutMs) {
            if (SUCCEEDED(host->GetDocument(&document)))
                return document;
        }
        return {};
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (condition())
                return true;
        }
        return condition();
    }

    static CVariant get(IDispatch* object, const char* name)
    {
        CVariant value;
        EXPECT_EQ(GetProperty(object, QString::fromLatin1(name), &value), S_OK) << name;
        return value;
    }
    static CVariant call(IDispatch* object, const char* name, const QList<CVariant>& args = {})
    {
        CVariant value;
        EXPECT_EQ(CallMethod(object, QString::fromLatin1(name), args, &value), S_OK) << name;
        return value;
    }

    static inline LumiveilTest::TestEnvironment* s_env = nullptr;
    static inline CTestPages* s_pages = nullptr;
};

TEST_F(BrowserHostTest, GetDocumentOnlyOnceTheDocumentIsComplete)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->SetMinimized(VARIANT_FALSE), S_OK);

    // A fresh browser has no document: E_FAIL, and the output is left alone.
    ComPtr<IDispatch> document;
    EXPECT_EQ(host->GetDocument(&document), E_FAIL);
    EXPECT_FALSE(document);
    std::int32_t handle = -1;
    ASSERT_EQ(host->GetHtmlWindow(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    ASSERT_EQ(host->GetWindow(&handle), S_OK);
    EXPECT_NE(handle, 0);
    VARIANT_BOOL busy = VARIANT_TRUE;
    ASSERT_EQ(host->IsBusy(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE);

    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    document = waitForDocument(host.Get());
    ASSERT_TRUE(document);
    EXPECT_EQ(get(document.Get(), "readyState").toString(), QStringLiteral("complete"));
    EXPECT_EQ(get(document.Get(), "URL").toString(), s_pages->url("/small"));
    EXPECT_TRUE(waitUntil([&] { return BrowserHostProgressMarker(host.Get()) == QStringLiteral("10"); }, 5000));
    EXPECT_GE(BrowserHostNavigationCount(host.Get()), 1);
    ASSERT_EQ(host->GetHtmlWindow(&handle), S_OK);
    EXPECT_NE(handle, 0);
}

TEST_F(BrowserHostTest, PageStatesDecideReadiness)
{
    struct Case {
        const char* path;
        bool ready; // GetDocument succeeds eventually
        bool renavigates; // the handler navigates again while the page stays unready
    };
    const Case cases[] = {
        { "/never", false, true }, // never starts: "uninitialized"
        { "/loading", false, true }, // stuck while loading
        { "/interactive", false, false }, // "interactive" is not ready, but not renavigated
        { "/uppercase", true, false }, // "Complete" counts as complete
        { "/lyingstate", false, true }, // a state that is no text is no state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ComPtr<IBrowserHost> host = newHost();
        ASSERT_TRUE(host);
        ASSERT_EQ(host->Navigate(s_pages->url(c.path)), S_OK);
        if (c.ready) {
            EXPECT_TRUE(waitForDocument(host.Get(), 10000));
        } else if (c.renavigates) {
            // Every two seconds the unready page is stopped and navigated again.
            EXPECT_TRUE(waitUntil([&] { return BrowserHostNavigationCount(host.Get()) >= 2; }, 8000));
            ComPtr<IDispatch> document;
            EXPECT_EQ(host->GetDocument(&document), E_FAIL);
            EXPECT_FALSE(document);
        } else {
            EXPECT_TRUE(waitUntil([&] { return BrowserHostProgressMarker(host.Get()) == QStringLiteral("10"); }, 8000));
            ComPtr<IDispatch> document;
            EXPECT_EQ(host->GetDocument(&document), E_FAIL);
        }
    }
}

TEST_F(BrowserHostTest, GoogleDomainTakesTheBlankPageRoute)
{
    // Any host name containing the configured domain, in any case, takes the route.
    setGoogleDomain(QStringLiteral("127.0.0.1"));
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> document = waitForDocument(host.Get());
    ASSERT_TRUE(document);
    EXPECT_TRUE(waitUntil([&] { return BrowserHostProgressMarker(host.Get()) == QStringLiteral("10"); }, 5000));
    // about:blank first, then the address set as the document's URL (a loaded machine may
    // see the readiness wait expire and the route run once more).
    const int routed = BrowserHostNavigationCount(host.Get());
    EXPECT_GE(routed, 2);
    EXPECT_TRUE(waitUntil(
        [&] {
            ComPtr<IDispatch> d;
            return SUCCEEDED(host->GetDocument(&d)) && get(d.Get(), "URL").toString() == s_pages->url("/small");
        },
        5000));

    // A second navigation in the same browser has a document already: no blank page.
    ASSERT_EQ(host->Navigate(s_pages->url("/small?again")), S_OK);
    EXPECT_TRUE(waitUntil([&] { return BrowserHostNavigationCount(host.Get()) >= routed + 1; }, 5000));
}

TEST_F(BrowserHostTest, DomMembersOfTheInternetExplorerModel)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    // Showing and hiding a browser without windows is harmless, as the engine does it at every
    // tick.
    EXPECT_EQ(host->SetVisible(VARIANT_TRUE), S_OK);
    EXPECT_EQ(host->SetVisible(VARIANT_FALSE), S_OK);
    EXPECT_EQ(host->SetMinimized(VARIANT_FALSE), S_OK);
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);

    ComPtr<IDispatch> box = call(doc.Get(), "getElementById", { CVariant("box") }).toDispatch();
    ASSERT_TRUE(box);
    EXPECT_EQ(get(box.Get(), "className").toString(), QStringLiteral(" Panel  main "));
    EXPECT_EQ(get(box.Get(), "id").toString(), QStringLiteral("box"));
    EXPECT_EQ(get(box.Get(), "tagName").toString(), QStringLiteral("DIV"));
    EXPECT_EQ(get(box.Get(), "readyStateValue").toInt(), 4);
    EXPECT_EQ(call(box.Get(), "getAdjacentText", { CVariant("afterBegin") }).toString(), QStringLiteral("First"));
    EXPECT_EQ(call(box.Get(), "getAttribute", { CVariant("class"), CVariant(0) }).toString(),
        QStringLiteral(" Panel  main "));
    EXPECT_TRUE(call(box.Get(), "getAttribute", { CVariant("nothing"), CVariant(0) }).isEmpty());
    EXPECT_TRUE(call(box.Get(), "hasChildNodes").toBool());
    ComPtr<IDispatch> style = get(box.Get(), "style").toDispatch();
    ASSERT_TRUE(style);
    EXPECT_EQ(get(style.Get(), "display").toString(), QStringLiteral("none"));
    ComPtr<IDispatch> owner = get(box.Get(), "document").toDispatch();
    ASSERT_TRUE(owner);
    EXPECT_EQ(get(owner.Get(), "readyState").toString(), QStringLiteral("complete"));
    EXPECT_EQ(get(get(box.Get(), "parentElement").toDispatch().Get(), "tagName").toString(), QStringLiteral("BODY"));

    ComPtr<IDispatch> items = call(doc.Get(), "getElementsByTagName", { CVariant("li") }).toDispatch();
    ASSERT_TRUE(items);
    EXPECT_EQ(get(items.Get(), "length").toInt(), 3);
    EXPECT_EQ(get(call(items.Get(), "item", { CVariant(1) }).toDispatch().Get(), "innerText").toString(),
        QStringLiteral("2"));
    ComPtr<IDispatch> list = call(doc.Get(), "getElementById", { CVariant("list") }).toDispatch();
    EXPECT_EQ(get(get(list.Get(), "children").toDispatch().Get(), "length").toInt(), 3);
    EXPECT_EQ(get(get(list.Get(), "all").toDispatch().Get(), "length").toInt(), 3);
    ComPtr<IDispatch> all = get(doc.Get(), "all").toDispatch();
    ASSERT_TRUE(all);
    EXPECT_GT(get(all.Get(), "length").toInt(), 15);
    EXPECT_EQ(get(call(doc.Get(), "getElementsByName", { CVariant("who") }).toDispatch().Get(), "length").toInt(), 1);

    ComPtr<IDispatch> name = call(doc.Get(), "getElementById", { CVariant("name") }).toDispatch();
    EXPECT_EQ(get(name.Get(), "value").toString(), QStringLiteral("ann"));
    ASSERT_EQ(PutProperty(name.Get(), QStringLiteral("value"), CVariant("bob")), S_OK);
    EXPECT_EQ(get(name.Get(), "value").toString(), QStringLiteral("bob"));
    EXPECT_EQ(get(name.Get(), "type").toString(), QStringLiteral("text"));
    ComPtr<IDispatch> agree = call(doc.Get(), "getElementById", { CVariant("agree") }).toDispatch();
    EXPECT_TRUE(get(agree.Get(), "disabled").toBool());
    EXPECT_TRUE(get(agree.Get(), "isDisabled").toBool());
    ASSERT_EQ(PutProperty(agree.Get(), QStringLiteral("checked"), CVariant(true)), S_OK);
    EXPECT_TRUE(get(agree.Get(), "checked").toBool());
    ComPtr<IDispatch> inner = call(doc.Get(), "getElementById", { CVariant("inner") }).toDispatch();
    EXPECT_FALSE(get(inner.Get(), "disabled").toBool());
    EXPECT_TRUE(get(inner.Get(), "isDisabled").toBool()); // inside a disabled fieldset
    // Any element the page marks disabled is, as in the original DOM (a popover while it saves).
    ComPtr<IDispatch> saving = call(doc.Get(), "getElementById", { CVariant("saving") }).toDispatch();
    EXPECT_TRUE(get(saving.Get(), "isDisabled").toBool());
    EXPECT_FALSE(get(box.Get(), "isDisabled").toBool());
    ComPtr<IDispatch> pick = call(doc.Get(), "getElementById", { CVariant("pick") }).toDispatch();
    EXPECT_EQ(get(pick.Get(), "selectedIndex").toInt(), 1);
    ASSERT_EQ(PutProperty(pick.Get(), QStringLiteral("selectedIndex"), CVariant(0)), S_OK);
    EXPECT_EQ(get(pick.Get(), "selectedIndex").toInt(), 0);
    ComPtr<IDispatch> form = call(doc.Get(), "getElementById", { CVariant("f") }).toDispatch();
    EXPECT_TRUE(get(form.Get(), "action").toString().endsWith(QStringLiteral("/small#sent")));
    EXPECT_TRUE(get(call(doc.Get(), "getElementById", { CVariant("link") }).toDispatch().Get(), "href")
                    .toString()
                    .endsWith(QStringLiteral("/small?x=1")));
    ComPtr<IDispatch> rect = call(box.Get(), "getBoundingClientRect").toDispatch();
    ASSERT_TRUE(rect);
    EXPECT_EQ(get(rect.Get(), "width").toInt(), 0); // display:none

    // Unknown members and script errors are errors, not values.
    CVariant unused;
    EXPECT_EQ(GetProperty(box.Get(), QStringLiteral("noSuchMember"), &unused), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(CallMethod(doc.Get(), QStringLiteral("querySelector"), { CVariant("[[[") }, &unused), DISP_E_EXCEPTION);

    // removeNode(false) keeps the children in place; outerHTML shows the result.
    ComPtr<IDispatch> bold = call(doc.Get(), "getElementsByTagName", { CVariant("b") }).toDispatch();
    ComPtr<IDispatch> b = call(bold.Get(), "item", { CVariant(0) }).toDispatch();
    call(b.Get(), "removeNode", { CVariant(false) });
    EXPECT_EQ(get(box.Get(), "outerHTML").toString().count(QStringLiteral("<b>")), 0);
    EXPECT_EQ(get(box.Get(), "innerText").toString(), QStringLiteral("Firstboldtail"));

    // Submit reaches the form even though an input is named "submit".
    call(form.Get(), "submit");
    EXPECT_TRUE(waitUntil(
        [&] {
            ComPtr<IDispatch> d;
            return SUCCEEDED(host->GetDocument(&d))
                && get(d.Get(), "URL").toString().contains(QStringLiteral("who=bob"));
        },
        10000));
}

// A page that replaces the built-ins, DOM getters and searches of its own world, in its head
// and again once loaded, and hunts its window and document for anything the host put there:
// the host still reads the DOM as it is, its searches still find what is there, and the page
// finds nothing of the host's.
TEST_F(BrowserHostTest, APageThatReplacesItsBuiltInsCannotChangeWhatTheHostReads)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/hostile")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    const auto byId = [&](const char* id) {
        CVariant element;
        EXPECT_EQ(CallMethod(doc.Get(), QStringLiteral("getElementById"), { CVariant(id) }, &element), S_OK) << id;
        return element.toDispatch();
    };
    ComPtr<IDispatch> root = get(doc.Get(), "documentElement").toDispatch();
    ASSERT_TRUE(root);
    // The page's world lies by now, in both directions: both boxes read as checked there.
    ASSERT_TRUE(waitUntil(
        [&] {
            CVariant seen;
            return SUCCEEDED(
                       CallMethod(root.Get(), QStringLiteral("getAttribute"), { CVariant("data-page-sees") }, &seen))
                && seen.toString() == QStringLiteral("2:true/true");
        },
        5000));

    struct Read {
        const char* element;
        const char* member;
        QList<CVariant> args; // empty: a property read
        CVariant expected;
    };
    const Read reads[] = {
        { "agree", "checked", {}, CVariant(true) },
        { "off", "checked", {}, CVariant(false) },
        { "name", "value", {}, CVariant("ann") },
        { "box", "id", {}, CVariant("box") },
        { "box", "className", {}, CVariant("panel") },
        { "box", "tagName", {}, CVariant("DIV") },
        { "box", "innerText", {}, CVariant("First") },
        { "box", "outerHTML", {}, CVariant(R"(<div id="box" class="panel">First</div>)") },
        { "box", "readyStateValue", {}, CVariant(std::int32_t(4)) },
        { "box", "isDisabled", {}, CVariant(false) },
        { "box", "getAttribute", { CVariant("class"), CVariant(0) }, CVariant("panel") },
        { "box", "hasAttribute", { CVariant("disabled") }, CVariant(false) },
    };
    // A search as the engine's page scripts are written: fn(node, args...) called through
    // apply, over a slice of querySelectorAll, comparing lower-cased class names.
    const QString search = QStringLiteral(
        "function(){var f=function(node,cls){return Array.prototype.slice.call(node.querySelectorAll('li'))"
        ".filter(function(e){return e.className.toLowerCase()===cls;});};"
        "return f.apply(null,[this].concat(Array.prototype.slice.call(arguments)));}");
    const auto readAll = [&] {
        for (const Read& r : reads) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(r.element), QLatin1String(r.member)).toStdString());
            ComPtr<IDispatch> element = byId(r.element);
            ASSERT_TRUE(element);
            CVariant value;
            const QString member = QString::fromLatin1(r.member);
            const HRESULT hr = r.args.isEmpty() ? GetProperty(element.Get(), member, &value)
                                                : CallMethod(element.Get(), member, r.args, &value);
            ASSERT_EQ(hr, S_OK);
            EXPECT_TRUE(value == r.expected) << value.toString().toStdString();
        }
        ComPtr<IDispatch> list = byId("list");
        ASSERT_TRUE(list);
        EXPECT_EQ(
            get(get(list.Get(), "parentElement").toDispatch().Get(), "tagName").toString(), QStringLiteral("BODY"));
        EXPECT_EQ(
            get(call(doc.Get(), "getElementsByTagName", { CVariant("li") }).toDispatch().Get(), "length").toInt(), 3);
        const QList<CVariant> found
            = call(list.Get(), kCallFunctionName, { CVariant(search), CVariant("item") }).toList();
        ASSERT_EQ(found.size(), 2);
        EXPECT_EQ(get(found[1].toDispatch().Get(), "innerText").toString(), QStringLiteral("2"));
    };
    readAll();

    // The page looks for what a visitor added to its window and document, and tries to take
    // it over; then the host reads again.
    ComPtr<IDispatch> scan = byId("scan");
    ASSERT_TRUE(scan);
    call(scan.Get(), "click");
    EXPECT_EQ(get(byId("seen").Get(), "innerText").toString(), QStringLiteral("scans=1;found="));
    readAll();
}

TEST_F(BrowserHostTest, FunctionsRunInThePageInOneCall)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    const QString findByClass = QStringLiteral("function (tag, cls) { return Array.from(this.getElementsByTagName(tag))"
                                               ".filter(e => e.className.trim().toLowerCase() === cls); }");
    CVariant found = call(doc.Get(), kCallFunctionName, { CVariant(findByClass), CVariant("li"), CVariant("item") });
    ASSERT_EQ(found.type(), CVariant::Type::List);
    const QList<CVariant> items = found.toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(get(items[1].toDispatch().Get(), "innerText").toString(), QStringLiteral("2"));
    // DOM objects go back into the page as arguments.
    CVariant same = call(doc.Get(), kCallFunctionName,
        { CVariant(QStringLiteral("function (a) { return a.parentElement.id; }")), items[0] });
    EXPECT_EQ(same.toString(), QStringLiteral("list"));
    CVariant number = call(doc.Get(), kCallFunctionName, { CVariant(QStringLiteral("function () { return 1.5; }")) });
    EXPECT_EQ(number.toDouble(), 1.5);
}

TEST_F(BrowserHostTest, RealMouseClicksThroughTheHtmlWindow)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    std::int32_t window = 0;
    ASSERT_EQ(host->GetHtmlWindow(&window), S_OK);
    ASSERT_NE(window, 0);
    ComPtr<IDispatch> button = call(doc.Get(), "getElementById", { CVariant("btn") }).toDispatch();
    ComPtr<IDispatch> rect = call(button.Get(), "getBoundingClientRect").toDispatch();
    const int x = int(get(rect.Get(), "left").toInt()) + 1;
    const int y = int(get(rect.Get(), "top").toInt()) + 1;
    EXPECT_EQ(CallMethod(button.Get(), QString::fromLatin1(kMouseName), { CVariant(window + 1), "down", x, y }),
        E_INVALIDARG);
    call(button.Get(), kMouseName, { CVariant(window), CVariant("down"), CVariant(x), CVariant(y) });
    call(button.Get(), kMouseName, { CVariant(window), CVariant("up"), CVariant(x), CVariant(y) });
    EXPECT_EQ(call(button.Get(), "getAttribute", { CVariant("data-clicked") }).toString(), QStringLiteral("trusted"));
}

TEST_F(BrowserHostTest, KilledHostFailsCleanlyAndANewHostWorks)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    const QList<pid_t> keepers = processesNamed(QStringLiteral("LumiveilBrowserKeeper"));
    ASSERT_EQ(keepers.size(), 1);

    // The agent's clean-up of stray hosts: every LumiveilQuery process ends.
    const QList<pid_t> hosts = processesNamed(QStringLiteral("LumiveilQuery"));
    ASSERT_FALSE(hosts.isEmpty());
    for (pid_t pid : hosts)
        ::kill(pid, SIGKILL);
    for (pid_t pid : hosts)
        ASSERT_TRUE(waitForExit(pid, 10000));

    CVariant value;
    EXPECT_EQ(GetProperty(doc.Get(), QStringLiteral("readyState"), &value), RPC_E_DISCONNECTED);
    ComPtr<IDispatch> again;
    EXPECT_EQ(host->GetDocument(&again), RPC_E_DISCONNECTED);
    doc = nullptr;
    host = nullptr;

    ComPtr<IBrowserHost> next = newHost();
    ASSERT_TRUE(next);
    ASSERT_EQ(next->Navigate(s_pages->url("/small")), S_OK);
    EXPECT_TRUE(waitForDocument(next.Get()));
    // The warm browser outlived the hosts.
    EXPECT_EQ(processesNamed(QStringLiteral("LumiveilBrowserKeeper")), keepers);
}

// The top frame's address is the browser's, not the page's: a page script that forges
// document.URL and rewrites its own address through the history API (which cannot leave its
// origin) does not make the host report another site.
TEST_F(BrowserHostTest, TopFrameUrlIsTheBrowsersNotThePages)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(BrowserHostTopFrameUrl(host.Get()), QString()) << "no document yet";
    ASSERT_EQ(host->Navigate(s_pages->url("/small")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    EXPECT_EQ(BrowserHostTopFrameUrl(host.Get()), s_pages->url("/small"));

    // The page's own script (an inline script runs in the page's world): the forgery is in
    // place when the title shows it.
    const QString forge
        = QStringLiteral("function () { var s = document.createElement('script');"
                         "  s.textContent = \"Object.defineProperty(document, 'URL', { get: function () {"
                         "    return 'https://www.facebook.com/login.php'; } });"
                         "    history.replaceState(null, '', '/small?moved');"
                         "    try { history.replaceState(null, '', 'https://www.facebook.com/'); } catch (e) {}"
                         "    document.title = document.URL;\";"
                         "  document.head.appendChild(s); return document.title; }");
    EXPECT_EQ(call(doc.Get(), kCallFunctionName, { CVariant(forge) }).toString(),
        QStringLiteral("https://www.facebook.com/login.php"));
    EXPECT_EQ(BrowserHostTopFrameUrl(host.Get()), s_pages->url("/small?moved"));
}

// The screencast through the host and the keeper: pictures of the viewport, no larger than
// asked, with the viewport's CSS size; a first one for a page that does not change, a newer
// one once it does, and none once stopped.
TEST_F(BrowserHostTest, ScreencastPicturesFollowThePage)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/screen")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    VARIANT_BOOL newer = VARIANT_TRUE;
    ScreencastPicture picture;
    ASSERT_EQ(host->ScreencastFrame(0, &picture, &newer), S_OK);
    EXPECT_EQ(newer, VARIANT_FALSE) << "a picture before the screencast started";
    VARIANT_BOOL started = VARIANT_TRUE;
    EXPECT_EQ(host->StartScreencast(0, 480, &started), E_INVALIDARG);

    ASSERT_EQ(host->StartScreencast(640, 480, &started), S_OK);
    ASSERT_EQ(started, VARIANT_TRUE);
    const auto pictureAfter = [&](std::int64_t after) {
        ScreencastPicture next;
        waitUntil(
            [&] {
                VARIANT_BOOL found = VARIANT_FALSE;
                return SUCCEEDED(host->ScreencastFrame(after, &next, &found)) && found != VARIANT_FALSE;
            },
            5000);
        return next;
    };
    const ScreencastPicture first = pictureAfter(0);
    ASSERT_GT(first.sequence, 0) << "no picture of a page that does not change";
    const auto [width, height] = jpegSize(QByteArray::fromBase64(first.jpegBase64.toLatin1()));
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 640);
    EXPECT_LE(height, 480);
    const QString viewport = QStringLiteral("function () { return innerWidth + 'x' + innerHeight; }");
    EXPECT_EQ(QStringLiteral("%1x%2").arg(first.cssWidth).arg(first.cssHeight),
        call(doc.Get(), kCallFunctionName, { CVariant(viewport) }).toString());
    // The picture shows the whole viewport, scaled.
    EXPECT_NEAR(double(width) / height, first.cssWidth / first.cssHeight, 0.02);

    // Every change makes a newer picture: more than the browser sends without the host's
    // acknowledgements.
    ScreencastPicture seen = first;
    for (const char* colour : { "#c02020", "#20c020", "#2020c0", "#c0c020", "#20c0c0" }) {
        SCOPED_TRACE(colour);
        call(doc.Get(), kCallFunctionName,
            { CVariant(QStringLiteral("function (c) { document.body.style.background = c; return 1; }")),
                CVariant(colour) });
        const ScreencastPicture changed = pictureAfter(seen.sequence);
        ASSERT_GT(changed.sequence, seen.sequence) << "no picture of the changed page";
        EXPECT_NE(changed.jpegBase64, seen.jpegBase64);
        seen = changed;
    }

    EXPECT_EQ(host->StopScreencast(), S_OK);
    newer = VARIANT_TRUE;
    ASSERT_EQ(host->ScreencastFrame(0, &picture, &newer), S_OK);
    EXPECT_EQ(newer, VARIANT_FALSE) << "a picture after the screencast stopped";
}

// A person's input through DispatchInput reaches the page as the browser's own events; any
// other method, and parameters that are no JSON object, are refused and never reach it.
TEST_F(BrowserHostTest, APersonsInputReachesThePageAndNothingElseIsSent)
{
    ComPtr<IBrowserHost> host = newHost();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Navigate(s_pages->url("/screen")), S_OK);
    ComPtr<IDispatch> doc = waitForDocument(host.Get());
    ASSERT_TRUE(doc);
    const auto read = [&](const char* expression) {
        return call(doc.Get(), kCallFunctionName,
            { CVariant(QStringLiteral("function () { return %1; }").arg(QLatin1String(expression))) })
            .toString();
    };
    const auto mouse = [](const char* type, int x, int y) {
        return QJsonObject { { QStringLiteral("type"), QLatin1String(type) }, { QStringLiteral("x"), x },
            { QStringLiteral("y"), y }, { QStringLiteral("button"), QStringLiteral("left") },
            { QStringLiteral("clickCount"), 1 } };
    };
    const auto key = [](const char* type) {
        QJsonObject params { { QStringLiteral("type"), QLatin1String(type) },
            { QStringLiteral("key"), QStringLiteral("q") }, { QStringLiteral("code"), QStringLiteral("KeyQ") },
            { QStringLiteral("windowsVirtualKeyCode"), 81 } };
        if (QLatin1String(type) == QLatin1String("keyDown"))
            params.insert(QStringLiteral("text"), QStringLiteral("q"));
        return params;
    };
    struct Event {
        const char* method;
        QJsonObject params;
    };
    struct Case {
        const char* what;
        QList<Event> events;
        const char* expression; // read in the page afterwards
        QString expected;
    };
    // The button's middle is (350, 170) and the field's (120, 32), in CSS pixels.
    const Case cases[] = {
        { "a key goes down in the page",
            { { "Input.dispatchKeyEvent", key("keyDown") }, { "Input.dispatchKeyEvent", key("keyUp") } },
            "this.getElementById('log').dataset.keys", QStringLiteral("q") },
        { "a click at CSS coordinates hits what is there",
            { { "Input.dispatchMouseEvent", mouse("mouseMoved", 350, 170) },
                { "Input.dispatchMouseEvent", mouse("mousePressed", 350, 170) },
                { "Input.dispatchMouseEvent", mouse("mouseReleased", 350, 170) } },
            "this.getElementById('log').dataset.clicked", QStringLiteral("350,170") },
        { "text of any script lands in the focused field",
            { { "Input.dispatchMouseEvent", mouse("mousePressed", 120, 32) },
                { "Input.dispatchMouseEvent", mouse("mouseReleased", 120, 32) },
                { "Input.insertText", { { QStringLiteral("text"), QStringLiteral("Grüße 東京") } } } },
            "this.getElementById('field').value", QStringLiteral("Grüße 東京") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Event& e : c.events) {
            VARIANT_BOOL taken = VARIANT_FALSE;
            EXPECT_EQ(host->DispatchInput(QString::fromLatin1(e.method),
                          QString::fromUtf8(QJsonDocument(e.params).toJson(QJsonDocument::Compact)), &taken),
                S_OK);
            EXPECT_EQ(taken, VARIANT_TRUE) << e.method;
        }
        EXPECT_EQ(read(c.expression), c.expected);
    }

    struct Refused {
        const char* what;
        const char* method;
        const char* params;
    };
    const Refused refused[] = {
        { "a script", "Runtime.evaluate", R"({"expression":"document.title = 'taken'"})" },
        { "a navigation", "Page.navigate", R"({"url":"http://127.0.0.1:9/taken"})" },
        { "a method spelt otherwise", "input.insertText", R"({"text":"taken"})" },
        { "parameters that are a list", "Input.insertText", R"(["taken"])" },
        { "parameters that are no JSON", "Input.insertText", "text=taken" },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        VARIANT_BOOL taken = VARIANT_TRUE;
        EXPECT_EQ(
            host->DispatchInput(QString::fromLatin1(r.method), QString::fromUtf8(r.params), &taken), E_INVALIDARG);
    }
    // The late-bound call, as the engine makes it, is refused the same way.
    CVariant unused;
    EXPECT_EQ(host->Invoke(kDispatchInput, DISPATCH_METHOD,
                  { CVariant("Runtime.evaluate"), CVariant(R"({"expression":"document.title = 'taken'"})") }, &unused),
        E_INVALIDARG);
    // The field still has the focus; nothing of the refused calls is in the page.
    EXPECT_EQ(read("document.activeElement.id"), QStringLiteral("field"));
    EXPECT_EQ(read("this.title + '|' + this.getElementById('field').value + '|' + location.href"),
        QStringLiteral("screen|Grüße 東京|") + s_pages->url("/screen"));
}

} // namespace
