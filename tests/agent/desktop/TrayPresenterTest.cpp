// The icon drawn with QSystemTrayIcon: the menu opens only when the host allows it, is built
// from the command state at each click and closes when the host forbids the menu; without a
// notification area a window offers the same commands and gives way to the icon once one
// appears.

#include "DesktopTestSupport.h"

#include "agent/desktop/QtTrayPresenter.h"

#include "agent/app/TrayIcon.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using DesktopTest::Pump;

class TrayPresenterTest : public ::testing::Test {
protected:
    TrayPresenterTest()
    {
        Platform::RegistryResetForTesting();
        Desktop::TrayPresenterHost host;
        host.commandState = [this] { return m_state; };
        host.menuEnabled = [this] { return m_menuEnabled; };
        host.postCommand = [this](unsigned id) { m_posted << id; };
        host.unreadReports = [this] {
            ++m_unreadAsked;
            return m_unread;
        };
        host.network = [] { return QStringLiteral("Facebook"); };
        host.trayAvailable = [this] { return m_trayAvailable; };
        m_presenter = std::make_unique<Desktop::CQtTrayPresenter>(host);
    }
    ~TrayPresenterTest() override { Platform::RegistryResetForTesting(); }

    QStringList MenuItems() const
    {
        QStringList items;
        if (QMenu* menu = m_presenter->OpenedMenu()) {
            for (QAction* action : menu->actions())
                items << action->objectName() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return items;
    }

    LumiveilTest::TestEnvironment m_env;
    App::CommandState m_state;
    bool m_menuEnabled = true;
    bool m_unread = false;
    int m_unreadAsked = 0;
    bool m_trayAvailable = true;
    QList<unsigned> m_posted;
    std::unique_ptr<Desktop::CQtTrayPresenter> m_presenter;
};

TEST_F(TrayPresenterTest, TheMenuIsBuiltAtEachClickFromTheCurrentState)
{
    m_presenter->ShowIcon();
    ASSERT_TRUE(m_presenter->TrayIcon());
    EXPECT_EQ(m_presenter->TrayIcon()->toolTip(), QStringLiteral("Lumiveil"));

    m_presenter->OpenMenu(QPoint(10, 10));
    EXPECT_EQ(MenuItems(), QStringList({ "c33003", "c33002" }));

    // A run starts and a modal window opens: the next click shows the new state.
    m_state.engineIdle = false;
    m_state.modalWindowOpen = true;
    m_presenter->OpenMenu(QPoint(10, 10));
    EXPECT_EQ(MenuItems(), QStringList({ "c33005-" }));

    m_state = {};
    m_presenter->OpenMenu(QPoint(10, 10));
    m_presenter->OpenedMenu()->findChild<QAction*>(QStringLiteral("c33003"))->trigger();
    EXPECT_EQ(m_posted, QList<unsigned>({ 33003u }));
}

TEST_F(TrayPresenterTest, NoMenuWhileTheHostForbidsItOrNoIconIsShown)
{
    m_presenter->OpenMenu(QPoint(1, 1));
    EXPECT_EQ(m_presenter->OpenedMenu(), nullptr) << "no icon shown";
    m_presenter->ShowIcon();
    m_menuEnabled = false;
    m_presenter->OpenMenu(QPoint(1, 1));
    EXPECT_EQ(m_presenter->OpenedMenu(), nullptr) << "menu forbidden";
    m_menuEnabled = true;
    m_presenter->OpenMenu(QPoint(1, 1));
    EXPECT_NE(m_presenter->OpenedMenu(), nullptr);
}

TEST_F(TrayPresenterTest, ForbiddingTheMenuThroughTheIconWindowClosesAnOpenMenu)
{
    CTrayIcon tray([](unsigned) {}, [] {});
    tray.SetPresenter(m_presenter.get());
    ASSERT_TRUE(tray.CreateTray());
    m_menuEnabled = true;
    tray.EnableMenu(true);
    tray.EnableIcon(true);
    EXPECT_TRUE(m_presenter->IsShown());
    m_presenter->OpenMenu(QPoint(5, 5));
    QPointer<QMenu> menu = m_presenter->OpenedMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());

    tray.EnableMenu(false);
    Pump();
    EXPECT_TRUE(!menu || !menu->isVisible()) << "EnableTrayMenu(false) closes the open menu";
    EXPECT_EQ(m_presenter->OpenedMenu(), nullptr);

