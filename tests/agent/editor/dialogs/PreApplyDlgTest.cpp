/*
 * Tests for the pre-apply notice dialog and for Editor::AskUpdateMode, which either shows that
 * notice or skips it. The dialog's radio buttons start from the account's stored schedule, and
 * automatic is the default when no schedule is stored. A non-zero SkipApplyAlert value makes
 * AskUpdateMode return the stored mode without opening a window. Accepting returns the chosen mode
 * and writes SkipApplyAlert = 1 only when checkbox 1203 is ticked, and closing cancels.
 * OnNextModal installs a callback that drives the next modal window, and each looped case resets
 * the registry and builds a fresh TestEnvironment so that stored values never leak between cases.
 */
#include "DialogTestSupport.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/dialogs/PreApplyDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace DialogTest;
using Editor::CPreApplyDlg;

namespace {

// Account value name for the skip flag; the skip test writes 7 rather than 1, so any non-zero
// value must count as "skip".
const QString kSkipApplyAlert = QStringLiteral("SkipApplyAlert");

// The account's stored automatic-update flag; -1 stores no schedule at all.
void StoreMode(int automatic)
{
    // A negative argument returns before anything is saved, which gives the "no schedule stored"
    // case.
    if (automatic < 0)
        return;
    Settings::CScheduling schedule;
    // Only 0 and 1 are ever passed here, so the narrowing to a byte loses nothing.
    schedule.m_automatic = static_cast<std::uint8_t>(automatic);
    ASSERT_TRUE(schedule.Save(kNetwork, kId));
}

class PreApplyDlgTest : public CDialogTest { };

struct ModeCase {
    const char* label;
    int stored; // -1: no schedule stored
    int expected;
};

// The -1 row expects 1: with no stored schedule, the dialog must default to automatic.
const ModeCase kModeCases[] = {
    { "NoScheduleMeansAutomatic", -1, 1 },
    { "StoredAutomatic", 1, 1 },
    { "StoredManual", 0, 0 },
};

TEST_F(PreApplyDlgTest, InitialRadioFollowsTheStoredMode)
{
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.label);
        // The registry is reset before each case and again at its end, so every case starts empty
        // and later tests inherit nothing.
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        StoreMode(c.stored);
        CPreApplyDlg notice(kNetwork, kId);
        auto* manual = Look::FindControl<QRadioButton>(&notice, CPreApplyDlg::kIdManual);
        auto* automatic = Look::FindControl<QRadioButton>(&notice, CPreApplyDlg::kIdAutomatic);
        ASSERT_NE(manual, nullptr);
        ASSERT_NE(automatic, nullptr);
        // Both radio buttons are checked against the case, so exactly one of them is selected, and
        // Automatic() must report the same value.
        EXPECT_EQ(automatic->isChecked(), c.expected == 1);
        EXPECT_EQ(manual->isChecked(), c.expected == 0);
        EXPECT_EQ(notice.Automatic(), c.expected);
        Platform::RegistryResetForTesting();
    }
}

