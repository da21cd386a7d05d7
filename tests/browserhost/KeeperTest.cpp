// The browser keeper with real headless Chromium, spoken to as the hosts speak to it (DevTools
// over the keeper's socket): what a host may send, tabs that the hosts' pages open, a host
// that stops reading, and a host that arrives just as the keeper ends.

#include "browserhost/Keeper.h"
#include "browserhost/CdpConnection.h"
#include "platform/com/Peer.h"
#include "support/TestEnvironment.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace BrowserHost;

// Pages on loopback (a secure context, so they may take web locks): an opener with a link
// that opens a tab, and a page that holds the web lock named in its address for as long as
// it lives.
class CLockPages {
public:
    CLockPages()
    {
        m_server.Get("/opener", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<!DOCTYPE html><html><body>
<a id="blank" href="/holder?lock=by-link" target="_blank">open</a></body></html>)",
                "text/html");
        });
        m_server.Get("/holder", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<!DOCTYPE html><html><body><script>
navigator.locks.request(new URLSearchParams(location.search).get('lock'), () => new Promise(() => {}));
</script></body></html>)",
                "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~CLockPages()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// One host's connection to the keeper, and its tab.
struct HostLink {
    std::unique_ptr<CCdpConnection> cdp;
    QString target;
    QString session;

    // onEvent (when given) gets the browser's events for this host, on the reader thread.
    static HostLink Open(CCdpConnection::EventHandler onEvent = {})
    {
        HostLink link;
        QString error;
        const int fd = ConnectKeeper(&error);
        EXPECT_GE(fd, 0) << error.toStdString();
        if (fd < 0)
            return link;
        link.cdp = std::make_unique<CCdpConnection>(fd, fd);
        link.cdp->SetEventHandler(std::move(onEvent));
        link.cdp->Start();
        QJsonObject result;
        EXPECT_TRUE(link.cdp->Call(QStringLiteral("Target.createTarget"),
            { { QStringLiteral("url"), QStringLiteral("about:blank") } }, QString(), &result, &error, 30000))
            << error.toStdString();
        link.target = result.value(QLatin1String("targetId")).toString();
        EXPECT_TRUE(link.cdp->Call(QStringLiteral("Target.attachToTarget"),
            { { QStringLiteral("targetId"), link.target }, { QStringLiteral("flatten"), true } }, QString(), &result,
            &error, 30000))
            << error.toStdString();
        link.session = result.value(QLatin1String("sessionId")).toString();
        return link;
    }

    // Evaluates in the tab; the value, or the error text with an "error: " prefix.
    QString Evaluate(const QString& expression, bool userGesture = false, int timeoutMs = 20000)
    {
        QJsonObject result;
        QString error;
        if (!cdp->Call(QStringLiteral("Runtime.evaluate"),
                { { QStringLiteral("expression"), expression }, { QStringLiteral("returnByValue"), true },
                    { QStringLiteral("awaitPromise"), true }, { QStringLiteral("userGesture"), userGesture } },
                session, &result, &error, timeoutMs))
            return QStringLiteral("error: ") + error;
        return result.value(QLatin1String("result")).toObject().value(QLatin1String("value")).toVariant().toString();
    }

    bool Navigate(const QString& url)
    {
        // Page.navigate answers once the new document is committed; its load follows.
        QJsonObject result;
        if (!cdp->Call(QStringLiteral("Page.navigate"), { { QStringLiteral("url"), url } }, session, &result))
            return false;
        return Evaluate(QStringLiteral(
                   "document.readyState === 'complete' || new Promise(r => addEventListener('load', () => r(true)))"))
            == QLatin1String("true");
    }
};

class KeeperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_env = new LumiveilTest::TestEnvironment;
        qputenv("LUMIVEIL_BROWSER_KEEPER",
            QFile::encodeName(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilBrowserKeeper")));
        qputenv("LUMIVEIL_KEEPER_IDLE_MS", "3000");
    }
    static void TearDownTestSuite()
    {
        qunsetenv("LUMIVEIL_BROWSER_KEEPER");
        qunsetenv("LUMIVEIL_KEEPER_IDLE_MS");
        delete s_env;
        s_env = nullptr;
    }
    static inline LumiveilTest::TestEnvironment* s_env = nullptr;
};

