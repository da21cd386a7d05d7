// Facebook security checks that only a person can pass, in the desktop program: the account's
// next sign-in meets a check page, and the login shows the browser dialog with the live page.
//
//   c) a code to type: the test plays the person. It reads the code (the sandbox's state tells
//      what the page shows), types it on the display's keyboard (real X key events, into the
//      page's focused field) and presses Enter. The dialog closes by itself.
//   d) a new password: over the browser dialog the login asks for the new password in its own
//      dialog; the person types it twice, and the login puts it into the page.
//
// Either way the login goes on, and the review ends in the settings editor. The windows are
// saved as pictures in <build>/screenshots/desktop-e2e/ (c-NN-*.png, d-NN-*.png).

#include "DesktopFixture.h"
#include "XInput.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace DesktopTest;

constexpr char kBrowserDialog[] = "dialog213";
constexpr char kNewPasswordDialog[] = "Editor::CNewSitePasswordDlg";
constexpr int kNewPassword = 1075;
constexpr int kConfirmPassword = 1076;

// SHOT with a name that is not a literal.
#define SHOT_NAMED(name, window)                                                                                       \
    do {                                                                                                               \
        QString failure_;                                                                                              \
        ASSERT_TRUE(Shot(QString::fromLatin1(name), QString::fromLatin1(window), &failure_))                           \
            << failure_.toStdString();                                                                                 \
    } while (0)

class DesktopCheckpoint : public DesktopEndToEnd {
protected:
    // The demo account, added from the command line (its sign-in passes), then armed so that
    // its next sign-in meets the check of that variant.
    void AddAccountWithCheckpoint(const char* variant)
    {
        QString out;
        ASSERT_EQ(AddDemoAccount(QStringLiteral("recommended"), &out), 0) << out.toStdString();
        QJsonObject account = m_sandbox->account(QString::fromLatin1(kDemoId));
        account["faults"]
            = QJsonArray { QJsonObject { { "kind", "checkpoint" }, { "variant", variant }, { "times", 1 } } };
        const std::string body = QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString();
        const auto put
            = m_sandbox->adminClient()->Put(std::string("/__sandbox/accounts/") + kDemoId, body, "application/json");
        ASSERT_TRUE(put && put->status / 100 == 2) << "the sandbox did not take the checkpoint fault";
        const auto out2 = m_sandbox->adminClient()->Delete("/__sandbox/sessions");
        ASSERT_TRUE(out2 && out2->status / 100 == 2);
    }

    // "Settings..." from the tray menu, the stored account, the notice: the review's login starts.
    void StartReview()
    {
        QString error;
        ASSERT_TRUE(StartProgram(&error)) << error.toStdString() << ProgramLog().toStdString();
        QJsonObject answer;
        UI_ANSWER(answer, { { "cmd", "tray-menu" }, { "timeoutMs", kWindowMs } });
        UI({ { "cmd", "trigger" }, { "id", int(kSettingsCommand) } });
        UI({ { "cmd", "wait" }, { "id", kAccountList }, { "window", kChooser }, { "timeoutMs", kWindowMs } });
        UI({ { "cmd", "click" }, { "id", kExistingUser }, { "window", kChooser } });
        UI({ { "cmd", "select" }, { "id", kAccountList }, { "window", kChooser }, { "index", 0 } });
        UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kChooser } });
        UI({ { "cmd", "wait" }, { "id", kIdOk }, { "window", kPreLogin }, { "timeoutMs", kWindowMs } });
        UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreLogin } });
    }

    // The browser dialog as it comes up: modal, the product's title; its window's description.
    void WaitForBrowserDialog(QJsonObject* window)
    {
        QJsonObject answer;
        UI_ANSWER(answer, { { "cmd", "wait-window" }, { "window", kBrowserDialog }, { "timeoutMs", kRunMs } });
        *window = answer.value("window").toObject();
        EXPECT_TRUE(window->value("modal").toBool()) << DesktopTest::Text(answer).toStdString();
        EXPECT_EQ(window->value("title").toString(), QStringLiteral("Lumiveil"));
    }

    // The check passed: the browser dialog is gone, the review's results come up in the editor,
    // and closing it ends the run.
    void FinishReview(const char* shot)
    {
        UI({ { "cmd", "wait-window" }, { "window", kBrowserDialog }, { "gone", true }, { "timeoutMs", kRunMs } });
        UI({ { "cmd", "wait" }, { "id", kSheetTabs }, { "window", kEditor }, { "timeoutMs", kRunMs } });
        SHOT_NAMED(shot, kEditor);
        EXPECT_TRUE(m_sandbox->account(QString::fromLatin1(kDemoId)).value("faults").toArray().isEmpty())
            << "the check was used up";
        UI({ { "cmd", "click" }, { "id", kIdCancel }, { "window", kEditor } });
        UI({ { "cmd", "wait-window" }, { "window", kEditor }, { "gone", true }, { "timeoutMs", kWindowMs } });
        QJsonObject answer;
        UI_ANSWER(answer, { { "cmd", "tray-menu" }, { "untilId", int(kSettingsCommand) }, { "timeoutMs", kRunMs } });
    }

    // A picture of the browser dialog; its path.
    QString ShotOfDialog(const QString& name)
    {
        QString failure;
        const QString path = ShotPath(name);
        EXPECT_TRUE(
            m_ui.Do(QJsonObject { { "cmd", "grab" }, { "window", kBrowserDialog }, { "path", path } }, &failure))
            << failure.toStdString();
        return path;
    }
};

