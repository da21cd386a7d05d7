/*
 * Drives the close-friends review dialog, its no-close-friends warning and the question that leads
 * to them, against a fixture of five friends. Each test builds CCloseFriendsDlg over m_settings,
 * moves names between its two lists by selecting them and clicking the arrow buttons by control
 * id, then reads back the wanted marks (m_policy) and the account registry value that turns the
 * question off. Modal flows are driven through OnNextModal, which acts inside the exec() of the
 * next window, and message boxes take scripted answers, so no test waits for input. Each list item
 * carries its friend's index in kFriends under Qt::UserRole, and the tests check that this index
 * follows a name through every move.
 */
#include "DialogTestSupport.h"

#include "agent/editor/dialogs/CloseFriendsDlg.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/dialogs/NoCloseFriendsDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/policy/Settings.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace DialogTest;
using Editor::CCloseFriendsDlg;
using Editor::CNoCloseFriendsDlg;

namespace {

// Account-level DWORD that opening the dialog or asking the question sets to 1; while it holds a
// non-zero value the question is not asked.
const QString kAlertDisabled = QStringLiteral("CloseFriendsAlertDisabled");

// One fixture friend: a name and a 0/1 close flag that seeds both the site value and the wanted
// mark.
struct Friend {
    const char* name;
    int close;
};

// The friends list as the review left it; indexes 0..4.
const Friend kFriends[] = { { "Erin", 1 }, { "Alice", 0 }, { "Carol", 1 }, { "Dave", 0 }, { "Bob", 0 } };

// Fixture whose settings hold kFriends in order, so a friend's position in m_friends equals its
// kFriends index.
class CloseFriendsDlgTest : public CDialogTest {
protected:
    void SetUp() override
    {
        CDialogTest::SetUp();
        // Uses the same network and id that AccountKey builds its registry path from, so the alert
        // value is read back where the tests expect it.
        m_settings.m_orgName = kNetwork;
        m_settings.m_id = kId;
        for (const Friend& f : kFriends) {
            Settings::CFriendEntry entry;
            entry.m_name = QString::fromUtf8(f.name);
            // Site value and wanted mark start equal, so any later difference between them comes
            // from the dialog.
            entry.m_closeFriend.m_site = f.close;
            entry.m_closeFriend.m_policy = f.close;
            m_settings.m_facebook.m_friends.push_back(entry);
        }
    }

    // Wanted marks in kFriends order; right after SetUp this is {1, 0, 1, 0, 0}.
    QList<int> WantedMarks() const
    {
        QList<int> marks;
        for (const auto& entry : m_settings.m_facebook.m_friends)
            marks << entry.m_closeFriend.m_policy;
        return marks;
    }