TEST_F(KeeperTest, AHostMaySendOnlyWhatItNeedsOnWhatIsItsOwn)
{
    HostLink mine = HostLink::Open();
    HostLink other = HostLink::Open();
    ASSERT_FALSE(mine.session.isEmpty());
    ASSERT_FALSE(other.session.isEmpty());
    ASSERT_EQ(other.Evaluate(QStringLiteral("window.secret = 'theirs'; 1 + 1")), QStringLiteral("2"));

    struct Case {
        const char* what;
        const char* method;
        QJsonObject params;
        QString session;
    };
    const QJsonObject otherTab { { QStringLiteral("targetId"), other.target }, { QStringLiteral("flatten"), true } };
    const Case cases[] = {
        { "the list of every tab", "Target.getTargets", {}, {} },
        { "attaching to another host's tab", "Target.attachToTarget", otherTab, {} },
        { "closing another host's tab", "Target.closeTarget", { { QStringLiteral("targetId"), other.target } }, {} },
        { "another host's session", "Runtime.evaluate", { { QStringLiteral("expression"), QStringLiteral("secret") } },
            other.session },
        { "a second protocol endpoint", "Target.exposeDevToolsProtocol",
            { { QStringLiteral("targetId"), mine.target } }, {} },
        { "news of every tab", "Target.setDiscoverTargets", { { QStringLiteral("discover"), true } }, {} },
        { "the browser's version", "Browser.getVersion", {}, {} },
        { "closing the browser", "Browser.close", {}, {} },
        { "another host's window", "Browser.getWindowForTarget", { { QStringLiteral("targetId"), other.target } }, {} },
        { "a tab on the browser's settings", "Target.createTarget",
            { { QStringLiteral("url"), QStringLiteral("chrome://settings") } }, {} },
        { "a tab in another browser context", "Target.createTarget",
            { { QStringLiteral("url"), QStringLiteral("about:blank") },
                { QStringLiteral("browserContextId"), QStringLiteral("X") } },
            {} },
        { "loading the browser's settings", "Page.navigate",
            { { QStringLiteral("url"), QStringLiteral("about:settings") } }, mine.session },
        { "a command no host sends", "Network.getAllCookies", {}, mine.session },
        { "a picture other than the screencast", "Page.captureScreenshot", {}, mine.session },
        { "the screencast of another host's tab", "Page.startScreencast",
            { { QStringLiteral("format"), QStringLiteral("jpeg") } }, other.session },
        { "text into another host's page", "Input.insertText", { { QStringLiteral("text"), QStringLiteral("x") } },
            other.session },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject result;
        QString error;
        EXPECT_FALSE(mine.cdp->Call(QString::fromLatin1(c.method), c.params, c.session, &result, &error, 20000));
        // A refusal, answered at once: not a time-out, not a dropped connection.
        EXPECT_FALSE(mine.cdp->IsClosed());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(error, QStringLiteral("timed out"));
        EXPECT_NE(error, QStringLiteral("connection closed"));
    }
    // Both hosts go on as before; the other host's tab is still there.
    EXPECT_EQ(mine.Evaluate(QStringLiteral("typeof secret")), QStringLiteral("undefined"));
    EXPECT_EQ(other.Evaluate(QStringLiteral("secret")), QStringLiteral("theirs"));
}

// What a window that shows a host's page to a person needs passes on the host's own session:
// the screencast with the acknowledgement of its pictures, and composed text. The browser
// answers these, not the keeper.
TEST_F(KeeperTest, TheScreencastAndTextInputPassOnAHostsOwnSession)
{
    std::mutex mutex;
    std::condition_variable arrived;
    QList<QJsonValue> pictures; // the screencast's session numbers of the pictures
    HostLink mine = HostLink::Open([&](const QString& method, const QJsonObject& params, const QString&) {
        if (method != QLatin1String("Page.screencastFrame"))
            return;
        {
            std::lock_guard lock(mutex);
            pictures.append(params.value(QLatin1String("sessionId")));
        }
        arrived.notify_all();
    });
    ASSERT_FALSE(mine.session.isEmpty());
    ASSERT_EQ(mine.Evaluate(QStringLiteral("document.body.innerHTML = '<input id=\"f\">';"
                                           " document.getElementById('f').focus(); document.activeElement.id")),
        QStringLiteral("f"));
    const auto pass = [&](const char* method, const QJsonObject& params) {
        QJsonObject result;
        QString error;
        EXPECT_TRUE(mine.cdp->Call(QString::fromLatin1(method), params, mine.session, &result, &error, 20000))
            << method << ": " << error.toStdString();
    };
    pass("Page.startScreencast",
        { { QStringLiteral("format"), QStringLiteral("jpeg") }, { QStringLiteral("maxWidth"), 320 },
            { QStringLiteral("maxHeight"), 240 } });
    QJsonValue first;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !pictures.isEmpty(); }))
            << "no picture reached the host";
        first = pictures.front();
    }
    pass("Page.screencastFrameAck", { { QStringLiteral("sessionId"), first } });
    pass("Input.insertText", { { QStringLiteral("text"), QStringLiteral("Grüße 東京") } });
    EXPECT_EQ(mine.Evaluate(QStringLiteral("document.getElementById('f').value")), QStringLiteral("Grüße 東京"));
    pass("Page.stopScreencast", {});
}

