/*
 * Checks the notices around logging in: the pre-login notice and its "don't show again" setting,
 * and the dialog that asks for a new site password. Notices are either built directly or shown
 * through the CPreLoginPrompt and CNewSitePasswordPrompt wrappers. Their DoModal opens the window,
 * which OnNextModal then answers by typing with QTest and clicking buttons by control id. The skip
 * setting is a product-level DWORD read back raw, and the mismatch error is a scripted message box
 * whose text is recorded.
 */
#include "DialogTestSupport.h"

#include "agent/accounts/User.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/dialogs/NewSitePasswordDlg.h"
#include "agent/editor/dialogs/PreLoginDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomDlg.h"
#include "agent/editor/look/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DialogTest;
using Editor::CNewSitePasswordDlg;
using Editor::CPreLoginDlg;

namespace {

// Product-level DWORD; while it is 1, the pre-login notice is skipped and counted as confirmed.
const QString kSkipLoginAlert = QStringLiteral("SkipLoginAlert");

class LoginNoticesTest : public CDialogTest { };

// Account for the shared network and id, with only the name fields varying.
CUser Account(const QString& userName, const QString& email)
{
    CUser account;
    account.m_id = kId;
    account.m_userName = userName;
    account.m_email = email;
    account.m_orgName = kNetwork;
    return account;
}

TEST_F(LoginNoticesTest, PreLoginNoticeNamesProductAndNetwork)
{
    CPreLoginDlg notice(kNetwork);
    auto* title = notice.findChild<QLabel*>(QStringLiteral("noticeTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Lumiveil is about to read your privacy settings on Facebook."));
    auto* text = notice.findChild<QLabel*>(QStringLiteral("noticeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text().contains(QLatin1Char('[')));
    EXPECT_EQ(
        Look::FindControl<QCheckBox>(&notice, 1203)->text(), QStringLiteral("Don\u2019t show this message again"));
}

TEST_F(LoginNoticesTest, PreLoginNoticeIsSkippedAsConfirmedWhenSkipLoginAlertIsSet)
{
    // With the setting stored, DoModal should return kIdOk without opening any window.
    WriteProductDword(kSkipLoginAlert, 1);
    bool windowOpened = false;
    // Guard: it closes a window only if one opens, and records that it did.
    OnNextModal([&](QWidget* modal) {
        if (modal) {
            windowOpened = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    Editor::CPreLoginPrompt prompt;
    EXPECT_EQ(prompt.DoModal(kNetwork), Login::kIdOk);
    FlushEvents();
    EXPECT_FALSE(windowOpened);
}

TEST_F(LoginNoticesTest, TickingDontShowAgainSetsSkipLoginAlertHoweverTheNoticeCloses)
{
    struct Case {
        const char* label;
        bool tick;
        int closeWith;
        int result;
    };
    const Case cases[] = {
        { "TickedOk", true, Editor::kIdOk, Login::kIdOk },
        { "TickedCaptionClose", true, Look::kCaptionCloseId, Login::kIdCancel },
        { "NotTickedOk", false, Editor::kIdOk, Login::kIdOk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh registry for each case, since a ticked case writes the setting.
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        OnNextModal([&](QWidget* modal) {
            ASSERT_NE(qobject_cast<CPreLoginDlg*>(modal), nullptr);
            if (c.tick)
                ClickControl(modal, 1203);
            ClickControl(modal, c.closeWith);
        });
        Editor::CPreLoginPrompt prompt;
        EXPECT_EQ(prompt.DoModal(kNetwork), c.result);
        if (c.tick)
            EXPECT_EQ(ReadProductDword(kSkipLoginAlert), std::optional<Platform::DWORD>(1));
        else
            EXPECT_EQ(ReadProductDword(kSkipLoginAlert), std::nullopt);
        Platform::RegistryResetForTesting();
    }
}

TEST_F(LoginNoticesTest, NewPasswordLineNamesTheAccountByUserNameElseEmail)
{
    struct Case {
        const char* label;
        QString userName;
        QString email;
        QString shown;
    };
    const Case cases[] = {
        { "UserName", QStringLiteral("Ann Smith"), QStringLiteral("ann@example.com"), QStringLiteral("Ann Smith") },
        { "EmailWithoutUserName", QString(), QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com") },
        // A name from the site is shown as it is, placeholders and markup included.
        { "NameLooksLikeAPlaceholder", QStringLiteral("<b>[ORGNAME]</b>"), QString(),
            QStringLiteral("<b>[ORGNAME]</b>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNewSitePasswordDlg dialog(Account(c.userName, c.email));
        auto* line = Look::FindControl<QLabel>(&dialog, CNewSitePasswordDlg::kIdText);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(),
            QStringLiteral("Please create a new Facebook password for %1 that you don't use on any other site")
                .arg(c.shown));
        // Plain text, so the markup in the third case is shown literally.
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        EXPECT_TRUE(line->font().bold());
        EXPECT_EQ(line->font().pointSize(), 10);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create a Unique Facebook Password"));
    }
}

TEST_F(LoginNoticesTest, NewPasswordOkIsEnabledOnlyWhenBothBoxesAreFilled)
{
    struct Case {
        const char* label;
        const char* entered;
        const char* confirmed;
        bool enabled;
    };
    const Case cases[] = {
        { "BothEmpty", "", "", false },
        { "OnlyNew", "secret", "", false },
        { "OnlyConfirm", "", "secret", false },
        { "Both", "secret", "other", true },
    };
    CNewSitePasswordDlg dialog(Account(QStringLiteral("Ann"), QString()));
    auto* entered = Look::FindControl<QLineEdit>(&dialog, CNewSitePasswordDlg::kIdNewPassword);
    auto* confirmed = Look::FindControl<QLineEdit>(&dialog, CNewSitePasswordDlg::kIdConfirmPassword);
    auto* ok = Look::FindControl<QPushButton>(&dialog, Editor::kIdOk);
    ASSERT_NE(entered, nullptr);
    ASSERT_NE(confirmed, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(entered->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmed->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entered->accessibleName(), QStringLiteral("New password"));
    EXPECT_EQ(confirmed->accessibleName(), QStringLiteral("Confirm password"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One dialog serves every case, so both boxes are emptied first.
        entered->clear();
        confirmed->clear();
        QTest::keyClicks(entered, QString::fromUtf8(c.entered));
        QTest::keyClicks(confirmed, QString::fromUtf8(c.confirmed));
        EXPECT_EQ(ok->isEnabled(), c.enabled);
    }
}

TEST_F(LoginNoticesTest, NewPasswordMismatchShowsTheErrorAndClearsTheConfirmation)
{
    CNewSitePasswordDlg dialog(Account(QStringLiteral("Ann"), QString()));
    dialog.setResult(-1);
    auto* entered = Look::FindControl<QLineEdit>(&dialog, CNewSitePasswordDlg::kIdNewPassword);
    auto* confirmed = Look::FindControl<QLineEdit>(&dialog, CNewSitePasswordDlg::kIdConfirmPassword);
    QTest::keyClicks(entered, QStringLiteral("Tr0ub4dor"));
    QTest::keyClicks(confirmed, QStringLiteral("Tr0ub4dour"));
    // Answers the mismatch message box, which is recorded instead of shown.
    Look::SetNextAnswer(Look::kAnswerOk);
    ClickControl(&dialog, Editor::kIdOk);
    EXPECT_EQ(
        Look::ScriptedBoxTexts(), QStringList { QStringLiteral("New password does not match the confirm password!") });
    // Still -1, so the dialog stayed open after the error.
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_TRUE(confirmed->text().isEmpty());
    EXPECT_EQ(entered->text(), QStringLiteral("Tr0ub4dor"));
    EXPECT_EQ(dialog.focusWidget(), confirmed);
    // OK is disabled again because the confirmation box is now empty.
    EXPECT_FALSE(Look::FindControl<QPushButton>(&dialog, Editor::kIdOk)->isEnabled());
    // No password is handed out after a mismatch.
    EXPECT_TRUE(dialog.TakePassword().isEmpty());
}

TEST_F(LoginNoticesTest, NewPasswordPromptReturnsTheMatchingPassword)
{
    OnNextModal([](QWidget* modal) {
        ASSERT_NE(qobject_cast<CNewSitePasswordDlg*>(modal), nullptr);
        QTest::keyClicks(
            Look::FindControl<QLineEdit>(modal, CNewSitePasswordDlg::kIdNewPassword), QStringLiteral("n3w-Pass"));
        QTest::keyClicks(
            Look::FindControl<QLineEdit>(modal, CNewSitePasswordDlg::kIdConfirmPassword), QStringLiteral("n3w-Pass"));
        ClickControl(modal, Editor::kIdOk);
    });
    Editor::CNewSitePasswordPrompt prompt;
    QString password;
    EXPECT_EQ(prompt.DoModal(Account(QStringLiteral("Ann"), QString()), &password), Login::kIdOk);
    EXPECT_EQ(password, QStringLiteral("n3w-Pass"));
    // Matching entries raise no message box.
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
}

TEST_F(LoginNoticesTest, NewPasswordPromptCancelGivesNoPassword)
{
    OnNextModal([](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        QTest::keyClicks(
            Look::FindControl<QLineEdit>(modal, CNewSitePasswordDlg::kIdNewPassword), QStringLiteral("abc"));
        ClickControl(modal, Editor::kIdCancel);
    });
    Editor::CNewSitePasswordPrompt prompt;
    // Sentinel that Cancel must leave as it is.
    QString password = QStringLiteral("untouched");
    EXPECT_EQ(prompt.DoModal(Account(QStringLiteral("Ann"), QString()), &password), Login::kIdCancel);
    EXPECT_EQ(password, QStringLiteral("untouched"));
}

} // namespace
