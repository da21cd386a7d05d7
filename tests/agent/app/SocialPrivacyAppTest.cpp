// The COM object as the host uses it: creation builds the agent, the four methods, the empty
// event connection point, and release.

#include "AppFakes.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/AgentModule.h"
#include "agent/app/SocialPrivacyApp.h"
#include "agent/app/TrayIcon.h"

#include "agent/engine/FacebookView.h"

#include "platform/registry/Registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Platform::Com;
using namespace AppTest;

namespace {

// An event sink that would notice a call.
class Sink final : public IDispatch, public CRefCounted {
public:
    LUMIVEIL_COM_REFCOUNT
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Hands out only IUnknown and IDispatch, adding a reference for each successful query; any
        // other id clears the output and fails.
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // No name resolves, so a caller can reach members only by DISPID.
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, WORD, const QList<CVariant>&, CVariant*) override
    {
        // Counts every Invoke whatever its id; the events test expects the count to stay at 0.
        ++calls;
        return S_OK;
    }
    int calls = 0;
};

// Lets posted window messages reach their windows.
void Pump()
{
    // Several passes let messages posted while one pass runs, such as those Execute posts, also be
    // handled.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SocialPrivacyAppTest : public ::testing::Test {
protected:
    // The agent gets this fixture's scripted prompts and admin, and the scheduler hook is off, so
    // no tick queues a job behind a test's back.
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        App::AgentOptions options;
        options.prompts = &m_prompts;
        options.adminPrompts = &m_admin;
        options.hooks.scheduler = false;
        App::CAgent::Instance().SetObjectOptions(options);
    }
    void TearDown() override
    {
        // Restores default options, so the next agent holds no pointers into this fixture's
        // members once they are destroyed.
        App::CAgent::Instance().SetObjectOptions({});
        Platform::RegistryResetForTesting();
    }

    // Goes through the class factory as the host would; EXPECT is used because the helper returns
    // a value, and on failure the empty pointer trips the caller's ASSERT_TRUE(app).
    ComPtr<App::IVTRSocialPrivacyApp> Create()
    {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(
            CFacebookModule::GetClassObject(App::CLSID_SocialPrivacyApp, IID_IClassFactory, factory.ReceiveVoid()),
            S_OK);
        ComPtr<App::IVTRSocialPrivacyApp> app;
        EXPECT_EQ(factory->CreateInstance(nullptr, App::IID_IVTRSocialPrivacyApp, app.ReceiveVoid()), S_OK);
        return app;
    }

    LumiveilTest::TestEnvironment m_env;
    ScriptedPrompts m_prompts;
    PassingAdmin m_admin;
};

std::pair<VARIANT_BOOL, VARIANT_BOOL> State(App::IVTRSocialPrivacyApp& app, long command)
{
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so an output the method leaves untouched fails
    // the comparison.
    VARIANT_BOOL visible = 7, enabled = 7;
    EXPECT_EQ(app.GetMenuCommandState(command, &visible, &enabled), S_OK);
    return { visible, enabled };
}

TEST_F(SocialPrivacyAppTest, CreationWithoutAccountsOpensTheChooserAndReleaseTearsDown)
{
    {
        // The inner scope releases the app at its closing brace: CanUnloadNow is S_FALSE while it
        // is held and S_OK after, when the agent is gone.
        auto app = Create();
        ASSERT_TRUE(app);
        EXPECT_TRUE(App::CAgent::Instance().IsCreated());
        EXPECT_EQ(App::ProductIdentifierString(), App::ProductIdentifier());
        // value(0) yields an empty string when nothing was shown, so the check fails instead of
        // indexing past the end.
        EXPECT_EQ(m_prompts.shown.value(0), QStringLiteral("chooser:0:0")) << "no account yet: the chooser opens";
        EXPECT_EQ(CFacebookModule::CanUnloadNow(), S_FALSE);
    }
    EXPECT_FALSE(App::CAgent::Instance().IsCreated());
    EXPECT_EQ(CFacebookModule::CanUnloadNow(), S_OK);
}

