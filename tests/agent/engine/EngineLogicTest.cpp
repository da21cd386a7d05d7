// The engine's logic against a fake browser host in this process: queue orders, the ways an
// attempt ends, retries, skipping, and the completion message rules.

#include "EngineFakes.h"

#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/MissingAction.h"

#include "platform/messages/Messages.h"
#include "platform/registry/Registry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace EngineTest;

class EngineLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is cleared before the host is registered, so values written by an earlier
        // test cannot carry over. BrowserVisibilityFollowsDebugModeAtEveryTick writes one such
        // value, the debug-mode flag.
        Platform::RegistryResetForTesting();
        // The cookie is kept so TearDown revokes exactly this registration.
        m_cookie = RegisterFakeHost();
        // Each test builds its own view against a freshly registered fake host and the fixture's
        // registry, controller, settings, progress and log. Review mode starts at 1, so tests see
        // review queues unless they change controller.review first.
        view = std::make_unique<CFacebookView>(registry, controller, settings, &progress, &log);
        ASSERT_TRUE(view->CreateView());
        controller.review = 1;
        // The int passed here is the phase's outcome and is not used. Tests read the outcome from
        // controller.events, as in "PhaseFinished:0", and only count finished phases here for
        // WaitForPhase.
        controller.onPhaseFinished = [this](int) { ++phasesFinished; };
    }
    void TearDown() override
    {
        // The view goes first, then the host registration it was created against, and the registry
        // is cleared last: SetUp's order in reverse.
        view.reset();
        RevokeFakeHost(m_cookie);
        Platform::RegistryResetForTesting();
    }

    // Only the network name varies. StartLogin chooses the login queue by m_orgName, and a name
    // with no registered login ends the phase at once, as ALoginWithNoActionFailsAtOnce shows.
    CUser User(const QString& network)
    {
        CUser user;
        user.m_orgName = network;
        user.m_id = QStringLiteral("1001");
        user.m_email = QStringLiteral("someone@example.org");
        return user;
    }
    bool WaitForPhase(int count = 1)
    {
        // Returns false when RunUntil gives up before count phases have finished. Callers wrap it
        // in ASSERT_TRUE so a hang becomes a failure.
        return RunUntil([&] { return phasesFinished >= count; });
    }
    // Gives the phase's whole order as it now stands: the current action first, then the queue.
    // Right after StartLogin in review mode this is {CLogin, CFriends, CLoginEnd}.
    QStringList QueuedNames() const
    {
        QStringList names;
        if (view->CurrentAction())
            names << view->CurrentAction()->GetName();
        for (const auto& action : view->Queue())
            names << action->GetName();
        return names;
    }

    LumiveilTest::TestEnvironment env;
    FakeClock clock;
    Engine::CActionRegistry registry;
    FakeController controller;
    Settings::CSettings settings;
    FakeProgress progress;
    FakeLog log;
    std::unique_ptr<CFacebookView> view;
    int phasesFinished = 0;

private:
    // Zero until SetUp registers the fake host.
    Platform::Com::DWORD m_cookie = 0;
};

// A step that never succeeds and lets the step time-out pass at once.
std::function<int(CWebAction&)> FailingStep(FakeClock& clock)
{
    // The clock is captured by reference, so the step must not outlive the fixture that owns it.
    return [&clock](CWebAction&) {
        // Jumping just past the step time-out lets the timer expire on the next check, so each
        // attempt fails after one call without real waiting. Returning 0 means the step is not
        // done.
        clock.Advance(Engine::kStepTimeoutMs + 1);
        return 0;
    };
}

