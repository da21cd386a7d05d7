// The engine with the real browser host: an action that succeeds on a real page, a step
// time-out (shortened by the automatic-test setting), a host killed in the middle of an
// action, a host that stops answering and one killed while a call waits for it, and stray
// hosts ended before a new one starts.

#include "EngineFakes.h"
#include "PageServer.h"

#include "agent/engine/BrowserHostClient.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"

#include "browserhost/CdpConnection.h"
#include "browserhost/Keeper.h"
#include "platform/registry/Registry.h"

#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace EngineTest;
using H = Mshtml::CHtmlHelpers;

const char kHostName[] = "LqEngineRun";
constexpr std::uint32_t kTestStepTimeoutMs = 1500;
constexpr std::uint32_t kTestPageTimeoutMs = 4000;

const char kForm[] = R"(<!DOCTYPE html><html><body>
<form id="f"><input id="who" class="Who Field" name="who"><input id="agree" type="checkbox"></form>
</body></html>)";

// A page that holds a web lock of its own for as long as its tab lives, and names it.
const char kLockedPage[] = R"(<!DOCTYPE html><html><body><p id="lock"></p><script>
const name = 'tab-' + Math.random().toString(36).slice(2);
navigator.locks.request(name, () => new Promise(() => {}));
document.getElementById('lock').title = name;
</script></body></html>)";

// A page that records the keys it saw go down (a mark "?" for keys the browser did not make).
const char kKeysPage[] = R"(<!DOCTYPE html><html><head><title>keys</title></head><body>
<p id="log" data-keys=""></p><script>
addEventListener('keydown', (e) => { document.getElementById('log').dataset.keys += e.key + (e.isTrusted ? '' : '?'); });
</script></body></html>)";

// A call time-out short enough for a test, long enough for a host to start on a warm browser.
const char kTestCallTimeoutMs[] = "5000";

class EngineBrowser : public ::testing::Test {
protected:
    static void SetStepTimeout(std::uint32_t ms)
    {
        Platform::CRegKey key;
        ASSERT_EQ(
            key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest")),
            Platform::ERROR_SUCCESS);
        key.SetDWORDValue(QStringLiteral("StepTimeoutMs"), ms);
    }
    static void SetPageTimeout(std::uint32_t ms)
    {
        Platform::CRegKey key;
        ASSERT_EQ(
            key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest")),
            Platform::ERROR_SUCCESS);
        key.SetDWORDValue(QStringLiteral("PageTimeoutMs"), ms);
    }

    static void SetUpTestSuite()
    {
        s_env = new LumiveilTest::TestEnvironment;
        qputenv("LUMIVEIL_HOST_IDLE_MS", "300");
        qputenv("LUMIVEIL_KEEPER_IDLE_MS", "4000");
        Platform::RegistryResetForTesting();
        Engine::State().hostExecutableName.clear();
        s_link = new QString(InstallTestHost(s_env->root(), QString::fromLatin1(kHostName)));
        ASSERT_FALSE(s_link->isEmpty());
        Platform::CRegKey key;
        ASSERT_EQ(
            key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest")),
            Platform::ERROR_SUCCESS);
        key.SetDWORDValue(QStringLiteral("Enabled"), 1);
        key.SetDWORDValue(QStringLiteral("StepTimeoutMs"), kTestStepTimeoutMs);
        SetPageTimeout(kTestPageTimeoutMs);
        s_server = new CPageServer;
        s_server->Add("/form", kForm);
        s_server->Add("/locked", kLockedPage);
        s_server->Add("/keys", kKeysPage);
        WarmBrowser();
    }
    // The first host starts the browser, which takes seconds on a loaded machine; the tests'
    // short page time-out is about pages, not about that.
    static void WarmBrowser()
    {
        Platform::Com::ComPtr<BrowserHost::IBrowserHost> host;
        ASSERT_TRUE(Platform::Com::SUCCEEDED(BrowserHost::CreateBrowserHost(&host)));
        host->Navigate(s_server->Url("/form"));
        Platform::Com::ComPtr<Platform::Com::IDispatch> document;
        QElapsedTimer waited;
        waited.start();
        while (Platform::Com::FAILED(host->GetDocument(&document)) && waited.elapsed() < 60000)
            QThread::msleep(20);
        ASSERT_TRUE(document) << "the browser did not start";
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        Engine::EndStrayHosts(QString::fromLatin1(kHostName));
        Engine::State().hostExecutableName.clear();
        Platform::RegistryResetForTesting();
        delete s_link;
        delete s_env;
        s_env = nullptr;
    }
    void SetUp() override
    {
        SetPageTimeout(kTestPageTimeoutMs);
        SetStepTimeout(kTestStepTimeoutMs);
        view = std::make_unique<CFacebookView>(registry, controller, settings, &progress, &log);
        ASSERT_TRUE(view->CreateView());
        controller.review = 1;
        controller.network = QStringLiteral("Twitter");
        controller.onPhaseFinished = [this](int) { ++phases; };
        behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
        behaviour->page = s_server->Url("/form");
    }
    void TearDown() override { view.reset(); }

