// The agent as the desktop program creates it: the library's class object, asked for inside a
// widgets application, gives the agent the desktop's windows. The icon's commands, the run
// prompts, the progress window's "Abort" and the checkpoints' browser dialog then work through
// the agent's own wiring.

#include "DesktopTestSupport.h"

#include "agent/desktop/DesktopPrompts.h"
#include "agent/desktop/DesktopShell.h"
#include "agent/desktop/ProgressWindow.h"
#include "agent/desktop/QtTrayPresenter.h"

#include "agent/accounts/User.h"
#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/AppInterfaces.h"
#include "agent/editor/look/ControlIds.h"

#include "common/Admin.h"

#include "platform/com/ClassFactory.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Platform::Com;
using DesktopTest::Pump;

class DesktopWiringTest : public ::testing::Test {
protected:
    DesktopWiringTest()
    {
        Platform::RegistryResetForTesting();
        // An administrator profile without a password, as setup defines it: the guarded commands
        // ask nothing (the lock's own windows are tested in admin/).
        EXPECT_TRUE(CAdmin().Save());
        App::CAgent& agent = App::CAgent::Instance();
        agent.Application() = CFacebookApp();
        agent.SettingsObject().ClearAccount();
        agent.SettingsObject().m_orgName.clear();
    }
    ~DesktopWiringTest() override
    {
        m_app.Reset();
        App::CAgent::Instance().SetObjectOptions({});
        Platform::RegistryResetForTesting();
    }

    // What the library's DllGetClassObject does, then the class factory's creation.
    void Create()
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(Desktop::GetClassObject(App::CLSID_SocialPrivacyApp, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, App::IID_IVTRSocialPrivacyApp, m_app.ReceiveVoid()), S_OK);
        ASSERT_TRUE(App::CAgent::Instance().IsCreated());
    }

    std::pair<bool, bool> State(long command)
    {
        VARIANT_BOOL visible = VARIANT_FALSE;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        EXPECT_EQ(m_app->GetMenuCommandState(command, &visible, &enabled), S_OK);
        return { visible != VARIANT_FALSE, enabled != VARIANT_FALSE };
    }

    static Desktop::CQtTrayPresenter* Presenter()
    {
        return dynamic_cast<Desktop::CQtTrayPresenter*>(App::CAgent::Instance().ObjectOptions().trayPresenter);
    }

    // Each command as the icon shows it: (shown, can be chosen), from the stand-in window's
    // buttons or from a menu opened as a click would.
    std::pair<bool, bool> Shown(unsigned id)
    {
        Desktop::CQtTrayPresenter* presenter = Presenter();
        presenter->Refresh();
        if (Desktop::CCommandsWindow* window = presenter->Window()) {
            QPushButton* button = window->Button(id);
            return { !button->isHidden(), !button->isHidden() && button->isEnabled() };
        }
        presenter->OpenMenu(QPoint(1, 1));
        QMenu* menu = presenter->OpenedMenu();
        QAction* action = menu ? menu->findChild<QAction*>(QStringLiteral("c%1").arg(id)) : nullptr;
        return { action != nullptr, action && action->isEnabled() };
    }

    LumiveilTest::TestEnvironment m_env;
    ComPtr<App::IVTRSocialPrivacyApp> m_app;
};

TEST_F(DesktopWiringTest, TheIconAndItsCommandsFollowTheCommandRules)
{
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Create();
    App::CAgent& agent = App::CAgent::Instance();
    EXPECT_NE(dynamic_cast<Desktop::CDesktopPrompts*>(&agent.MainDlg()->Prompts()), nullptr)
        << "the run controller opens the desktop's windows";
    Desktop::CQtTrayPresenter* presenter = Presenter();
    ASSERT_TRUE(presenter);
    EXPECT_FALSE(presenter->IsShown()) << "no icon before EnableTrayIcon";

    ASSERT_EQ(m_app->EnableTrayIcon(VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_app->EnableTrayMenu(VARIANT_TRUE), S_OK);
    ASSERT_TRUE(presenter->IsShown());
    // Offscreen there is no notification area: the stand-in window shows the commands.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_NE(DesktopTest::FindTopLevel(QStringLiteral("commandsWindow")), nullptr);
    }

    for (long command : { 1L, 2L, 3L, 4L, 5L }) {
        const unsigned id = App::CommandIdFor(command);
        const auto [visible, enabled] = State(command);
        EXPECT_EQ(Shown(id), std::make_pair(visible, visible && enabled)) << id;
    }
    EXPECT_EQ(Shown(App::kCmdSettings), std::make_pair(true, true));
    EXPECT_EQ(Shown(App::kCmdExit), std::make_pair(false, false)) << "no Exit outside debug mode";

    // A scheduled job is current: "Stop Running Tasks" instead of "Settings...".
    agent.MainDlg()->QueueJob(ScanJob(QStringLiteral("Facebook"), QStringLiteral("1001")));
    EXPECT_EQ(Shown(App::kCmdStopTasks), std::make_pair(true, true));
    EXPECT_EQ(Shown(App::kCmdSettings), std::make_pair(false, false));
    agent.MainDlg()->StopRunningTasks();

    ASSERT_EQ(m_app->EnableTrayMenu(VARIANT_FALSE), S_OK);
    EXPECT_EQ(Shown(App::kCmdSettings).second, false) << "the host forbids the menu";
    ASSERT_EQ(m_app->EnableTrayMenu(VARIANT_TRUE), S_OK);

    ASSERT_EQ(m_app->EnableTrayIcon(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(presenter->IsShown());
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("commandsWindow")), nullptr);
}