TEST_F(EngineLogic, FacebookQueuesAreDerivedFromTheRegisteredTableInEachMode)
{
    // Registered as a table would: out of phase order on purpose, the places sort it.
    using Engine::QueuePlace;
    AddFacebookLoginAction(registry, QStringLiteral("Login::CLogin"));
    // Every step returns 0, so the first action of a queue stays current and the rest stay queued.
    // QueuedNames can then read the full order before Abort.
    for (const auto& [name, place] : std::initializer_list<std::pair<QString, QueuePlace>> {
             { QStringLiteral("Privacy::CLimitAudience"), QueuePlace::Settings },
             { QStringLiteral("Login::CLoginEnd"), QueuePlace::LoginEnd },
             { QStringLiteral("Friends::CFriends"), QueuePlace::FriendsList },
             { QStringLiteral("Privacy::CWhoCanFollowMe"), QueuePlace::Settings },
             { QStringLiteral("Apps::CApplications"), QueuePlace::Settings } })
        AddFacebookAction(registry, name, place)->step = [](CWebAction&) { return 0; }; // stays current
    AddAction(registry, QStringLiteral("Privacy::CPublicSearch")); // a factory only: queued by no table

    // Review mode decides where the friends list goes. In review it sits inside the login phase,
    // before CLoginEnd. In update mode it moves to the head of the settings phase. CPublicSearch
    // appears in neither, since it has no table entry.
    struct Case {
        int review;
        QStringList login;
        QStringList settings;
    };
    const Case cases[] = {
        { 1, { "CLogin", "CFriends", "CLoginEnd" }, { "CLimitAudience", "CWhoCanFollowMe", "CApplications" } },
        { 0, { "CLogin", "CLoginEnd" }, { "CFriends", "CLimitAudience", "CWhoCanFollowMe", "CApplications" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.review);
        controller.review = c.review;
        controller.runAll = true; // an update queues every action of the order
        view->StartLogin(User(QStringLiteral("Facebook")), c.review);
        EXPECT_EQ(QueuedNames(), c.login);
        // Abort clears the current action and the queue, so the next Start call begins from an
        // empty queue.
        view->Abort();
        view->StartSettings();
        EXPECT_EQ(QueuedNames(), c.settings);
        view->Abort();
        // Facebook's login queue comes from its registered table in both modes.
        // ANetworkThatRegisteredNothingQueuesNothing shows fromTable false when nothing is
        // registered.
        EXPECT_TRUE(registry.LoginQueue(Engine::Network::Facebook, c.review != 0).fromTable);
    }
    // The log names are the class names without namespace and leading C. Only Settings-place
    // actions count, so Friends is absent even though update mode runs it in the settings phase.
    EXPECT_EQ(registry.SettingsLogNames(Engine::Network::Facebook),
        (QStringList { "LimitAudience", "WhoCanFollowMe", "Applications" }))
        << "--only chooses among the settings phase's actions";
}

TEST_F(EngineLogic, ANetworkThatRegisteredNothingQueuesNothing)
{
    // Every network's queue comes from its table: a name registered without a network is
    // queued by none of them.
    registry = Engine::CActionRegistry();
    AddAction(registry, QStringLiteral("Privacy::CLimitAudience"));
    // Every network is checked in both modes. Each settings and login queue is empty, and no login
    // queue claims to come from a table.
    for (const Engine::Network network : Engine::kAllNetworks) {
        for (const bool review : { true, false }) {
            EXPECT_TRUE(registry.SettingsQueue(network, review).names.isEmpty());
            EXPECT_TRUE(registry.LoginQueue(network, review).names.isEmpty());
            EXPECT_FALSE(registry.LoginQueue(network, review).fromTable);
        }
        EXPECT_TRUE(registry.SettingsLogNames(network).isEmpty());
    }
}

TEST_F(EngineLogic, AQueuedNameThatMakesNoActionFailsThePhaseWithItsName)
{
    // before and after sit on either side of the broken entry. The run stops at the broken entry:
    // before runs once and after never runs.
    auto before = AddFacebookAction(registry, QStringLiteral("Privacy::CLimitAudience"));
    // In the table, but its factory makes nothing (as a line whose class cannot be built).
    registry.Register(Engine::Network::Facebook, QStringLiteral("Apps::CBringInfo"), Engine::QueuePlace::Settings,
        [](const Engine::CActionContext&) { return std::unique_ptr<CWebAction>(); });
    auto after = AddFacebookAction(registry, QStringLiteral("Privacy::CPublicSearch"));
    // Events, log, run counts and the phase counter are reset on each pass, so the update pass is
    // judged on its own.
    for (int review : { 1, 0 }) {
        SCOPED_TRACE(review);
        controller.events.clear();
        log.results.clear();
        controller.review = review;
        phasesFinished = 0;
        before->runs = after->runs = 0;
        view->StartSettings();
        ASSERT_TRUE(WaitForPhase());
        EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:0") })
            << "the run fails rather than leaving the action out";
        // Each log entry reads short name, success flag, reason. The second entry is the missing
        // action's failure, whose reason is built from the full registered name.
        ASSERT_EQ(log.results.size(), 2) << log.results.join(' ').toStdString();
        EXPECT_EQ(log.results[1],
            QStringLiteral("CBringInfo:0:") + Engine::CMissingAction::Reason(QStringLiteral("Apps::CBringInfo")));
        EXPECT_TRUE(log.results[1].contains(QStringLiteral("Apps::CBringInfo")));
        EXPECT_EQ(before->runs, 1);
        EXPECT_EQ(after->runs, 0);
        // The failed phase leaves no host alive.
        EXPECT_EQ(HostState().alive, 0);
    }
}

TEST_F(EngineLogic, UpdateQueuesOnlyActionsWhosePropertiesDifferUnlessAllMustRun)
{
    auto same = AddFacebookAction(registry, QStringLiteral("Privacy::CLimitAudience"));
    // The flag passed to FakeProperty marks a differing property. same has none set, and differs
    // has one.
    same->properties = { std::make_shared<FakeProperty>(false), std::make_shared<FakeProperty>(false) };
    auto differs = AddFacebookAction(registry, QStringLiteral("Privacy::CWhoCanFollowMe"));
    differs->properties = { std::make_shared<FakeProperty>(false), std::make_shared<FakeProperty>(true) };
    // An action with no properties is still queued in update mode, as the first expectation shows.
    auto none = AddFacebookAction(registry, QStringLiteral("Privacy::CPublicSearch"));
    for (auto* b : { same.get(), differs.get(), none.get() })
        b->step = [](CWebAction&) { return 0; };

    // Update mode without runAll drops only the action whose properties all match.
    controller.review = 0;
    view->StartSettings();
    EXPECT_EQ(QueuedNames(), (QStringList { QStringLiteral("CWhoCanFollowMe"), QStringLiteral("CPublicSearch") }));
    view->Abort();

    controller.runAll = true;
    view->StartSettings();
    EXPECT_EQ(QueuedNames(),
        (QStringList {
            QStringLiteral("CLimitAudience"), QStringLiteral("CWhoCanFollowMe"), QStringLiteral("CPublicSearch") }));
    view->Abort();

    controller.runAll = false;
    controller.review = 1; // a review reads everything
    view->StartSettings();
    // In review mode all three are queued even with runAll off.
    EXPECT_EQ(QueuedNames().size(), 3);
}

TEST_F(EngineLogic, LoginPhaseRunsEachActionInANewHostAndFinishes)
{
    AddFacebookLoginAction(registry, QStringLiteral("Login::CLogin"));
    AddFacebookAction(registry, QStringLiteral("Friends::CFriends"), Engine::QueuePlace::FriendsList);
    AddFacebookAction(registry, QStringLiteral("Login::CLoginEnd"), Engine::QueuePlace::LoginEnd);
    view->StartLogin(User(QStringLiteral("Facebook")), 1);
    // IsLoginPhase is 1 from StartLogin until the phase has finished.
    EXPECT_EQ(view->IsLoginPhase(), 1);
    ASSERT_TRUE(WaitForPhase());
    EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:1") });
    EXPECT_EQ(log.results,
        (QStringList { QStringLiteral("CLogin:1:"), QStringLiteral("CFriends:1:"), QStringLiteral("CLoginEnd:1:") }));
    // Three actions make three hosts, and none is alive at the end. Each action gets its own host,
    // and each host is released when its action ends.
    EXPECT_EQ(HostState().created, 3);
    EXPECT_EQ(HostState().alive, 0);
    // Progress steps once per finished action, over a range set from the queue length of 3. Hide
    // is the last call once the phase ends.
    EXPECT_EQ(progress.calls.count(QStringLiteral("StepIt")), 3);
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("Range:0..3")));
    EXPECT_EQ(progress.calls.back(), QStringLiteral("Hide"));
    EXPECT_EQ(view->IsLoginPhase(), 0);
    EXPECT_EQ(view->CurrentAction(), nullptr);
}