    static QList<qint64> Hosts() { return Engine::FindHostProcesses(QString::fromLatin1(kHostName)); }

    // A new tab in the keeper, as a host opens one, asks for the web lock that a page held:
    // "granted" once that page's tab is closed.
    static QString AskForLock(const QString& name)
    {
        QString error;
        const int fd = BrowserHost::ConnectKeeper(&error);
        if (fd < 0)
            return QStringLiteral("no keeper: ") + error;
        BrowserHost::CCdpConnection cdp(fd, fd);
        cdp.Start();
        QJsonObject result;
        if (!cdp.Call(QStringLiteral("Target.createTarget"),
                { { QStringLiteral("url"), QStringLiteral("about:blank") } }, QString(), &result, &error)
            || !cdp.Call(QStringLiteral("Target.attachToTarget"),
                { { QStringLiteral("targetId"), result.value(QLatin1String("targetId")) },
                    { QStringLiteral("flatten"), true } },
                QString(), &result, &error))
            return QStringLiteral("no tab: ") + error;
        const QString session = result.value(QLatin1String("sessionId")).toString();
        // The same origin as the page that held the lock.
        if (!cdp.Call(QStringLiteral("Page.navigate"), { { QStringLiteral("url"), s_server->Url("/form") } }, session,
                &result, &error))
            return QStringLiteral("no page: ") + error;
        if (!cdp.Call(QStringLiteral("Runtime.evaluate"),
                { { QStringLiteral("expression"),
                      QStringLiteral("navigator.locks.request('%1', () => 'granted')").arg(name) },
                    { QStringLiteral("awaitPromise"), true }, { QStringLiteral("returnByValue"), true } },
                session, &result, &error, 30000))
            return QStringLiteral("not granted: ") + error;
        return result.value(QLatin1String("result")).toObject().value(QLatin1String("value")).toString();
    }