// Whether some page of the browser holds the web lock (asked from a page of the same origin).
bool lockHeld(HostLink& asker, const QString& name)
{
    return asker.Evaluate(
               QStringLiteral("navigator.locks.query().then(s => s.held.some(l => l.name === '%1'))").arg(name))
        == QLatin1String("true");
}

TEST_F(KeeperTest, TabsOpenedByAHostsPagesCloseWithTheHost)
{
    CLockPages pages;
    HostLink opener = HostLink::Open();
    HostLink watcher = HostLink::Open();
    ASSERT_TRUE(opener.Navigate(pages.url("/opener")));
    ASSERT_TRUE(watcher.Navigate(pages.url("/opener")));

    // One tab by script, one by a link with a target: each page holds its lock while it lives.
    ASSERT_EQ(opener.Evaluate(QStringLiteral("!!window.open('/holder?lock=by-script')"), true), QStringLiteral("true"));
    ASSERT_EQ(opener.Evaluate(QStringLiteral("document.getElementById('blank').click(); true"), true),
        QStringLiteral("true"));
    for (const char* lock : { "by-script", "by-link" }) {
        // The lock is taken once the new tab has loaded: ask until then.
        const QString name = QString::fromLatin1(lock);
        EXPECT_EQ(watcher.Evaluate(QStringLiteral("(async () => { for (let i = 0; i < 200; ++i) {"
                                                  " const s = await navigator.locks.query();"
                                                  " if (s.held.some(l => l.name === '%1')) return true;"
                                                  " await new Promise(r => setTimeout(r, 50)); } return false; })()")
                                       .arg(name)),
            QStringLiteral("true"))
            << lock;
    }

    opener.cdp.reset(); // the host ends
    // Each lock is granted to the watcher once the tab that held it has closed.
    for (const char* lock : { "by-script", "by-link" }) {
        SCOPED_TRACE(lock);
        EXPECT_EQ(watcher.Evaluate(
                      QStringLiteral("navigator.locks.request('%1', () => 'granted')").arg(QString::fromLatin1(lock)),
                      false, 25000),
            QStringLiteral("granted"));
    }
    EXPECT_FALSE(lockHeld(watcher, QStringLiteral("by-script")));
}

// Reads the frames a raw host connection gets until the reply with this id.
QJsonObject readReply(int fd, CMessageSplitter& input, int id)
{
    char buffer[65536];
    for (;;) {
        QByteArray frame;
        while (input.next(&frame)) {
            const QJsonObject message = QJsonDocument::fromJson(frame).object();
            if (message.value(QLatin1String("id")).toInt() == id)
                return message;
        }
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 30000) <= 0)
            return {};
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        input.append(buffer, n);
    }
}

bool sendCommand(int fd, const QJsonObject& command)
{
    QByteArray bytes = QJsonDocument(command).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

TEST_F(KeeperTest, AHostThatStopsReadingIsDroppedAndTheOthersAreServed)
{
    QString error;
    const int stuck = ConnectKeeper(&error);
    ASSERT_GE(stuck, 0) << error.toStdString();
    CMessageSplitter input;
    ASSERT_TRUE(sendCommand(stuck,
        { { QStringLiteral("id"), 1 }, { QStringLiteral("method"), QStringLiteral("Target.createTarget") },
            { QStringLiteral("params"), QJsonObject { { QStringLiteral("url"), QStringLiteral("about:blank") } } } }));
    const QString target = readReply(stuck, input, 1)
                               .value(QLatin1String("result"))
                               .toObject()
                               .value(QLatin1String("targetId"))
                               .toString();
    ASSERT_FALSE(target.isEmpty());
    ASSERT_TRUE(sendCommand(stuck,
        { { QStringLiteral("id"), 2 }, { QStringLiteral("method"), QStringLiteral("Target.attachToTarget") },
            { QStringLiteral("params"),
                QJsonObject { { QStringLiteral("targetId"), target }, { QStringLiteral("flatten"), true } } } }));
    const QString session = readReply(stuck, input, 2)
                                .value(QLatin1String("result"))
                                .toObject()
                                .value(QLatin1String("sessionId"))
                                .toString();
    ASSERT_FALSE(session.isEmpty());

    // Asks for far more than the keeper holds for one host (1 MiB a reply), and reads nothing.
    constexpr int kAsked = 48;
    for (int i = 0; i < kAsked; ++i) {
        ASSERT_TRUE(sendCommand(stuck,
            { { QStringLiteral("id"), 100 + i }, { QStringLiteral("method"), QStringLiteral("Runtime.evaluate") },
                { QStringLiteral("sessionId"), session },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("expression"), QStringLiteral("'x'.repeat(1 << 20)") },
                        { QStringLiteral("returnByValue"), true } } } }));
    }

    // Another host is served meanwhile.
    HostLink other = HostLink::Open();
    ASSERT_FALSE(other.session.isEmpty());
    EXPECT_EQ(other.Evaluate(QStringLiteral("6 * 7")), QStringLiteral("42"));

    // The stuck host is dropped, still without reading: its connection is closed under it.
    pollfd hangUp { stuck, POLLRDHUP, 0 };
    ASSERT_EQ(::poll(&hangUp, 1, 60000), 1) << "the keeper kept the stuck host";
    EXPECT_TRUE(hangUp.revents & (POLLHUP | POLLRDHUP));
    // What it finds in its socket ends before all it asked for.
    qint64 received = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(stuck, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            break;
        received += n;
    }
    EXPECT_LT(received, qint64(kAsked) << 20);
    ::close(stuck);
    EXPECT_EQ(other.Evaluate(QStringLiteral("'still ' + 'here'")), QStringLiteral("still here"));
}

