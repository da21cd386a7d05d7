/*
 * Tests for the frameless custom dialog, driven through CTestDlg: controls are added to Body(),
 * Finish(title) is called, and then the dialog is shown or opened. The caption strip holds system,
 * minimize (only with a minimize box) and close buttons, and a system menu whose actions carry the
 * same control ids. Clicking the close button, double-clicking the system button, choosing Close
 * from the menu or pressing Escape all reject the dialog. The remaining tests cover the
 * single-click menu, text colours left to the controls, minimizing, the frame, strip and client
 * colours, fonts, and title placeholders that are filled in even when the title is set after
 * Finish.
 */
#include "LookTestSupport.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/LookColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Look::CCustomBitmapButton;
using LookTest::CTestDlg;
using LookTest::Hex;

// Collects the integer data of each non-separator action; these are the caption control ids.
QList<int> MenuCommands(QMenu* menu)
{
    QList<int> ids;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            ids << action->data().toInt();
    }
    return ids;
}

class CaptionButtonsTest : public ::testing::TestWithParam<bool> { };

TEST_P(CaptionButtonsTest, ButtonsMenuAndStripFollowTheMinimizeBox)
{
    const bool minimizeBox = GetParam();
    // The second argument decides whether the window has a minimize box.
    CTestDlg dialog(nullptr, minimizeBox);
    new QLabel(QStringLiteral("Body text"), dialog.Body());
    dialog.Finish(QString());
    dialog.resize(400, 200);
    dialog.show();

    auto* system = Look::FindControl<CCustomBitmapButton>(&dialog, Look::kCaptionSystemId);
    auto* minimize = Look::FindControl<CCustomBitmapButton>(&dialog, Look::kCaptionMinimizeId);
    auto* close = Look::FindControl<CCustomBitmapButton>(&dialog, Look::kCaptionCloseId);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(close, nullptr);
    // A minimize button exists exactly when the window has a minimize box.
    EXPECT_EQ(minimize != nullptr, minimizeBox);
    EXPECT_FALSE(system->accessibleName().isEmpty());
    EXPECT_FALSE(close->accessibleName().isEmpty());
    // Top right of the strip, close rightmost.
    EXPECT_GT(close->x(), system->x());
    // The close button ends within 12 px of the window's right edge.
    EXPECT_GT(close->geometry().right(), dialog.width() - 12);
    if (minimize) {
        EXPECT_GT(minimize->x(), system->x());
        EXPECT_LT(minimize->x(), close->x());
    }

    QMenu* menu = dialog.CreateSystemMenu();
    // With a minimize box the menu lists Minimize then Close, otherwise only Close.
    const QList<int> expected = minimizeBox ? QList<int> { Look::kCaptionMinimizeId, Look::kCaptionCloseId }
                                            : QList<int> { Look::kCaptionCloseId };
    EXPECT_EQ(MenuCommands(menu), expected);

    // Double-clicking the strip minimizes only a window with a minimize box.
    QWidget* strip = dialog.CaptionStrip();
    // x = 60 at half the strip's height lies away from the buttons at the top right.
    QTest::mouseDClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(60, strip->height() / 2));
    EXPECT_EQ(dialog.isMinimized(), minimizeBox);
    // Minimizing must not close the dialog.
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(MinimizeBox, CaptionButtonsTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithMinimizeBox" : "WithoutMinimizeBox"; });

struct CloseCase {
    const char* name;
    void (*act)(CTestDlg&);
};

class CloseWaysTest : public ::testing::TestWithParam<CloseCase> { };

TEST_P(CloseWaysTest, RejectsTheWindow)
{
    CTestDlg dialog(nullptr, true);
    dialog.Finish(QString());
    dialog.resize(300, 150);
    // open() shows the dialog window-modal without blocking, so the test can act on it afterwards.
    dialog.open();
    ASSERT_TRUE(dialog.isVisible());
    GetParam().act(dialog);
    EXPECT_FALSE(dialog.isVisible()) << GetParam().name;
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWaysTest,
    ::testing::Values(CloseCase { "CloseButton",
                          [](CTestDlg& d) {
                              QTest::mouseClick(
                                  Look::FindControl<CCustomBitmapButton>(&d, Look::kCaptionCloseId), Qt::LeftButton);
                          } },
        CloseCase { "SystemButtonDoubleClick",
            [](CTestDlg& d) {
                QTest::mouseDClick(Look::FindControl<CCustomBitmapButton>(&d, Look::kCaptionSystemId), Qt::LeftButton);
            } },
        CloseCase { "SystemMenuClose",
            [](CTestDlg& d) {
                QMenu* menu = d.CreateSystemMenu();
                // Close is the last menu action, matching the order checked above.
                menu->actions().constLast()->trigger();
            } },
        CloseCase { "Escape", [](CTestDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); } }),
    [](const auto& info) { return std::string(info.param.name); });