    // Runs an unattended action whose first attempt breaks its host with breakHost (given the
    // host's processes, on the engine's thread in the action's step), and checks that the
    // attempt fails, that the retry runs in a new host, that the broken host is gone (the
    // stray-host clean-up), and that the keeper closed its tab and still serves.
    void ExpectAttemptFailsAndRetryRunsInANewHost(
        const std::function<void(CWebAction&, const QList<qint64>&)>& breakHost)
    {
        SetPageTimeout(10000);
        qputenv("LUMIVEIL_COM_CALL_TIMEOUT_MS", kTestCallTimeoutMs);
        controller.unattended = true;
        behaviour->page = s_server->Url("/locked");
        // The step may take a while to break the host; the attempt is to fail for the host, not
        // on the step time-out.
        SetStepTimeout(30000);
        QList<qint64> broken;
        QList<qint64> second;
        QString lock;
        // Another host of the keeper, connected for the whole run: the keeper must serve it and
        // new hosts while the broken one is failed and replaced (and does not end for want of
        // hosts while the attempt waits out its page time-out).
        int bystander = -1;
        behaviour->step = [&](CWebAction& action) {
            if (broken.isEmpty()) {
                Mshtml::CDispatchDriver document = action.View()->GetDocument();
                lock = Mshtml::CDispatchDriver(
                    document.Invoke(QStringLiteral("getElementById"), { QStringLiteral("lock") }).toDispatch())
                           .GetString(QStringLiteral("title"));
                bystander = BrowserHost::ConnectKeeper();
                broken = Hosts();
                breakHost(action, broken);
                return 0;
            }
            second = Hosts();
            return 1;
        };

        // A guard against a run that waits for ever on a stopped host: it kills the host after
        // a minute, and the test then fails.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool guardFired = false;
        std::thread guard([&] {
            std::unique_lock guardLock(mutex);
            if (finished.wait_for(guardLock, std::chrono::seconds(60), [&] { return done; }))
                return;
            guardFired = true;
            for (qint64 pid : broken)
                ::kill(pid_t(pid), SIGKILL);
        });
        view->StartSettings();
        const bool ended = RunUntil([&] { return phases > 0; }, 120000);
        {
            std::lock_guard guardLock(mutex);
            done = true;
        }
        finished.notify_all();
        guard.join();
        qunsetenv("LUMIVEIL_COM_CALL_TIMEOUT_MS");
        SetStepTimeout(kTestStepTimeoutMs);

        ASSERT_TRUE(ended);
        EXPECT_FALSE(guardFired) << "the engine waited on the broken host";
        ASSERT_EQ(broken.size(), 1);
        ASSERT_EQ(second.size(), 1);
        EXPECT_NE(broken.front(), second.front());
        EXPECT_EQ(log.results,
            (QStringList { QStringLiteral("CTwitterPrivacy:0:loading"), QStringLiteral("CTwitterPrivacy:1:") }));
        EXPECT_EQ(behaviour->runs, 2);
        EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:1") });
        EXPECT_FALSE(Hosts().contains(broken.front())) << "the broken host was left running";

        ASSERT_FALSE(lock.isEmpty());
        EXPECT_EQ(AskForLock(lock), QStringLiteral("granted")) << "the broken host's tab is still open";
        // The keeper that served the broken host still runs and still serves the bystander.
        ASSERT_GE(bystander, 0);
        ucred keeper {};
        socklen_t size = sizeof keeper;
        ASSERT_EQ(::getsockopt(bystander, SOL_SOCKET, SO_PEERCRED, &keeper, &size), 0);
        EXPECT_EQ(::kill(keeper.pid, 0), 0) << "the keeper did not outlive the broken host";
        pollfd hangUp { bystander, POLLRDHUP, 0 };
        EXPECT_EQ(::poll(&hangUp, 1, 0), 0) << "the keeper dropped another host";
        ::close(bystander);
    }

    static inline LumiveilTest::TestEnvironment* s_env = nullptr;
    static inline CPageServer* s_server = nullptr;
    static inline QString* s_link = nullptr;
    Engine::CActionRegistry registry;
    FakeController controller;
    Settings::CSettings settings;
    FakeProgress progress;
    FakeLog log;
    std::unique_ptr<CFacebookView> view;
    std::shared_ptr<Behaviour> behaviour;
    int phases = 0;
};

TEST_F(EngineBrowser, ActionWorksThroughItsStepsOnTheRealPage)
{
    QString readBack;
    bool checked = false;
    behaviour->step = [&](CWebAction& action) {
        Mshtml::CDispatchDriver document = action.View()->GetDocument();
        const auto field = H::FindByTagAndClass(document, QStringLiteral("input"), QStringLiteral("who field"));
        if (!field)
            return 0;
        H::SetValue(field, QStringLiteral("someone"));
        readBack = H::GetValue(H::FindByNameAttribute(document, QStringLiteral("who")));
        const auto box = H::FirstByName(document, QStringLiteral("who"));
        H::SetCheckState(
            document.Invoke(QStringLiteral("getElementById"), { QStringLiteral("agree") }).toDispatch(), true);
        H::GetCheckState(
            document.Invoke(QStringLiteral("getElementById"), { QStringLiteral("agree") }).toDispatch(), &checked);
        return box ? 1 : 0;
    };
    view->StartSettings();
    ASSERT_TRUE(RunUntil([&] { return phases > 0; }, 60000));
    EXPECT_EQ(log.results, QStringList { QStringLiteral("CTwitterPrivacy:1:") });
    EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:1") });
    EXPECT_EQ(readBack, QStringLiteral("someone"));
    EXPECT_TRUE(checked);
}