// Whether a process waits (blocked, "->") for the flock on path, as /proc/locks tells.
bool someoneWaitsForLock(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (line.contains("->") && line.contains("FLOCK") && line.contains(inode))
            return true;
    }
    return false;
}

// The keeper ends while a host reaches it: that host is turned away (never left waiting), the
// ending keeper can no longer be reached, and the next keeper, started by the host's retry
// while the ending one still holds the browser profile, waits for it and then serves.
TEST_F(KeeperTest, AHostArrivingAsTheKeeperEndsIsServedByTheNextKeeper)
{
    std::promise<int> arrived;
    std::future<int> late = arrived.get_future();
    // The ending keeper runs here, held before it lets the profile go until released (or the
    // test ends).
    struct Ending {
        std::promise<void> release;
        std::thread thread;
        bool released = false;
        void finish()
        {
            if (!std::exchange(released, true))
                release.set_value();
            if (thread.joinable())
                thread.join();
        }
        ~Ending() { finish(); }
    } ending;
    std::shared_future<void> released = ending.release.get_future().share();
    KeeperOptions options;
    options.idleMs = 0; // ends at once: nobody came
    options.onIdleEnd = [&] { arrived.set_value(Platform::Com::ConnectUnix(KeeperSocketPath())); };
    options.beforeProfileRelease = [released] { released.wait_for(std::chrono::seconds(60)); };
    ending.thread = std::thread([options] { RunKeeper(options); });

    // The host that arrived as the keeper decided to end sees its connection close unanswered.
    ASSERT_EQ(late.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the keeper did not start";
    const int fd = late.get();
    ASSERT_GE(fd, 0) << "the host did not reach the ending keeper";
    sendCommand(fd,
        { { QStringLiteral("id"), 1 }, { QStringLiteral("method"), QStringLiteral("Target.createTarget") },
            { QStringLiteral("params"), QJsonObject { { QStringLiteral("url"), QStringLiteral("about:blank") } } } });
    pollfd p { fd, POLLIN, 0 };
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the host was left waiting";
    char byte;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0) << "the ending keeper answered";
    ::close(fd);
    EXPECT_LT(Platform::Com::ConnectUnix(KeeperSocketPath()), 0) << "the ending keeper can still be reached";

    // The retry starts the next keeper while the ending one holds the profile.
    auto retry = std::async(std::launch::async, [] {
        QString error;
        return ConnectKeeper(&error);
    });
    const QString profileLock = BrowserProfileFolder() + QStringLiteral(".lock");
    bool waited = false;
    for (int i = 0; i < 2000 && !waited && retry.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++i)
        waited = someoneWaitsForLock(profileLock);
    EXPECT_TRUE(waited) << "the next keeper did not wait for the profile";
    ending.finish();
    const int next = retry.get();
    ASSERT_GE(next, 0) << "the retry found no keeper";
    CCdpConnection cdp(next, next);
    cdp.Start();
    QJsonObject result;
    QString error;
    EXPECT_TRUE(cdp.Call(QStringLiteral("Target.createTarget"),
        { { QStringLiteral("url"), QStringLiteral("about:blank") } }, QString(), &result, &error, 30000))
        << error.toStdString();
}

} // namespace