TEST_F(DesktopWiringTest, SettingsFromTheIconOpensTheAccountChooserAsTheModalWindow)
{
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Create();
    m_app->EnableTrayIcon(VARIANT_TRUE);
    m_app->EnableTrayMenu(VARIANT_TRUE);

    // The person cancels the window that opens, after looking at the icon's state meanwhile.
    QString opened;
    std::pair<bool, bool> settingsWhileOpen { true, true };
    bool activated = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        closer.stop();
        opened = QString::fromLatin1(dialog->metaObject()->className());
        settingsWhileOpen = State(3);
        activated = App::CAgent::Instance().MainDlg()->ActivateOpenWindow() == 1;
        dialog->reject();
    });
    closer.start();

    ASSERT_EQ(m_app->Execute(3), S_OK); // "Settings...", as the icon's command
    for (int i = 0; i < 50 && closer.isActive(); ++i)
        Pump();
    EXPECT_FALSE(closer.isActive()) << "a modal window opened";
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_EQ(settingsWhileOpen, std::make_pair(true, false)) << "every command is disabled while it is open";
    EXPECT_TRUE(activated) << "the open window can be brought forward";
    EXPECT_FALSE(App::CAgent::Instance().MainDlg()->HasModalWindow());
    EXPECT_EQ(App::CAgent::Instance().Application().ReviewFlag(), 1);
}

TEST_F(DesktopWiringTest, AbortInTheProgressWindowStopsRunningTasks)
{
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Create();
    App::CAgent& agent = App::CAgent::Instance();
    auto* progress = dynamic_cast<Desktop::CProgressWindow*>(agent.ObjectOptions().progress);
    ASSERT_TRUE(progress) << "the engine view got the desktop's progress window";

    agent.MainDlg()->QueueJob(ScanJob(QStringLiteral("Facebook"), QStringLiteral("1001")));
    CUser user;
    ASSERT_TRUE(user.Load(QStringLiteral("Facebook"), QStringLiteral("1001"), false));
    // What the engine view does when a run starts.
    progress->SetUser(user);
    progress->Show(1);
    ASSERT_TRUE(progress->Window());
    EXPECT_TRUE(progress->Window()->isMinimized()) << "a scheduled job's window opens minimised";
    EXPECT_TRUE(progress->Window()->Text().startsWith(QStringLiteral("Logging into Facebook as User 1001")));

    Look::FindControl<QPushButton>(progress->Window(), 1201)->click();
    Pump();
    EXPECT_TRUE(agent.MainDlg()->Jobs().empty()) << "Stop Running Tasks emptied the queue";
}

TEST_F(DesktopWiringTest, ReleasingTheObjectLetsTheWindowsGo)
{
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Create();
    m_app->EnableTrayIcon(VARIANT_TRUE);
    auto* progress = dynamic_cast<Desktop::CProgressWindow*>(App::CAgent::Instance().ObjectOptions().progress);
    ASSERT_TRUE(progress);
    progress->Show(1);
    ASSERT_TRUE(progress->Window());
    m_app.Reset();
    EXPECT_FALSE(App::CAgent::Instance().IsCreated());
    EXPECT_EQ(progress->Window(), nullptr);
    EXPECT_FALSE(Presenter()->IsShown());
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("commandsWindow")), nullptr);
}

// The login's checkpoints reach the browser dialog through the agent's options. Before any run
// the engine has no browser to show: the dialog answers Cancel at once and leaves no window.
TEST_F(DesktopWiringTest, CheckpointsGetTheBrowserDialog)
{
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    Create();
    auto* dialog = dynamic_cast<Desktop::CBrowserDialogPrompt*>(App::CAgent::Instance().ObjectOptions().browserDialog);
    ASSERT_NE(dialog, nullptr);
    int calls = 0;
    const int result = dialog->ShowModal(
        [](void* data) {
            ++*static_cast<int*>(data);
            return 0;
        },
        &calls);
    EXPECT_EQ(result, Login::kIdCancel);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(dialog->IsOpen());
    Pump();
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("dialog213")), nullptr);
}

} // namespace