TEST_F(EngineBrowser, StepThatNeverSucceedsFailsOnTheStepTimeOut)
{
    std::uint32_t firstStep = 0;
    behaviour->step = [&](CWebAction& action) {
        if (!firstStep)
            firstStep = Engine::GetTickCount();
        return H::FindByClassInDocument(action.View()->GetDocument(), QStringLiteral("never-there")) ? 1 : 0;
    };
    view->StartSettings();
    ASSERT_TRUE(RunUntil([&] { return phases > 0; }, 60000));
    ASSERT_EQ(log.results, QStringList { QStringLiteral("CTwitterPrivacy:0:") });
    EXPECT_GE(log.times.front() - firstStep + 60, kTestStepTimeoutMs); // the step timer starts one tick before
    EXPECT_EQ(behaviour->runs, 1);
    EXPECT_EQ(
        controller.events, (QStringList { QStringLiteral("CountActionFailure"), QStringLiteral("PhaseFinished:1") }));
}

TEST_F(EngineBrowser, HostKilledMidActionFailsTheAttemptAndTheRetryRunsInANewHost)
{
    // The retry starts a new host while the keeper is still closing the dead one's tab: on a
    // loaded machine that takes seconds, which the tests' short page time-out does not allow for.
    SetPageTimeout(10000);
    controller.unattended = true;
    QList<qint64> killed;
    QList<qint64> second;
    behaviour->step = [&](CWebAction&) {
        if (killed.isEmpty()) {
            killed = Hosts();
            for (qint64 pid : killed)
                ::kill(pid_t(pid), SIGKILL);
            return 0;
        }
        second = Hosts();
        return 1;
    };
    view->StartSettings();
    ASSERT_TRUE(RunUntil([&] { return phases > 0; }, 90000));
    ASSERT_EQ(killed.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(killed.front(), second.front());
    EXPECT_EQ(log.results,
        (QStringList { QStringLiteral("CTwitterPrivacy:0:loading"), QStringLiteral("CTwitterPrivacy:1:") }));
    EXPECT_EQ(behaviour->runs, 2);
    EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:1") });
}

TEST_F(EngineBrowser, HostThatStopsAnsweringFailsTheAttemptOnTheCallTimeOutAndTheRetryRunsInANewHost)
{
    ExpectAttemptFailsAndRetryRunsInANewHost([](CWebAction&, const QList<qint64>& hosts) {
        for (qint64 pid : hosts)
            ::kill(pid_t(pid), SIGSTOP);
    });
}

TEST_F(EngineBrowser, HostKilledWhileACallWaitsForItFailsTheAttemptAndTheRetryRunsInANewHost)
{
    ExpectAttemptFailsAndRetryRunsInANewHost([](CWebAction& action, const QList<qint64>& hosts) {
        // The host is held while the engine's call reaches it, and killed while the call waits.
        for (qint64 pid : hosts)
            ::kill(pid_t(pid), SIGSTOP);
        std::thread killer([hosts] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            for (qint64 pid : hosts)
                ::kill(pid_t(pid), SIGKILL);
        });
        action.View()->GetDocument();
        killer.join();
    });
}

TEST_F(EngineBrowser, StrayHostsAreEndedBeforeANewOneStarts)
{
    // A host left running: started by hand and told to stay a minute without objects.
    QProcess stray;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIVEIL_HOST_IDLE_MS"), QStringLiteral("60000"));
    stray.setProcessEnvironment(environment);
    stray.start(*s_link, {});
    ASSERT_TRUE(stray.waitForStarted());
    ASSERT_TRUE(RunUntil([&] { return Hosts().contains(stray.processId()); }, 10000));

    EXPECT_EQ(Engine::HostExecutableName(), QString::fromLatin1(kHostName));
    // The page time counts from the start of the action, and so includes the clean-up's two
    // seconds of waiting for the stray host: allow for that and a cold browser.
    SetPageTimeout(15000);
    QList<qint64> during;
    behaviour->step = [&](CWebAction&) {
        during = Hosts();
        return 1;
    };
    view->StartSettings();
    ASSERT_TRUE(RunUntil([&] { return phases > 0; }, 60000));
    stray.waitForFinished(5000);
    EXPECT_EQ(stray.state(), QProcess::NotRunning);
    EXPECT_FALSE(during.contains(stray.processId()));
    EXPECT_EQ(during.size(), 1);
    EXPECT_EQ(log.results, QStringList { QStringLiteral("CTwitterPrivacy:1:") });
}