QMenu* OpenSystemMenu(QWidget* window)
{
    // Only a visible menu named "systemMenu" counts, since menus built earlier may remain hidden
    // as children.
    for (QMenu* menu : window->findChildren<QMenu*>(QStringLiteral("systemMenu"))) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Lets queued events and zero-interval timers run; no waiting on the clock.
void ProcessEvents()
{
    // Five passes let events queued by earlier events run as well.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A click opens the window menu once no second click can follow; a double-click closes the
// window and opens no menu. The double-click interval is made 0 so the menu opens on the next
// turn of the event loop.
TEST(CustomDlgTest, SystemButtonClickOpensTheMenuAndDoubleClickClosesWithoutIt)
{
    const int savedInterval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    CTestDlg dialog(nullptr, true);
    // The interval is restored right after construction, so the dialog must take it at
    // construction for the menu to open on the next turn of the event loop.
    QApplication::setDoubleClickInterval(savedInterval);
    dialog.Finish(QString());
    dialog.open();
    auto* system = Look::FindControl<CCustomBitmapButton>(&dialog, Look::kCaptionSystemId);
    ASSERT_NE(system, nullptr);

    QTest::mouseClick(system, Qt::LeftButton);
    ProcessEvents();
    QMenu* menu = OpenSystemMenu(&dialog);
    ASSERT_NE(menu, nullptr);
    // The test dialog has a minimize box, so both commands appear.
    EXPECT_EQ(MenuCommands(menu), (QList<int> { Look::kCaptionMinimizeId, Look::kCaptionCloseId }));
    menu->close();
    ProcessEvents();
    ASSERT_EQ(OpenSystemMenu(&dialog), nullptr);

    // Through the window, as the platform delivers it: press, release, press, double-click,
    // release.
    QTest::mouseDClick(
        dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, system->mapTo(&dialog, system->rect().center()));
    // Lets the queued close run before the window's state is checked.
    ProcessEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The double-click must not also open the menu that a single click would.
    EXPECT_EQ(OpenSystemMenu(&dialog), nullptr);
}

TEST(CustomDlgTest, StyleSheetLeavesTextColoursToTheControls)
{
    CTestDlg dialog;
    auto* box = new QCheckBox(QStringLiteral("Who can look me up"), dialog.Body());
    box->setGeometry(10, 10, 200, 24);
    dialog.Finish(QString());
    QPalette red = box->palette();
    // The red is set after Finish, so a text colour from the style sheet would show up as no red
    // pixels.
    red.setColor(QPalette::WindowText, Qt::red);
    box->setPalette(red);
    const QImage image = LookTest::Grab(box);
    int reddish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 20; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts strongly red pixels: red above 150 with green and blue below 100.
            reddish += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(reddish, 10);
}

TEST(CustomDlgTest, MinimizeButtonAndMenuMinimize)
{
    for (const bool viaMenu : { false, true }) {
        CTestDlg dialog(nullptr, true);
        dialog.Finish(QString());
        dialog.show();
        if (viaMenu)
            dialog.CreateSystemMenu()->actions().constFirst()->trigger();
        else
            QTest::mouseClick(
                Look::FindControl<CCustomBitmapButton>(&dialog, Look::kCaptionMinimizeId), Qt::LeftButton);
        EXPECT_TRUE(dialog.isMinimized()) << (viaMenu ? "menu" : "button");
    }
}

TEST(CustomDlgTest, FrameStripClientFontsAndTitle)
{
    CTestDlg dialog;
    auto* layout = new QVBoxLayout(dialog.Body());
    auto* label = new QLabel(QStringLiteral("Some words"));
    auto* button = new Look::CCustomButton(QStringLiteral("OK"));
    auto* link = new Look::CCustomLink(QStringLiteral("Help me choose..."));
    layout->addWidget(label);
    layout->addWidget(link);
    layout->addWidget(button);
    dialog.Finish(QString());
    dialog.resize(360, 220);
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lumiveil")) << "an untitled window is titled with the product";
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // The window has no platform frame; the frame checked below is painted by the dialog itself.
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));

    EXPECT_EQ(label->font().family(), Look::ResolveFontFamily(QStringLiteral("Arial")));
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(button->font().pointSize(), 11) << "the push button keeps its own font";
    // The label's accessible name is taken from its text.
    EXPECT_EQ(label->accessibleName(), QStringLiteral("Some words"));

    const QImage image = LookTest::Grab(&dialog);
    // The frame colour 0xCDB4A5 appears as #A5B4CD at the middle of each of the four edges.
    const QString frame = Hex(Look::FromColorRef(0xCDB4A5));
    EXPECT_EQ(Hex(image.pixelColor(0, 120)), frame);
    EXPECT_EQ(Hex(image.pixelColor(359, 120)), frame);
    EXPECT_EQ(Hex(image.pixelColor(180, 0)), frame);
    EXPECT_EQ(Hex(image.pixelColor(180, 219)), frame);
    ASSERT_EQ(image.size(), QSize(360, 220));
    // Four pixels in from the left edge, the client area is white.
    EXPECT_EQ(Hex(image.pixelColor(4, 120)), QStringLiteral("#FFFFFF")) << "white client area";
    // Pixel (200, 12) lies inside the caption strip.
    const QColor strip = image.pixelColor(200, 12);
    EXPECT_LT(strip.lightness(), 128) << "the caption strip is dark: " << Hex(strip).toStdString();

    // Links inside the window sit on its white, not on the button face.
    EXPECT_EQ(link->BackgroundColor(), QColor(Qt::white));
    // Links in the window are drawn in pure blue.
    EXPECT_EQ(Hex(link->LinkColor()), QStringLiteral("#0000FF"));
}

TEST(CustomDlgTest, TitleSetLaterIsFilledAndShownInTheStrip)
{
    CTestDlg dialog;
    dialog.Finish(QStringLiteral("Twitter"));
    // [PRODUCTNAME] becomes "Lumiveil" and [ORGNAME] becomes the "Twitter" given to Finish, even
    // though this title is set afterwards.
    dialog.setWindowTitle(QStringLiteral("[PRODUCTNAME] - [ORGNAME]"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lumiveil - Twitter"));
    // The strip's accessible name follows the filled-in title.
    EXPECT_EQ(dialog.CaptionStrip()->accessibleName(), QStringLiteral("Lumiveil - Twitter"));
}

} // namespace