TEST_F(EngineLogic, UpdateLoginOfFacebookLeavesOutTheFriendsList)
{
    // A login step that never completes keeps the queue as StartLogin built it. Update mode (0)
    // leaves CFriends out of the login phase.
    AddFacebookLoginAction(registry, QStringLiteral("Login::CLogin"))->step = [](CWebAction&) { return 0; };
    AddFacebookAction(registry, QStringLiteral("Friends::CFriends"), Engine::QueuePlace::FriendsList);
    AddFacebookAction(registry, QStringLiteral("Login::CLoginEnd"), Engine::QueuePlace::LoginEnd);
    view->StartLogin(User(QStringLiteral("Facebook")), 0);
    EXPECT_EQ(QueuedNames(), (QStringList { QStringLiteral("CLogin"), QStringLiteral("CLoginEnd") }));
}

TEST_F(EngineLogic, ALoginWithNoActionFailsAtOnce)
{
    AddFacebookLoginAction(registry, QStringLiteral("Login::CLogin"));
    // CanLogIn holds only for a network with a registered login action.
    EXPECT_FALSE(view->CanLogIn(QStringLiteral("MySpace")));
    EXPECT_FALSE(view->CanLogIn(QStringLiteral("LinkedIn"))) << "no LinkedIn login is registered";
    EXPECT_TRUE(view->CanLogIn(QStringLiteral("Facebook")));
    // The phase fails inside the call itself: events are read with no wait, and no host was
    // created.
    view->StartLogin(User(QStringLiteral("MySpace")), 1);
    EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:0") })
        << "a login that never ran is no success";
    EXPECT_EQ(HostState().created, 0);
    EXPECT_EQ(view->CurrentAction(), nullptr);
    controller.network = QStringLiteral("facebook"); // names compare exactly: not Facebook
    view->StartSettings();
    // StartSettings likewise fails at once for a network name that matches no table.
    EXPECT_EQ(controller.events, (QStringList { QStringLiteral("PhaseFinished:0"), QStringLiteral("PhaseFinished:0") }))
        << "no settings of an unknown network were read";
    EXPECT_EQ(HostState().created, 0);
}