// The view's browser screen, as the security check's window uses it: nothing without a host;
// with one, pictures of its page and input that reaches the page (and nothing but input); and
// when the next attempt's host replaces it, pictures of the new host with sequences that go on
// growing, so that the window takes them as newer.
TEST_F(EngineBrowser, BrowserScreenShowsTheCurrentHostsPageAndTakesInput)
{
    Engine::IBrowserScreen* screen = view->BrowserScreen();
    ASSERT_NE(screen, nullptr);
    Engine::ScreenFrame frame;
    const QJsonObject text { { QStringLiteral("text"), QStringLiteral("x") } };
    EXPECT_FALSE(screen->StartScreencast(640, 480));
    EXPECT_FALSE(screen->NextFrame(0, &frame));
    EXPECT_FALSE(screen->DispatchInput(QStringLiteral("Input.insertText"), text));

    const QString url = s_server->Url("/keys");
    view->Navigate(&url);
    ASSERT_TRUE(RunUntil([&] { return bool(view->GetDocument()); }, 20000));
    ASSERT_TRUE(screen->StartScreencast(640, 480));
    const auto frameAfter = [&](qint64 after) {
        Engine::ScreenFrame next;
        RunUntil([&] { return screen->NextFrame(after, &next); }, 10000);
        return next;
    };
    const Engine::ScreenFrame first = frameAfter(0);
    ASSERT_GT(first.sequence, 0);
    EXPECT_TRUE(first.jpeg.startsWith("\xFF\xD8")) << "not a JPEG";
    EXPECT_GT(first.cssWidth, 0);
    EXPECT_GT(first.cssHeight, 0);

    for (const char* type : { "keyDown", "keyUp" }) {
        QJsonObject key { { QStringLiteral("type"), QLatin1String(type) },
            { QStringLiteral("key"), QStringLiteral("q") }, { QStringLiteral("code"), QStringLiteral("KeyQ") },
            { QStringLiteral("windowsVirtualKeyCode"), 81 } };
        if (QLatin1String(type) == QLatin1String("keyDown"))
            key.insert(QStringLiteral("text"), QStringLiteral("q"));
        EXPECT_TRUE(screen->DispatchInput(QStringLiteral("Input.dispatchKeyEvent"), key)) << type;
    }
    EXPECT_FALSE(screen->DispatchInput(QStringLiteral("Runtime.evaluate"),
        { { QStringLiteral("expression"), QStringLiteral("document.title = 'taken'") } }));
    Mshtml::CDispatchDriver document = view->GetDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(Mshtml::CDispatchDriver(
                  document.Invoke(QStringLiteral("getElementById"), { QStringLiteral("log") }).toDispatch())
                  .Invoke(QStringLiteral("getAttribute"), { QStringLiteral("data-keys") })
                  .toString(),
        QStringLiteral("q"));
    EXPECT_EQ(document.GetString(QStringLiteral("title")), QStringLiteral("keys"));

    // The next attempt runs in a new host.
    view->Browser().Release();
    view->Navigate(&url);
    ASSERT_TRUE(RunUntil([&] { return bool(view->GetDocument()); }, 20000));
    const Engine::ScreenFrame next = frameAfter(first.sequence);
    EXPECT_GT(next.sequence, first.sequence) << "no picture of the new host's page";
    EXPECT_TRUE(next.jpeg.startsWith("\xFF\xD8"));

    screen->StopScreencast();
    EXPECT_FALSE(screen->NextFrame(0, &frame));
}

} // namespace