TEST_F(PreApplyDlgTest, ShowsTheTextsOfTheNotice)
{
    // Nothing is stored here, so only the texts are checked, not the initial mode.
    CPreApplyDlg notice(kNetwork, kId);
    EXPECT_EQ(Look::FindControl<QRadioButton>(&notice, CPreApplyDlg::kIdManual)->text(),
        QStringLiteral("Manual update mode"));
    EXPECT_EQ(Look::FindControl<QRadioButton>(&notice, CPreApplyDlg::kIdAutomatic)->text(),
        QStringLiteral("Automatic update mode"));
    EXPECT_EQ(
        Look::FindControl<QCheckBox>(&notice, 1203)->text(), QStringLiteral("Don\u2019t show this message again"));
    QStringList labels;
    for (auto* label : notice.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Update privacy settings")));
    const QString explanation = Look::FindControl<QLabel>(&notice, CPreApplyDlg::kIdText)->text();
    EXPECT_FALSE(explanation.isEmpty());
    // A '[' would mean a placeholder such as [PRODUCTNAME] was left unfilled in the explanation.
    EXPECT_FALSE(explanation.contains(QLatin1Char('['))) << explanation.toStdString();
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Lumiveil"));
}

TEST_F(PreApplyDlgTest, SkippedNoticeReturnsTheStoredModeWithoutAWindow)
{
    for (const int stored : { 0, 1 }) {
        SCOPED_TRACE(stored);
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        StoreMode(stored);
        // Writing 7 instead of 1 shows the skip test is for non-zero, not for equality with 1.
        WriteAccountDword(kSkipApplyAlert, 7);
        bool windowOpened = false;
        // The guard and the reject() matter only if a window wrongly opens: the flag records the
        // fault and rejecting keeps the test from blocking.
        OnNextModal([&](QWidget* modal) {
            if (modal) {
                windowOpened = true;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        int automatic = -1;
        EXPECT_TRUE(Editor::AskUpdateMode(kNetwork, kId, &automatic, nullptr));
        // Pending events are flushed before the check, so a window opened later through a queued
        // event would still set the flag.
        FlushEvents();
        EXPECT_FALSE(windowOpened);
        EXPECT_EQ(automatic, stored);
        Platform::RegistryResetForTesting();
    }
}

struct OkCase {
    const char* label;
    bool tick;
    int chosenId;
    int expectedMode;
};

TEST_F(PreApplyDlgTest, OkReturnsTheChosenModeAndWritesSkipApplyAlertOnlyWhenTicked)
{
    const OkCase cases[] = {
        { "ManualTicked", true, CPreApplyDlg::kIdManual, 0 },
        { "AutomaticTicked", true, CPreApplyDlg::kIdAutomatic, 1 },
        { "ManualNotTicked", false, CPreApplyDlg::kIdManual, 0 },
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.label);
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        // Starting from the opposite mode means the returned mode can only come from the simulated
        // click, not from the initial radio.
        StoreMode(c.expectedMode == 1 ? 0 : 1); // start from the other mode
        bool windowOpened = false;
        OnNextModal([&](QWidget* modal) {
            // A failed ASSERT here returns only from the callback, so the outer EXPECT on
            // windowOpened reports the failure too.
            ASSERT_NE(qobject_cast<CPreApplyDlg*>(modal), nullptr);
            windowOpened = true;
            ClickControl(modal, c.chosenId);
            if (c.tick)
                ClickControl(modal, 1203);
            // Control id 1 is the accepting button; it is clicked last, after the mode and the
            // tick are set.
            ClickControl(modal, 1);
        });
        int automatic = -1;
        EXPECT_TRUE(Editor::AskUpdateMode(kNetwork, kId, &automatic, nullptr));
        EXPECT_TRUE(windowOpened);
        EXPECT_EQ(automatic, c.expectedMode);
        // A tick writes exactly 1, while an unticked OK must leave the value absent rather than
        // write 0.
        if (c.tick)
            EXPECT_EQ(ReadAccountDword(kSkipApplyAlert), std::optional<Platform::DWORD>(1));
        else
            EXPECT_EQ(ReadAccountDword(kSkipApplyAlert), std::nullopt);
        Platform::RegistryResetForTesting();
    }
}

TEST_F(PreApplyDlgTest, ClosingTheWindowCancelsAndWritesNothing)
{
    OnNextModal([](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        // The box is ticked before closing, to prove a tick is discarded when the window is
        // cancelled.
        ClickControl(modal, 1203);
        ClickControl(modal, Look::kCaptionCloseId);
    });
    int automatic = -1;
    EXPECT_FALSE(Editor::AskUpdateMode(kNetwork, kId, &automatic, nullptr));
    // On cancel the out-parameter keeps its sentinel, and AskUpdateMode returns false.
    EXPECT_EQ(automatic, -1);
    EXPECT_EQ(ReadAccountDword(kSkipApplyAlert), std::nullopt);
}

} // namespace