    Settings::CSettings m_settings;
};

// Item texts in row order, the order the dialog sorted them into.
QStringList Names(QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

// Friend index stored on each item; an item without UserRole data would read as 0.
QList<int> Indexes(QListWidget* list)
{
    QList<int> indexes;
    for (int row = 0; row < list->count(); ++row)
        indexes << list->item(row)->data(Qt::UserRole).toInt();
    return indexes;
}

// Clears first, so an empty name list leaves nothing selected; names not in the list are ignored.
void Select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        if (names.contains(list->item(row)->text()))
            list->item(row)->setSelected(true);
}

// Null when no push button has that control id.
QPushButton* Arrow(QWidget* dialog, int id)
{
    return Look::FindControl<QPushButton>(dialog, id);
}

TEST_F(CloseFriendsDlgTest, SplitsTheFriendsByTheirWantedMarkSortedWithTheirIndexes)
{
    CCloseFriendsDlg dialog(m_settings);
    auto* close = Look::FindControl<QListWidget>(&dialog, CCloseFriendsDlg::kIdCloseList);
    auto* other = Look::FindControl<QListWidget>(&dialog, CCloseFriendsDlg::kIdOtherList);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(other, nullptr);
    // Erin (index 0) and Carol (index 2) are marked close; sorted by name that gives Carol, Erin
    // with indexes 2, 0.
    EXPECT_EQ(Names(close), (QStringList { "Carol", "Erin" }));
    EXPECT_EQ(Indexes(close), (QList<int> { 2, 0 }));
    // The rest, Alice 1, Dave 3 and Bob 4, sort to Alice, Bob, Dave with indexes 1, 4, 3.
    EXPECT_EQ(Names(other), (QStringList { "Alice", "Bob", "Dave" }));
    EXPECT_EQ(Indexes(other), (QList<int> { 1, 4, 3 }));
    EXPECT_EQ(close->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(other->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Review My Close Friends"));
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close friends:"));
    EXPECT_EQ(other->accessibleName(), QStringLiteral("Other friends:"));
    for (const int id : { CCloseFriendsDlg::kIdLine1, CCloseFriendsDlg::kIdLine2, CCloseFriendsDlg::kIdLine3 }) {
        auto* line = Look::FindControl<QLabel>(&dialog, id);
        ASSERT_NE(line, nullptr) << id;
        EXPECT_FALSE(line->text().isEmpty());
        // A '[' left in the text would mean a bracketed placeholder went unfilled.
        EXPECT_FALSE(line->text().contains(QLatin1Char('[')));
    }
    // The list captions are bold italic.
    int boldItalic = 0;
    // Matches captions by text; exactly two matches means each list caption appears once as a
    // label.
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Close friends:") || label->text() == QStringLiteral("Other friends:")) {
            EXPECT_TRUE(label->font().bold() && label->font().italic()) << label->text().toStdString();
            ++boldItalic;
        }
    }
    EXPECT_EQ(boldItalic, 2);
}

TEST_F(CloseFriendsDlgTest, OpeningMarksTheAlertDisabledAtOnce)
{
    // SetUp reset the registry, so the value is missing before the dialog exists.
    ASSERT_EQ(ReadAccountDword(kAlertDisabled), std::nullopt);
    CCloseFriendsDlg dialog(m_settings);
    EXPECT_EQ(ReadAccountDword(kAlertDisabled), std::optional<Platform::DWORD>(1));
    // Rejecting does not undo the write made while constructing the dialog.
    dialog.reject();
    EXPECT_EQ(ReadAccountDword(kAlertDisabled), std::optional<Platform::DWORD>(1));
}

TEST_F(CloseFriendsDlgTest, EachArrowIsEnabledOnlyWhileItsSourceListHasASelection)
{
    CCloseFriendsDlg dialog(m_settings);
    QPushButton* toClose = Arrow(&dialog, CCloseFriendsDlg::kIdToClose);
    QPushButton* toOther = Arrow(&dialog, CCloseFriendsDlg::kIdToOther);
    ASSERT_NE(toClose, nullptr);
    ASSERT_NE(toOther, nullptr);
    // The left arrow moves into the close list and the right arrow moves out of it.
    EXPECT_EQ(toClose->text(), QStringLiteral("<-"));
    EXPECT_EQ(toOther->text(), QStringLiteral("->"));

    struct Step {
        const char* label;
        QStringList closeSelection;
        QStringList otherSelection;
        bool toCloseEnabled;
        bool toOtherEnabled;
    };
    // Steps run in order on one dialog, and each Select replaces the previous selection, so
    // NothingAgain checks that the arrows turn off again after being on.
    const Step steps[] = {
        { "Nothing", {}, {}, false, false },
        { "OtherOnly", {}, { "Bob" }, true, false },
        { "CloseOnly", { "Erin" }, {}, false, true },
        { "Both", { "Carol", "Erin" }, { "Alice", "Dave" }, true, true },
        { "NothingAgain", {}, {}, false, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        Select(dialog.CloseList(), step.closeSelection);
        Select(dialog.OtherList(), step.otherSelection);
        EXPECT_EQ(toClose->isEnabled(), step.toCloseEnabled);
        EXPECT_EQ(toOther->isEnabled(), step.toOtherEnabled);
    }
}

TEST_F(CloseFriendsDlgTest, ArrowsMoveTheSelectedNamesWithTheirIndexes)
{
    CCloseFriendsDlg dialog(m_settings);
    Select(dialog.OtherList(), { "Alice", "Dave" });
    // Alice (1) and Dave (3) join Carol (2) and Erin (0), and the close list re-sorts to Alice,
    // Carol, Dave, Erin with indexes 1, 2, 3, 0.
    ClickControl(&dialog, CCloseFriendsDlg::kIdToClose);
    EXPECT_EQ(Names(dialog.CloseList()), (QStringList { "Alice", "Carol", "Dave", "Erin" }));
    EXPECT_EQ(Indexes(dialog.CloseList()), (QList<int> { 1, 2, 3, 0 }));
    EXPECT_EQ(Names(dialog.OtherList()), (QStringList { "Bob" }));
    EXPECT_EQ(Indexes(dialog.OtherList()), (QList<int> { 4 }));
    // Nothing is selected after the move, so both arrows are off again.
    EXPECT_FALSE(Arrow(&dialog, CCloseFriendsDlg::kIdToClose)->isEnabled());
    EXPECT_FALSE(Arrow(&dialog, CCloseFriendsDlg::kIdToOther)->isEnabled());

    Select(dialog.CloseList(), { "Erin", "Alice" });
    // Erin and Alice go back, so the other list becomes Alice 1, Bob 4, Erin 0 and only Carol and
    // Dave stay close.
    ClickControl(&dialog, CCloseFriendsDlg::kIdToOther);
    EXPECT_EQ(Names(dialog.CloseList()), (QStringList { "Carol", "Dave" }));
    EXPECT_EQ(Names(dialog.OtherList()), (QStringList { "Alice", "Bob", "Erin" }));
    EXPECT_EQ(Indexes(dialog.OtherList()), (QList<int> { 1, 4, 0 }));
    // Moving lists but does not yet change the wanted marks.
    EXPECT_EQ(WantedMarks(), (QList<int> { 1, 0, 1, 0, 0 }));
}

TEST_F(CloseFriendsDlgTest, OkWritesTheListsAsWantedMarksAndLeavesTheSiteValues)
{
    CCloseFriendsDlg dialog(m_settings);
    int warnings = 0;
    // Counts warnings instead of opening a real window; the close list is never empty here, so it
    // must not be called.
    dialog.SetNoCloseFriendsPrompt([&](QWidget*) {
        ++warnings;
        return Editor::kIdOk;
    });
    // Bob (4) becomes close and Erin (0) stops being close, so OK writes the marks {0, 0, 1, 0,
    // 1}.
    Select(dialog.OtherList(), { "Bob" });
    ClickControl(&dialog, CCloseFriendsDlg::kIdToClose);
    Select(dialog.CloseList(), { "Erin" });
    ClickControl(&dialog, CCloseFriendsDlg::kIdToOther);
    ClickControl(&dialog, Editor::kIdOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(WantedMarks(), (QList<int> { 0, 0, 1, 0, 1 }));
    QList<int> site;
    for (const auto& entry : m_settings.m_facebook.m_friends)
        site << entry.m_closeFriend.m_site;
    // Site values keep their original {1, 0, 1, 0, 0}; only the wanted marks change.
    EXPECT_EQ(site, (QList<int> { 1, 0, 1, 0, 0 }));
}

TEST_F(CloseFriendsDlgTest, AnEmptyCloseListAsksFirstAndTheAnswerDecides)
{
    struct Case {
        const char* label;
        int answer;
        bool closes;
        QList<int> marks;
    };
    // Going back keeps the original marks; continuing writes 0 for every friend, because the close
    // list is empty.
    const Case cases[] = {
        { "GoBackStaysOpen", Editor::kIdCancel, false, { 1, 0, 1, 0, 0 } },
        { "ContinueCloses", Editor::kIdOk, true, { 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restores the original marks before each case, so every case starts from {1, 0, 1, 0, 0}.
        for (auto& entry : m_settings.m_facebook.m_friends)
            entry.m_closeFriend.m_policy = entry.m_closeFriend.m_site;
        CCloseFriendsDlg dialog(m_settings);
        // -1 is neither Accepted nor Rejected, so an unchanged -1 shows the dialog never closed.
        dialog.setResult(-1);
        int warnings = 0;
        dialog.SetNoCloseFriendsPrompt([&](QWidget* parent) {
            ++warnings;
            // The warning is parented to the dialog itself.
            EXPECT_EQ(parent, &dialog);
            return c.answer;
        });
        Select(dialog.CloseList(), { "Carol", "Erin" });
        // Moving both close friends out leaves the close list empty, which triggers the warning on
        // OK.
        ClickControl(&dialog, CCloseFriendsDlg::kIdToOther);
        ASSERT_EQ(dialog.CloseList()->count(), 0);
        ClickControl(&dialog, Editor::kIdOk);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(dialog.result(), c.closes ? QDialog::Accepted : -1);
        EXPECT_EQ(WantedMarks(), c.marks);
    }
}

TEST_F(CloseFriendsDlgTest, CancelLeavesTheWantedMarks)
{
    CCloseFriendsDlg dialog(m_settings);
    Select(dialog.OtherList(), { "Alice", "Bob", "Dave" });
    ClickControl(&dialog, CCloseFriendsDlg::kIdToClose);
    ClickControl(&dialog, Editor::kIdCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(WantedMarks(), (QList<int> { 1, 0, 1, 0, 0 }));
}

TEST_F(CloseFriendsDlgTest, TheWarningsButtonsGiveTheirResults)
{
    struct Case {
        const char* label;
        int clicked;
        int result;
    };
    const Case cases[] = {
        { "SetCloseFriendsNow", Editor::kIdCancel, Editor::kIdCancel },
        { "ContinueWithout", Editor::kIdOk, Editor::kIdOk },
        { "CaptionClose", Look::kCaptionCloseId, Editor::kIdCancel },
    };
    // Each warning is shown without the review dialog; a caption close gives the same result as
    // going back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNoCloseFriendsDlg warning;
        // Sentinel, so the expected result can only come from the click.
        warning.setResult(-1);
        ClickControl(&warning, c.clicked);
        EXPECT_EQ(warning.result(), c.result);
    }
    CNoCloseFriendsDlg warning;
    auto* back = Look::FindControl<QPushButton>(&warning, Editor::kIdCancel);
    auto* go = Look::FindControl<QPushButton>(&warning, Editor::kIdOk);
    EXPECT_EQ(back->text(), QStringLiteral("Ah\u2026, I\u2019ll set my close friends now"));
    // Going back is the default button, so pressing Enter does not continue without close friends.
    EXPECT_TRUE(back->isDefault());
    EXPECT_EQ(go->text(), QStringLiteral("I understand, continue without setting close friends"));
    EXPECT_EQ(warning.windowTitle(), QStringLiteral("Lumiveil"));
    auto* text = warning.findChild<QLabel*>(QStringLiteral("warningText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
        QStringLiteral("Lumiveil has detected that you have not set anyone as your close friends. Some of your "
                       "information will only be available to those you define as close friend and therefore will "
                       "not be available to any of your friends."));
}

// The shipped wiring: the modal dialog, its own warning window, answered by clicks.
TEST_F(CloseFriendsDlgTest, ModalDialogWithAnEmptyListClosesAfterContinueIsClicked)
{
    bool warned = false;
    // The outer action runs inside the review dialog's exec() and empties its close list.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CCloseFriendsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        Select(dialog->CloseList(), { "Carol", "Erin" });
        ClickControl(dialog, CCloseFriendsDlg::kIdToOther);
        // Registered before OK is clicked, so its timer fires inside the warning's own exec() and
        // answers it with continue.
        OnNextModal([&](QWidget* inner) {
            ASSERT_NE(qobject_cast<CNoCloseFriendsDlg*>(inner), nullptr);
            warned = true;
            ClickControl(inner, Editor::kIdOk);
        });
        ClickControl(dialog, Editor::kIdOk);
    });
    // The dialog's result comes back as kIdOk, and the marks show every friend set to 0.
    EXPECT_EQ(Editor::ShowCloseFriendsDialog(m_settings, nullptr), Editor::kIdOk);
    EXPECT_TRUE(warned);
    EXPECT_EQ(WantedMarks(), (QList<int> { 0, 0, 0, 0, 0 }));
}

TEST_F(CloseFriendsDlgTest, QuestionIsAskedOnlyWhileTheAlertIsNotDisabled)
{
    struct Case {
        const char* label;
        std::optional<Platform::DWORD> stored;
        bool asked;
    };
    // Only a missing value or 0 lets the question through; 1 and 5 both suppress it.
    const Case cases[] = {
        { "Missing", std::nullopt, true },
        { "Zero", 0, true },
        { "One", 1, false },
        { "OtherNonZero", 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh registry and environment for each case, because asking the question writes the
        // value.
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        Look::ClearScriptedAnswers();
        if (c.stored)
            WriteAccountDword(kAlertDisabled, *c.stored);
        // Answers No so that no dialog opens after the question.
        Look::SetNextAnswer(Look::kAnswerNo);
        Editor::AskAboutCloseFriends(m_settings, nullptr);
        const QStringList asked = Look::ScriptedBoxTexts();
        if (c.asked) {
            EXPECT_EQ(asked,
                QStringList { QStringLiteral("Do you want to view your friends and select your close friends?") });
            // Asking sets the value to 1 even though the answer was No.
            EXPECT_EQ(ReadAccountDword(kAlertDisabled), std::optional<Platform::DWORD>(1));
        } else {
            EXPECT_TRUE(asked.isEmpty());
            // Not asked, and the stored value is left as it was, 5 included.
            EXPECT_EQ(ReadAccountDword(kAlertDisabled), c.stored);
        }
        Look::ClearScriptedAnswers();
        Platform::RegistryResetForTesting();
    }
}

TEST_F(CloseFriendsDlgTest, QuestionIsAskedOnceAndYesOpensTheDialog)
{
    // Yes opens the review dialog, which the modal action cancels at once.
    Look::SetNextAnswer(Look::kAnswerYes);
    bool opened = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CCloseFriendsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        ClickControl(dialog, Editor::kIdCancel);
    });
    Editor::AskAboutCloseFriends(m_settings, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Look::ScriptedBoxTexts().size(), 1);
    // The value is 1 after the first run, which is what stops the second question.
    EXPECT_EQ(ReadAccountDword(kAlertDisabled), std::optional<Platform::DWORD>(1));

    // A second time nothing is asked: a scripted answer would otherwise be used up (and a
    // dialog opened, which the guard closes).
    Look::SetNextAnswer(Look::kAnswerYes);
    bool reopened = false;
    // Guard: an action still runs with null when no window opens, and it rejects a dialog only if
    // one does open.
    OnNextModal([&](QWidget* modal) {
        if (modal) {
            reopened = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    Editor::AskAboutCloseFriends(m_settings, nullptr);
    // Runs the guard's queued timer now, while the test can still check its result.
    FlushEvents();
    // Still one box text and the scripted Yes unused, so the second call asked nothing.
    EXPECT_EQ(Look::ScriptedBoxTexts().size(), 1);
    EXPECT_FALSE(reopened);
}

} // namespace
