/*
 * Checks the completion dialog (filling its text, which button gives which result, and the share
 * picture that opens a web page) and the about box. Completion dialogs are either built directly
 * or shown through Editor::ShowCompletionDialog, with OnNextModal clicking a button by control id.
 * URLs go to a CRecordingOpener, so nothing is launched. The share page address comes from a
 * machine-wide registry value that ConfigureSharePage writes.
 */
#include "DialogTestSupport.h"

#include "agent/editor/dialogs/AboutDlg.h"
#include "agent/editor/dialogs/CompleteDlg.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/dialogs/SharePage.h"
#include "agent/editor/dialogs/StaticFshare.h"
#include "agent/editor/look/ControlIds.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace DialogTest;
using Editor::CAboutDlg;
using Editor::CCompleteDlg;

namespace {

class CompleteAboutDlgTest : public CDialogTest { };

// Writes SharePageUrl under the product key of HKEY_LOCAL_MACHINE; a failed ASSERT returns only
// from this helper.
void ConfigureSharePage(const QString& url)
{
    Platform::CRegKey key;
    ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("SharePageUrl"), url), Platform::ERROR_SUCCESS);
}

TEST_F(CompleteAboutDlgTest, CompletionTextFillsTheNetworkAndKeepsTheNames)
{
    // [ORGNAME] should become the network and [PRODUCTNAME] the product name, while "<Ann>" must
    // come through unchanged.
    const QString text
        = QStringLiteral("Privacy selections for <Ann> on [ORGNAME] have been applied.\n\nSelect [PRODUCTNAME].");
    CCompleteDlg dialog(text, kNetwork, nullptr);
    auto* message = Look::FindControl<QLabel>(&dialog, CCompleteDlg::kIdText);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
        QStringLiteral("Privacy selections for <Ann> on Facebook have been applied.\n\nSelect Lumiveil."));
    // Plain text, so "<Ann>" is shown as written and not taken as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lumiveil"));
}

TEST_F(CompleteAboutDlgTest, CompletionDialogReturnsTheClickedButton)
{
    struct Case {
        const char* label;
        int clicked;
        int result;
    };
    const Case cases[] = {
        { "Ok", Editor::kIdOk, Editor::kIdOk },
        { "AddAccount", CCompleteDlg::kIdAddAccount, CCompleteDlg::kIdAddAccount },
        { "CaptionClose", Look::kCaptionCloseId, Editor::kIdOk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OnNextModal([&](QWidget* modal) {
            ASSERT_NE(qobject_cast<CCompleteDlg*>(modal), nullptr);
            ClickControl(modal, c.clicked);
        });
        CRecordingOpener opener;
        EXPECT_EQ(
            Editor::ShowCompletionDialog(QStringLiteral("Done on [ORGNAME]."), kNetwork, nullptr, &opener), c.result);
        // No share picture was clicked, so nothing was opened.
        EXPECT_TRUE(opener.urls.isEmpty());
    }
    // A null text is accepted when only the button is being checked.
    CCompleteDlg dialog(QString(), kNetwork, nullptr);
    EXPECT_EQ(Look::FindControl<QAbstractButton>(&dialog, CCompleteDlg::kIdAddAccount)->text(),
        QStringLiteral("Add new account or user..."));
}

TEST_F(CompleteAboutDlgTest, ClickingTheSharePictureOpensTheSharingPage)
{
    struct Case {
        const char* label;
        QString configured; // empty: none
        QString opened;
    };
    const QString fallback = QString::fromLatin1(Editor::kDefaultSharePageUrl);
    // Only the https address with a host is used; a non-web scheme and an https address without a
    // host both fall back to kDefaultSharePageUrl.
    const Case cases[] = {
        { "Default", QString(), fallback },
        { "Configured", QStringLiteral("https://share.example.org/lumiveil"),
            QStringLiteral("https://share.example.org/lumiveil") },
        { "NotAWebAddress", QStringLiteral("file:///etc/passwd"), fallback },
        { "NoHost", QStringLiteral("https://"), fallback },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset for each case, so one case's configured URL does not reach the next.
        Platform::RegistryResetForTesting();
        LumiveilTest::TestEnvironment env;
        if (!c.configured.isEmpty())
            ConfigureSharePage(c.configured);
        CRecordingOpener opener;
        CCompleteDlg dialog(QStringLiteral("Done."), kNetwork, &opener);
        auto* share = Look::FindControl<QLabel>(&dialog, Editor::CStaticFshare::kControlId);
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(share->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(share->pixmap().isNull());
        // One left click opens exactly one address.
        QTest::mouseClick(share, Qt::LeftButton);
        EXPECT_EQ(opener.urls, QStringList { c.opened });
        Platform::RegistryResetForTesting();
    }
}

TEST_F(CompleteAboutDlgTest, AboutBoxShowsNameAndVersion)
{
    struct Case {
        const char* label;
        QString version;
        QString line;
    };
    // Without a version, the line shows the product name alone.
    const Case cases[] = {
        { "WithVersion", QStringLiteral("1.0.0.186"), QStringLiteral("Lumiveil Version 1.0.0.186") },
        { "WithoutVersion", QString(), QStringLiteral("Lumiveil") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CAboutDlg about(c.version);
        // Sentinel, so Accepted proves that the OK click closed the box.
        about.setResult(-1);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Lumiveil"));
        auto* line = about.findChild<QLabel*>(QStringLiteral("productVersion"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), c.line);
        auto* icon = about.findChild<QLabel*>(QStringLiteral("productIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        ClickControl(&about, Editor::kIdOk);
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
}

} // namespace