TEST_F(EngineLogic, StepTimeOutCountsFromTheStartOfTheStepTimerNotOfTheAction)
{
    // The page takes 25 s of clock time to load; the step then never succeeds.
    int loadingPolls = 0;
    HostState().readyState = QStringLiteral("loading");
    // The document reports "loading" for five polls, each moving the clock 5 s (25 s in all), and
    // then "complete".
    HostState().onGetDocument = [&] {
        if (++loadingPolls <= 5)
            clock.Advance(5000);
        else
            HostState().readyState = QStringLiteral("complete");
    };
    // Zero means the first step has not run yet. The clock has moved at least 25 s before that
    // step, so the recorded tick is never zero.
    std::uint32_t firstStepTick = 0;
    auto behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    // Each call moves the clock 7 s and fails. The time-out therefore lands within one step's 7 s
    // past kStepTimeoutMs, counted from the first call.
    behaviour->step = [&](CWebAction&) {
        if (!firstStepTick)
            firstStepTick = clock.now;
        clock.Advance(7000);
        return 0;
    };
    controller.network = QStringLiteral("Twitter");
    const std::uint32_t started = clock.now;
    view->StartSettings();
    ASSERT_TRUE(WaitForPhase());
    ASSERT_EQ(log.results, QStringList { QStringLiteral("CTwitterPrivacy:0:") });
    const std::uint32_t failedAt = log.times.front();
    // The first step comes after the whole 25 s load, so load time is not charged to the step
    // timer.
    EXPECT_GE(firstStepTick - started, 25000u);
    EXPECT_GE(failedAt - firstStepTick, Engine::kStepTimeoutMs);
    EXPECT_LT(failedAt - firstStepTick, Engine::kStepTimeoutMs + 7000);
    // Not unattended: no retry; optional: counted, then the phase goes on (and ends).
    EXPECT_EQ(behaviour->runs, 1);
    // A failed optional settings action is counted through CountActionFailure, and the phase still
    // finishes with success.
    EXPECT_EQ(
        controller.events, (QStringList { QStringLiteral("CountActionFailure"), QStringLiteral("PhaseFinished:1") }));
}

