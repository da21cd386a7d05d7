// The run controller's window in debug mode: it shows with DebugMode, lists the queue, the
// current action and the latest results, has "About" in its menu, and closing it switches
// debug mode off.

#include "DesktopTestSupport.h"

#include "agent/desktop/DebugWindow.h"

#include "agent/reports/ReportModes.h"

#include "common/ProfileKeys.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class DebugWindowTest : public ::testing::Test {
protected:
    // The registry is reset in both the constructor and the destructor, so a DebugMode written
    // here never reaches another test.
    DebugWindowTest() { Platform::RegistryResetForTesting(); }
    ~DebugWindowTest() override { Platform::RegistryResetForTesting(); }

    // ASSERT in a void helper returns only from the helper, so a failed write still lets the test
    // go on to its checks.
    static void SetDebugMode(Platform::DWORD value)
    {
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey(),
                      Platform::KEY_READ | Platform::KEY_WRITE | ProfileKeys::kViewFlag),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(QStringLiteral("DebugMode"), value), Platform::ERROR_SUCCESS);
    }

    LumiveilTest::TestEnvironment m_env;
};

TEST_F(DebugWindowTest, ShowsTheRunControllerAndClosingSwitchesDebugModeOff)
{
    Desktop::RunControllerSnapshot snapshot;
    snapshot.queue = QStringList { QStringLiteral("Facebook 1001 (review)"), QStringLiteral("Facebook 1002 (update)") };
    snapshot.currentAction = QStringLiteral("Login::CLogin");
    // The lambda captures snapshot by reference, so later edits reach the window on its next
    // Refresh.
    Desktop::CDebugWindow window([&] { return snapshot; });

    window.DebugModeTick(false);
    EXPECT_TRUE(window.isHidden()) << "debug mode off: never shown";

    SetDebugMode(1);
    ASSERT_TRUE(Reports::IsDebugMode());
    // A tick with debug mode on shows the window and fills the queue and action from the snapshot.
    window.DebugModeTick(Reports::IsDebugMode());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.QueueList()->count(), 2);
    EXPECT_EQ(window.QueueList()->item(0)->text(), QStringLiteral("Facebook 1001 (review)"));
    EXPECT_TRUE(window.CurrentActionText().contains(QStringLiteral("Login::CLogin")));

    // ok sets succeeded; failed leaves it at its default and gives a reason.
    App::ActionResult ok;
    ok.name = QStringLiteral("WhoCanFollowMe");
    ok.succeeded = true;
    App::ActionResult failed;
    failed.name = QStringLiteral("Login");
    failed.reason = QStringLiteral("navigation");
    // The result added last comes first in the list: a failure reads "name: failed (reason)" and a
    // success "name: read".
    window.AddResult(ok);
    window.AddResult(failed);
    ASSERT_EQ(window.ResultList()->count(), 2);
    EXPECT_EQ(window.ResultList()->item(0)->text(), QStringLiteral("Login: failed (navigation)"));
    EXPECT_EQ(window.ResultList()->item(1)->text(), QStringLiteral("WhoCanFollowMe: read"));

    snapshot.queue.clear();
    snapshot.currentAction.clear();
    // Refresh calls the lambda again, so the cleared snapshot empties the queue list.
    window.Refresh();
    EXPECT_EQ(window.QueueList()->count(), 0);

    // The About action is found by its object name.
    auto* about = window.findChild<QAction*>(QStringLiteral("c16"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->text(), QStringLiteral("&About Lumiveil..."));

    // reject hides the window and writes DebugMode = 0, so the next tick reads debug mode as off
    // and keeps it hidden.
    window.reject();
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(Reports::IsDebugMode()) << "closing writes DebugMode = 0";
    window.DebugModeTick(Reports::IsDebugMode());
    EXPECT_TRUE(window.isHidden());
}

} // namespace