TEST_F(SocialPrivacyAppTest, CommandStatesAndExecute)
{
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    auto app = Create();
    ASSERT_TRUE(app);
    EXPECT_TRUE(m_prompts.shown.isEmpty()) << "an account exists: nothing opens at creation";

    // Idle with one account: commands 1 and 5 are hidden but enabled, 2 and 3 are visible and
    // enabled, and 0 and 6 are hidden and disabled.
    EXPECT_EQ(State(*app.Get(), 1), std::make_pair(VARIANT_FALSE, VARIANT_TRUE));
    EXPECT_EQ(State(*app.Get(), 2), std::make_pair(VARIANT_TRUE, VARIANT_TRUE));
    EXPECT_EQ(State(*app.Get(), 3), std::make_pair(VARIANT_TRUE, VARIANT_TRUE));
    EXPECT_EQ(State(*app.Get(), 5), std::make_pair(VARIANT_FALSE, VARIANT_TRUE));
    EXPECT_EQ(State(*app.Get(), 0), std::make_pair(VARIANT_FALSE, VARIANT_FALSE));
    EXPECT_EQ(State(*app.Get(), 6), std::make_pair(VARIANT_FALSE, VARIANT_FALSE));

    // A scheduled scan: an unattended job is current.
    CMainDlg* dlg = App::CAgent::Instance().MainDlg();
    // A queued scan makes an unattended job current, which shows command 5 and hides 2 and 3;
    // StopRunningTasks clears it before the next checks.
    dlg->QueueJob(ScanJob(QStringLiteral("Facebook"), QStringLiteral("1001")));
    EXPECT_EQ(State(*app.Get(), 5), std::make_pair(VARIANT_TRUE, VARIANT_TRUE));
    EXPECT_EQ(State(*app.Get(), 2).first, VARIANT_FALSE);
    EXPECT_EQ(State(*app.Get(), 3).first, VARIANT_FALSE);
    dlg->StopRunningTasks();

    // Any non-null pointer counts as a modal window and disables commands 1 to 5; the int only
    // supplies an address.
    int sheet = 0;
    dlg->SetModalWindow(&sheet);
    for (long command = 1; command <= 5; ++command)
        EXPECT_EQ(State(*app.Get(), command).second, VARIANT_FALSE) << command;
    dlg->SetModalWindow(nullptr);

    // Execute(6) succeeds but opens nothing. Execute(1) only posts, so the chooser appears after
    // Pump, even though command 1 is hidden.
    EXPECT_EQ(app->Execute(6), S_OK);
    Pump();
    EXPECT_TRUE(m_prompts.shown.isEmpty());
    EXPECT_EQ(app->Execute(1), S_OK);
    EXPECT_TRUE(m_prompts.shown.isEmpty()) << "Execute only posts the command";
    Pump();
    EXPECT_EQ(m_prompts.shown, QStringList { QStringLiteral("chooser:0:0") }) << "Login As... runs though never shown";
    EXPECT_EQ(app->Execute(2), S_OK);
    Pump();
    EXPECT_EQ(m_prompts.shown.value(1), QStringLiteral("notifications"));
}

