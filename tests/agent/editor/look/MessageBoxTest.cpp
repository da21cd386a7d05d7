/*
 * Tests the message box two ways. With answers queued, ShowMessageBox returns them in queue order
 * and records each text it was given. With the queue cleared, the real dialog opens, and a
 * zero-delay timer finds it among the top-level widgets while exec() runs. The timer then checks
 * the dialog's text, title and buttons and answers it by a click, Escape or the caption's close
 * button. Each real case clears the queue first, so a leftover answer cannot stand in for the
 * dialog.
 */
#include "agent/editor/look/MessageBox.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/MessageBoxDlg.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Look;

TEST(MessageBoxTest, ScriptAnswersBoxesInOrderAndRecordsTheirTexts)
{
    // Start from an empty queue so answers left by another test cannot shift the order.
    ClearScriptedAnswers();
    SetNextAnswer(kAnswerYes);
    SetNextAnswer(kAnswerNo);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("First?"), BoxIcon::Question, BoxButtons::YesNo), kAnswerYes);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Second?"), BoxIcon::Question, BoxButtons::YesNo), kAnswerNo);
    EXPECT_EQ(ScriptedBoxTexts(), (QStringList { QStringLiteral("First?"), QStringLiteral("Second?") }));
    // Clearing also empties the recorded texts, as the next check shows.
    ClearScriptedAnswers();
    EXPECT_TRUE(ScriptedBoxTexts().isEmpty());
}

// The real box, answered while exec() runs.
struct AnswerCase {
    // The instantiation's name generator uses this as the test name suffix.
    const char* name;
    BoxButtons buttons;
    std::function<void(CMessageBoxDlg*)> answer;
    int expected;
};

class RealMessageBoxTest : public ::testing::TestWithParam<AnswerCase> { };

// Returns the first visible box, so a hidden box left over from earlier is skipped; nullptr when
// none is open.
CMessageBoxDlg* OpenBox()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<CMessageBoxDlg*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST_P(RealMessageBoxTest, AnswersByButtonAndByEscape)
{
    const AnswerCase& c = GetParam();
    // With no answer queued, ShowMessageBox runs the real dialog.
    ClearScriptedAnswers();
    QString shownText;
    QString title;
    bool sawButtons = false;
    // A zero-delay timer fires only once an event loop runs, which here is the box's exec(), so
    // the lambda sees the open box; the locals it captures by reference are read after
    // ShowMessageBox returns.
    QTimer::singleShot(0, [&] {
        CMessageBoxDlg* box = OpenBox();
        if (!box) {
            ADD_FAILURE() << "no message box open";
            return;
        }
        if (auto* text = FindControl<QLabel>(box, CMessageBoxDlg::kTextId))
            shownText = text->text();
        title = box->windowTitle();
        const bool yesNo = FindControl<CCustomButton>(box, kAnswerYes) && FindControl<CCustomButton>(box, kAnswerNo);
        const bool ok = FindControl<CCustomButton>(box, kAnswerOk) != nullptr;
        // The buttons must be exactly the case's set: a Yes/No box must lack Ok, and an Ok box
        // must lack Yes and No.
        sawButtons = c.buttons == BoxButtons::YesNo ? (yesNo && !ok) : (ok && !yesNo);
        c.answer(box);
    });
    const int answer = ShowMessageBox(nullptr, QStringLiteral("Delete the account?"), BoxIcon::Warning, c.buttons);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(shownText, QStringLiteral("Delete the account?"));
    EXPECT_EQ(title, QStringLiteral("Lumiveil"));
    EXPECT_TRUE(sawButtons);
}

// Escape and the caption's close button give the box's negative answer: No for a Yes/No box, Ok
// for an Ok-only box.
INSTANTIATE_TEST_SUITE_P(Answers, RealMessageBoxTest,
    ::testing::Values(AnswerCase { "Yes", BoxButtons::YesNo,
                          [](CMessageBoxDlg* b) { FindControl<CCustomButton>(b, kAnswerYes)->click(); }, kAnswerYes },
        AnswerCase { "No", BoxButtons::YesNo,
            [](CMessageBoxDlg* b) { FindControl<CCustomButton>(b, kAnswerNo)->click(); }, kAnswerNo },
        AnswerCase {
            "EscapeIsNo", BoxButtons::YesNo, [](CMessageBoxDlg* b) { QTest::keyClick(b, Qt::Key_Escape); }, kAnswerNo },
        AnswerCase { "CloseButtonIsNo", BoxButtons::YesNo,
            [](CMessageBoxDlg* b) { QTest::mouseClick(FindControl<QWidget>(b, kCaptionCloseId), Qt::LeftButton); },
            kAnswerNo },
        AnswerCase { "Ok", BoxButtons::Ok, [](CMessageBoxDlg* b) { FindControl<CCustomButton>(b, kAnswerOk)->click(); },
            kAnswerOk },
        AnswerCase {
            "EscapeIsOk", BoxButtons::Ok, [](CMessageBoxDlg* b) { QTest::keyClick(b, Qt::Key_Escape); }, kAnswerOk }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