// A navigation a step starts itself (a submitted form, a page it loads) that never commits keeps
// the browser busy: the page time-out bounds it as it bounds the action's own page.
TEST_F(EngineLogic, ANavigationAStepStartedIsBoundedByThePageTimeOut)
{
    auto behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    behaviour->step = [&](CWebAction&) {
        // The step submits: from now on the browser is busy and nothing ever loads.
        HostState().busy = true;
        HostState().readyState = QStringLiteral("loading");
        // Each busy poll moves the clock a quarter of the page time-out. A browser that stays busy
        // therefore reaches the time-out after a few polls.
        HostState().onIsBusy = [&] { clock.Advance(Engine::kPageTimeoutMs / 4); };
        // The step reports itself done. The navigation it started never ends, so the action fails
        // with the reason "loading" instead of succeeding.
        return 1;
    };
    controller.network = QStringLiteral("Twitter");
    view->StartSettings();
    ASSERT_TRUE(WaitForPhase());
    EXPECT_EQ(log.results, QStringList { QStringLiteral("CTwitterPrivacy:0:loading") });
}

// A late completion message names an action by its serial number: one of an action that has
// ended is dropped even while another action is current.
TEST_F(EngineLogic, ACompletionOfAnEndedActionIsDroppedByItsSerial)
{
    auto behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    // The step never finishes, so the action stays current until Abort.
    behaviour->step = [](CWebAction&) { return 0; };
    controller.network = QStringLiteral("Twitter");
    view->StartSettings();
    CWebAction* first = view->CurrentAction();
    ASSERT_NE(first, nullptr);
    // Serial tells action instances apart. The second StartSettings builds a new instance with a
    // different serial.
    const std::uint64_t ended = first->Serial();
    view->Abort();
    view->StartSettings();
    CWebAction* current = view->CurrentAction();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current->Serial(), ended);
    // A success message (wParam 1) whose lParam carries the ended action's serial.
    Platform::PostMessage(view->GetHwnd(), view->CompletionMessage(), 1, Platform::LPARAM(ended));
    int ticks = 0;
    // The condition only counts iterations, giving the posted message time to be delivered before
    // the checks.
    RunUntil([&] { return ++ticks > 20; }, 3000);
    // The stale message neither ended the current action nor finished the phase.
    EXPECT_EQ(view->CurrentAction(), current);
    EXPECT_TRUE(controller.events.isEmpty());
}

struct PageCase {
    const char* readyState;
    bool handOutIncomplete;
    const char* expected; // log entry
    bool busy = false; // the host reports busy for good
};

// Each PageCase runs with a fresh fixture.
class PageTimeOut : public EngineLogic, public ::testing::WithParamInterface<PageCase> { };

TEST_P(PageTimeOut, FailsWithTheReasonOfTheDocumentsState)
{
    const PageCase c = GetParam();
    HostState().readyState = QString::fromLatin1(c.readyState);
    HostState().handOutIncomplete = c.handOutIncomplete;
    HostState().busy = c.busy;
    // Each document poll moves the clock a quarter of the page time-out, so a page that never
    // completes fails within a few polls.
    HostState().onGetDocument = [&] { clock.Advance(Engine::kPageTimeoutMs / 4); };
    // When the host stays busy, busy polls move the clock too, so even a complete document still
    // reaches the page time-out.
    HostState().onIsBusy = [&] {
        if (c.busy)
            clock.Advance(Engine::kPageTimeoutMs / 4);
    };
    AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    controller.network = QStringLiteral("Twitter");
    view->StartSettings();
    ASSERT_TRUE(WaitForPhase());
    EXPECT_EQ(log.results, QStringList { QString::fromLatin1(c.expected) });
}