TEST_F(SocialPrivacyAppTest, TrayIconAndMenuThroughDispatch)
{
    auto app = Create();
    ASSERT_TRUE(app);
    CTrayIcon* tray = App::CAgent::Instance().Tray();
    ASSERT_TRUE(tray && tray->IsWindow());
    EXPECT_EQ(tray->ClassName(), QStringLiteral("LumiveilTray"));
    EXPECT_FALSE(tray->IsIconShown());
    EXPECT_EQ(app->EnableTrayIcon(VARIANT_FALSE), S_OK);
    EXPECT_EQ(tray->IconsAdded(), 0);

    // The all-lower-case name resolves to DISPID 1, the same method as EnableTrayIcon.
    DISPID id = 0;
    ASSERT_EQ(app->GetIDsOfNames(QStringLiteral("enabletrayicon"), &id), S_OK);
    EXPECT_EQ(id, 1);
    // Invoking DISPID 1 with true shows the icon; the direct second enable leaves IconsAdded at 1.
    ASSERT_EQ(app->Invoke(id, DISPATCH_METHOD, { CVariant(true) }, nullptr), S_OK);
    ASSERT_EQ(app->EnableTrayIcon(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(tray->IsIconShown());
    EXPECT_EQ(tray->IconsAdded(), 1) << "a second enable adds no second icon";
    ASSERT_EQ(app->Invoke(2, DISPATCH_METHOD, { CVariant(true) }, nullptr), S_OK);
    EXPECT_TRUE(tray->IsMenuEnabled());
    CVariant state;
    // DISPID 3 returns command 1's state as a list of [visible, enabled]: 0 and -1, the
    // VARIANT_FALSE and VARIANT_TRUE found by State earlier; DISPID 5 is no member.
    ASSERT_EQ(app->Invoke(3, DISPATCH_METHOD, { CVariant(std::int32_t(1)) }, &state), S_OK);
    ASSERT_EQ(state.toList().size(), 2);
    EXPECT_EQ(state.toList()[0].toInt(), 0);
    EXPECT_EQ(state.toList()[1].toInt(), -1);
    EXPECT_EQ(app->Invoke(5, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(SocialPrivacyAppTest, EventSinksSubscribeAndAreNeverCalled)
{
    auto app = Create();
    ASSERT_TRUE(app);
    ComPtr<App::IConnectionPointContainer> container;
    ASSERT_EQ(app.QueryInterface(App::IID_IConnectionPointContainer, &container), S_OK);
    ComPtr<App::IConnectionPoint> point;
    // Only the events dispinterface has a connection point; the app's own interface id gets
    // CONNECT_E_NOCONNECTION.
    EXPECT_EQ(
        container->FindConnectionPoint(App::IID_IVTRSocialPrivacyApp, point.Receive()), App::CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(App::DIID__IVTRSocialPrivacyAppEvents, point.Receive()), S_OK);
    IID iid;
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, App::DIID__IVTRSocialPrivacyAppEvents);

    ComPtr<Sink> sink(new Sink);
    DWORD cookie = 0;
    // Advise gives a non-zero cookie. After a tray change and Execute(3) have run through Pump,
    // the sink has still had no call, and a second Unadvise with the same cookie fails.
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    app->EnableTrayIcon(VARIANT_TRUE);
    app->Execute(3);
    Pump();
    EXPECT_EQ(sink->calls, 0);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), App::CONNECT_E_NOCONNECTION);
}

} // namespace

namespace {

// The object the host creates wires its engine to its run controller: the job kind the
// controller holds is what every DOM control reads, with nothing for a program to forget.
TEST_F(SocialPrivacyAppTest, TheCreatedAgentsEngineReadsTheControllersJob)
{
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    auto app = Create();
    ASSERT_TRUE(app);
    App::CAgent& agent = App::CAgent::Instance();
    ASSERT_TRUE(agent.View() && agent.MainDlg());
    // The run context is held by reference and read after each queue change, so it reflects the
    // controller's current job.
    const Engine::CRunContext& run = agent.View()->RunContext();

    ScanJob scheduled(QStringLiteral("Facebook"), QStringLiteral("1001"));
    scheduled.review = 0;
    agent.MainDlg()->QueueJob(scheduled);
    agent.Application().ReviewFlag() = 0;
    // A review-0 job with ReviewFlag 0 reads as Update and only fixes violations; the same job
    // with followUp = 1 does not, and ReviewFlag 1 gives Review.
    EXPECT_EQ(run.Mode(), Engine::RunMode::Update);
    EXPECT_TRUE(run.OnlyFixViolations()) << "a scheduled job only narrows";

    agent.MainDlg()->StopRunningTasks();
    ScanJob asked = scheduled;
    asked.followUp = 1;
    agent.MainDlg()->QueueJob(asked);
    EXPECT_FALSE(run.OnlyFixViolations()) << "the update a person asked for applies the policy both ways";
    agent.MainDlg()->StopRunningTasks();
    agent.Application().ReviewFlag() = 1;
    EXPECT_EQ(run.Mode(), Engine::RunMode::Review);
}

} // namespace