    // Removing the icon (the host, the installer's message or the window's end) removes it.
    tray.EnableIcon(false);
    EXPECT_FALSE(m_presenter->IsShown());
    EXPECT_EQ(m_presenter->TrayIcon(), nullptr);
    tray.EnableIcon(true);
    EXPECT_TRUE(m_presenter->IsShown());
    tray.DestroyWindow();
    EXPECT_FALSE(m_presenter->IsShown()) << "destroying the icon window removes the icon";
}

TEST_F(TrayPresenterTest, TheIconShowsUnreadReportsAfterARefresh)
{
    m_presenter->ShowIcon();
    EXPECT_FALSE(m_presenter->ShowsUnread());
    const qint64 normalKey = m_presenter->TrayIcon()->icon().cacheKey();
    m_unread = true;
    m_presenter->Refresh();
    EXPECT_TRUE(m_presenter->ShowsUnread());
    EXPECT_NE(m_presenter->TrayIcon()->icon().cacheKey(), normalKey);
    m_unread = false;
    m_presenter->Refresh();
    EXPECT_FALSE(m_presenter->ShowsUnread());
}

TEST_F(TrayPresenterTest, WithoutANotificationAreaAWindowOffersTheCommandsUntilOneAppears)
{
    m_trayAvailable = false;
    m_presenter->ShowIcon();
    EXPECT_EQ(m_presenter->TrayIcon(), nullptr);
    Desktop::CCommandsWindow* window = m_presenter->Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("commandsWindow")), window);
    const QList<QLabel*> labels = window->findChildren<QLabel*>(QStringLiteral("explanation"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(),
        QStringLiteral("No notification area was found on this desktop, so Lumiveil shows its commands here."));

    auto shown = [&] {
        QStringList ids;
        for (unsigned id : { 33001u, 33003u, 33002u, 33005u, 33004u, 32780u }) {
            QPushButton* button = window->Button(id);
            if (button && !button->isHidden())
                ids << QString::number(id) + (button->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return ids;
    };
    EXPECT_EQ(shown(), QStringList({ "33003", "33002" }));

    // Live: the buttons follow the state at the next refresh.
    m_state.engineIdle = false;
    m_state.debugMode = true;
    m_presenter->Refresh();
    EXPECT_EQ(shown(), QStringList({ "33005", "32780" }));
    m_menuEnabled = false;
    m_presenter->Refresh();
    EXPECT_EQ(shown(), QStringList({ "33005-", "32780-" })) << "the host forbids the menu";
    m_menuEnabled = true;
    m_presenter->Refresh();
    window->Button(33005)->click();
    EXPECT_EQ(m_posted, QList<unsigned>({ 33005u }));

    // A notification area appears: the icon takes over and the window goes.
    m_presenter->CheckTray();
    EXPECT_NE(m_presenter->Window(), nullptr) << "still none";
    m_trayAvailable = true;
    m_presenter->CheckTray();
    EXPECT_NE(m_presenter->TrayIcon(), nullptr);
    EXPECT_EQ(m_presenter->Window(), nullptr);
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("commandsWindow")), nullptr);
}

TEST_F(TrayPresenterTest, TheStandInWindowsButtonRefreshDoesNotListTheReportsFolder)
{
    m_trayAvailable = false;
    m_unread = true;
    m_presenter->ShowIcon();
    Desktop::CCommandsWindow* window = m_presenter->Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(m_presenter->ShowsUnread());
    const qint64 unreadKey = window->windowIcon().cacheKey();

    // The 1-second timer follows the command state only; the unread mark waits for Refresh().
    const int asked = m_unreadAsked;
    m_state.engineIdle = false;
    for (int i = 0; i < 3; ++i)
        m_presenter->RefreshButtons();
    EXPECT_EQ(m_unreadAsked, asked) << "whether unread reports exist is not asked every second";
    EXPECT_FALSE(window->Button(33005)->isHidden()) << "the buttons follow the state";
    EXPECT_TRUE(window->Button(33003)->isHidden());

    m_unread = false;
    m_presenter->Refresh();
    EXPECT_FALSE(m_presenter->ShowsUnread());
    EXPECT_NE(window->windowIcon().cacheKey(), unreadKey) << "a refresh brings the unread mark up to date";
}

TEST_F(TrayPresenterTest, ClosingTheStandInWindowOnlyMinimisesIt)
{
    m_trayAvailable = false;
    m_presenter->ShowIcon();
    ASSERT_TRUE(m_presenter->Window());
    m_presenter->Window()->reject();
    EXPECT_TRUE(m_presenter->Window()->isMinimized());
    EXPECT_FALSE(m_presenter->Window()->isHidden());
}

} // namespace