// readyState matches without regard to case. "uninitialized" fails with "navigation", "loading"
// and "interactive" fail with "loading", and "complete" succeeds. A host that stays busy fails
// even with a complete document, reported as "loading".
INSTANTIATE_TEST_SUITE_P(Cases, PageTimeOut,
    ::testing::Values(PageCase { "uninitialized", true, "CTwitterPrivacy:0:navigation" },
        PageCase { "Uninitialized", true, "CTwitterPrivacy:0:navigation" },
        PageCase { "loading", true, "CTwitterPrivacy:0:loading" },
        PageCase { "interactive", true, "CTwitterPrivacy:0:loading" },
        PageCase { "loading", false, "CTwitterPrivacy:0:loading" },
        PageCase { "uninitialized", false, "CTwitterPrivacy:0:navigation" },
        PageCase { "Complete", true, "CTwitterPrivacy:1:" }, PageCase { "COMPLETE", false, "CTwitterPrivacy:1:" },
        // A page that keeps the browser busy still ends on the page time-out.
        PageCase { "uninitialized", false, "CTwitterPrivacy:0:navigation", true },
        PageCase { "loading", false, "CTwitterPrivacy:0:loading", true },
        PageCase { "complete", false, "CTwitterPrivacy:0:loading", true }));

// failures of 99 exceeds any attempt count used here, so every attempt fails. expectedEvents is
// controller.events joined with commas.
struct RetryCase {
    const char* label;
    bool unattended;
    bool login;
    int failures; // attempts that fail before one would succeed
    int expectedRuns;
    const char* expectedEvents;
};

class Retries : public EngineLogic, public ::testing::WithParamInterface<RetryCase> { };

TEST_P(Retries, FollowTheJobsKindAndTheActionsKind)
{
    const RetryCase c = GetParam();
    controller.unattended = c.unattended;
    controller.network = QStringLiteral("Twitter");
    int attempts = 0;
    // failures is copied into the step, while attempts is shared by reference across the action's
    // clones. Each failing attempt checks m_retryCount against the attempts before it and then
    // times out at once. Later attempts succeed with 1.
    auto step = [&, failures = c.failures](CWebAction& action) {
        if (++attempts <= failures) {
            EXPECT_EQ(action.m_retryCount, attempts - 1); // carried into every clone
            clock.Advance(Engine::kStepTimeoutMs + 1);
            return 0;
        }
        return 1;
    };
    std::shared_ptr<Behaviour> behaviour;
    // The settings action is registered in both cases. In a login case it is the action after the
    // login, and otherwise it is the one under test.
    auto after = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    if (c.login) {
        behaviour = AddTwitterLoginAction(registry, QStringLiteral("Twitter::CTwitterLogin"));
        behaviour->step = step;
        view->StartLogin(User(QStringLiteral("Twitter")), 1);
    } else {
        behaviour = after;
        behaviour->step = step;
        view->StartSettings();
    }
    ASSERT_TRUE(WaitForPhase()) << c.label;
    EXPECT_EQ(behaviour->runs, c.expectedRuns) << c.label;
    EXPECT_EQ(controller.events.join(u','), QString::fromLatin1(c.expectedEvents)) << c.label;
    // Every attempt builds a new host, so the host count equals the run count.
    EXPECT_EQ(HostState().created, c.expectedRuns) << "every attempt in a new host";
    EXPECT_TRUE(view->Queue().empty());
}

// Unattended settings stop after three attempts, count a failure, and the phase succeeds. With one
// failure, run 2 succeeds and nothing is counted. Interactive settings run once. An unattended
// login fails the phase after three attempts. An interactive login keeps retrying: 7 failures,
// then run 8 succeeds.
INSTANTIATE_TEST_SUITE_P(Cases, Retries,
    ::testing::Values(RetryCase { "unattended settings: three attempts, then skipped", true, false, 99, 3,
                          "CountActionFailure,PhaseFinished:1" },
        RetryCase { "unattended settings: second attempt works", true, false, 1, 2, "PhaseFinished:1" },
        RetryCase { "interactive settings: no retry", false, false, 99, 1, "CountActionFailure,PhaseFinished:1" },
        RetryCase { "unattended login: three attempts, then the run fails", true, true, 99, 3, "PhaseFinished:0" },
        RetryCase { "interactive login: retried without limit", false, true, 7, 8, "PhaseFinished:1" }));