TEST_F(DesktopCheckpoint, ACodeTypedIntoTheBrowserDialogPassesTheCheck)
{
    ASSERT_NO_FATAL_FAILURE(AddAccountWithCheckpoint("code"));
    QString error;
    CXInput input;
    if (!input.Open(*m_x, &error))
        GTEST_SKIP() << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartReview());
    QJsonObject window;
    ASSERT_NO_FATAL_FAILURE(WaitForBrowserDialog(&window));
    // Time for the page's pictures to arrive and be drawn.
    QThread::msleep(2000);
    const QString before = ShotOfDialog(QStringLiteral("c-browser-dialog"));
    SCREEN_SHOT("c-screen-browser-dialog");

    // The person reads the code off the page and types it into the focused field, with the
    // pointer resting in the window (as a person's would, below the page's content).
    const QString code = m_sandbox->account(QString::fromLatin1(kDemoId)).value("checkpointCode").toString();
    ASSERT_EQ(code.size(), 6) << "the sandbox made no code";
    const QJsonObject geometry = window.value("geometry").toObject();
    ASSERT_TRUE(input.MovePointer(geometry.value("x").toInt() + geometry.value("width").toInt() / 2,
        geometry.value("y").toInt() + geometry.value("height").toInt() - 20));
    ASSERT_TRUE(input.Type(code));
    QThread::msleep(1000);
    const QString typed = ShotOfDialog(QStringLiteral("c-browser-dialog-code-typed"));
    // What was typed shows in the page's picture.
    EXPECT_FALSE(QImage(before) == QImage(typed)) << "the dialog's picture did not change while the code was typed";
    ASSERT_TRUE(input.PressKey("Return"));

    ASSERT_NO_FATAL_FAILURE(FinishReview("c-settings-editor-after-check"));
}

TEST_F(DesktopCheckpoint, ANewPasswordAskedOverTheBrowserDialogPassesTheCheck)
{
    ASSERT_NO_FATAL_FAILURE(AddAccountWithCheckpoint("newPassword"));
    ASSERT_NO_FATAL_FAILURE(StartReview());
    QJsonObject window;
    ASSERT_NO_FATAL_FAILURE(WaitForBrowserDialog(&window));
    UI({ { "cmd", "wait" }, { "id", kNewPassword }, { "window", kNewPasswordDialog }, { "timeoutMs", kRunMs } });
    SCREEN_SHOT("d-screen-new-password-over-browser-dialog");
    SHOT_NAMED("d-new-password-dialog", kNewPasswordDialog);
    const char newPassword[] = "demo-renewed-pw";
    UI({ { "cmd", "text" }, { "id", kNewPassword }, { "window", kNewPasswordDialog }, { "value", newPassword } });
    UI({ { "cmd", "text" }, { "id", kConfirmPassword }, { "window", kNewPasswordDialog }, { "value", newPassword } });
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kNewPasswordDialog } });

    ASSERT_NO_FATAL_FAILURE(FinishReview("d-settings-editor-after-check"));
    EXPECT_EQ(m_sandbox->account(QString::fromLatin1(kDemoId)).value("password").toString(),
        QString::fromLatin1(newPassword));
}

} // namespace