TEST_F(EngineLogic, FailedLoginEmptiesTheQueueAndFailsThePhase)
{
    // Unattended, so the failing login gives up after its attempts instead of retrying without
    // limit.
    controller.unattended = true;
    AddFacebookLoginAction(registry, QStringLiteral("Login::CLogin"))->step = FailingStep(clock);
    auto friends = AddFacebookAction(registry, QStringLiteral("Friends::CFriends"), Engine::QueuePlace::FriendsList);
    auto end = AddFacebookAction(registry, QStringLiteral("Login::CLoginEnd"), Engine::QueuePlace::LoginEnd);
    view->StartLogin(User(QStringLiteral("Facebook")), 1);
    ASSERT_TRUE(WaitForPhase());
    EXPECT_EQ(controller.events, QStringList { QStringLiteral("PhaseFinished:0") });
    // After a failed login the rest of the login queue never runs.
    EXPECT_EQ(friends->runs, 0);
    EXPECT_EQ(end->runs, 0);
    EXPECT_TRUE(view->Queue().empty());
    EXPECT_EQ(view->CurrentAction(), nullptr);
}

TEST_F(EngineLogic, CompletionOfAnActionThatIsNotCurrentIsIgnored)
{
    auto behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    // Without clock movement the step timer never expires, so the action stays current for the
    // whole test.
    behaviour->step = [](CWebAction&) { return 0; }; // keeps running, no clock movement
    controller.network = QStringLiteral("Twitter");
    view->StartSettings();
    CWebAction* current = view->CurrentAction();
    ASSERT_NE(current, nullptr);
    // Built from the same behaviour but outside the view, so its serial names no action the view
    // holds.
    CTestAction stranger(behaviour);
    // The stranger's serial is ignored for both the failure and the success flag.
    for (Platform::WPARAM ok : { 0, 1 })
        Platform::PostMessage(view->GetHwnd(), view->CompletionMessage(), ok, Platform::LPARAM(stranger.Serial()));
    // A launch (no action) while an action is current is ignored too.
    Platform::PostMessage(view->GetHwnd(), view->CompletionMessage(), 1, 0);
    int ticks = 0;
    RunUntil([&] { return ++ticks > 20; }, 3000);
    EXPECT_EQ(view->CurrentAction(), current);
    EXPECT_TRUE(controller.events.isEmpty());
    // One run and no StepIt: no message ended the action or advanced progress.
    EXPECT_EQ(behaviour->runs, 1);
    EXPECT_EQ(progress.calls.count(QStringLiteral("StepIt")), 0);
}

TEST_F(EngineLogic, BrowserVisibilityFollowsDebugModeAtEveryTick)
{
    auto behaviour = AddTwitterAction(registry, QStringLiteral("Twitter::CTwitterPrivacy"));
    int calls = 0;
    // The debug flag is switched on during the second call, and the step succeeds on the fourth.
    // This gives ticks before and after the change.
    behaviour->step = [&](CWebAction&) {
        ++calls;
        if (calls == 2) {
            Platform::CRegKey key;
            key.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil"));
            key.SetDWORDValue(QStringLiteral("DebugMode"), 1);
        }
        return calls >= 4 ? 1 : 0;
    };
    controller.network = QStringLiteral("Twitter");
    view->StartSettings();
    ASSERT_TRUE(WaitForPhase());
    // Visibility is recorded once per tick. The first entry is hidden and the last is shown, so
    // the setting is read again at each tick rather than once at the start.
    ASSERT_GE(HostState().visibility.size(), 4);
    EXPECT_FALSE(HostState().visibility.front());
    EXPECT_TRUE(HostState().visibility.back());
}

TEST_F(EngineLogic, AbortDestroysEverythingAndHidesProgress)
{
    // Ten settings actions whose steps never finish.
    for (int i = 0; i < 10; ++i)
        AddFacebookAction(registry, QStringLiteral("Privacy::CSetting%1").arg(i))->step = [](CWebAction&) { return 0; };
    controller.network = QStringLiteral("Facebook");
    view->StartSettings();
    ASSERT_NE(view->CurrentAction(), nullptr);
    // One is current and the other nine are queued.
    EXPECT_EQ(view->Queue().size(), 9u);
    // Waits until a host exists, so Abort has a live host to destroy.
    RunUntil([] { return HostState().created > 0; });
    view->Abort();
    EXPECT_EQ(view->CurrentAction(), nullptr);
    EXPECT_TRUE(view->Queue().empty());
    EXPECT_EQ(HostState().alive, 0);
    EXPECT_EQ(progress.calls.back(), QStringLiteral("Hide"));
}

} // namespace
