/*
 * Tests for CCustomButton painting. FromColorRef reads a COLORREF with red in its lowest byte. For
 * each of the three schemes, fixed probe pixels on a 100 x 30 button must carry the matching entry
 * of SchemeColors. The face is also pinned to a literal RGB value. The last test checks the white
 * bold Arial 11 text and the focus rectangle, which appears only with focus and never while
 * pressed.
 */
#include "LookTestSupport.h"

#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Look::CCustomButton;
using LookTest::Hex;
using Scheme = CCustomButton::Scheme;

TEST(ColorRefTest, LowByteIsRed)
{
    // 0xCDB4A5 holds red A5, green B4 and blue CD, which gives #A5B4CD.
    EXPECT_EQ(Hex(Look::FromColorRef(0xCDB4A5)), QStringLiteral("#A5B4CD"));
    EXPECT_EQ(Hex(Look::FromColorRef(0xFF0000)), QStringLiteral("#0000FF"));
    EXPECT_EQ(Hex(Look::FromColorRef(0x0000FF)), QStringLiteral("#FF0000"));
    EXPECT_EQ(Hex(Look::FromColorRef(0x123456)), QStringLiteral("#563412"));
}

// Where each colour of a scheme lands on a 100 x 30 button. x = 4 stays clear of the centred
// text.
struct PixelProbe {
    const char* where;
    int x;
    // For example, -1 is the last row (30 - 1 = 29) and -2 is the row above it (28).
    int y; // negative: counted from the bottom
    // An index into SchemeColors(scheme); the probes use indices 0 to 14.
    int colorIndex;
};

// The top two and bottom two rows each have a corner, a first-inset and a middle colour; columns 0
// and 99 are the outer edge and columns 1 and 98 the inner edge; the rest is face.
const PixelProbe kProbes[] = {
    { "face", 4, 15, 8 },
    { "outer left column", 0, 15, 6 },
    { "outer right column", 99, 15, 6 },
    { "inner left column", 1, 15, 7 },
    { "inner right column", 98, 15, 7 },
    { "top row corner", 0, 0, 0 },
    { "top row inset 1", 1, 0, 1 },
    { "top row middle", 50, 0, 2 },
    { "second row corner", 0, 1, 3 },
    { "second row inset 1", 98, 1, 4 },
    { "second row middle", 50, 1, 5 },
    { "row above bottom corner", 0, -2, 9 },
    { "row above bottom inset 1", 1, -2, 10 },
    { "row above bottom middle", 50, -2, 11 },
    { "bottom row corner", 99, -1, 12 },
    { "bottom row inset 1", 1, -1, 13 },
    { "bottom row middle", 50, -1, 14 },
};

struct SchemeCase {
    const char* name;
    std::function<void(CCustomButton&)> prepare;
    Scheme scheme;
    QRgb face; // the face colour written out as RGB, to pin the COLORREF byte order
};

class CustomButtonSchemeTest : public ::testing::TestWithParam<SchemeCase> { };

TEST_P(CustomButtonSchemeTest, EveryEdgeLineAndTheFaceHaveTheSchemeColours)
{
    const SchemeCase& c = GetParam();
    CCustomButton button(QStringLiteral("OK"));
    button.resize(100, 30);
    // The state is set before the scheme is asserted, because the scheme is derived from down and
    // enabled.
    c.prepare(button);
    ASSERT_EQ(button.CurrentScheme(), c.scheme);
    const QImage image = LookTest::Grab(&button);
    ASSERT_EQ(image.size(), QSize(100, 30));
    const auto& colors = CCustomButton::SchemeColors(c.scheme);
    for (const PixelProbe& probe : kProbes) {
        // A negative y counts up from the bottom, so -2 becomes 30 - 2 = 28.
        const int y = probe.y < 0 ? image.height() + probe.y : probe.y;
        EXPECT_EQ(Hex(image.pixelColor(probe.x, y)), Hex(Look::FromColorRef(colors[probe.colorIndex])))
            << c.name << ": " << probe.where;
    }
    // Entry 8 converted through FromColorRef must equal a plain RGB literal, so a byte-order swap
    // in FromColorRef or in the table would show up here.
    EXPECT_EQ(Hex(image.pixelColor(4, 15)), Hex(QColor::fromRgb(c.face))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Schemes, CustomButtonSchemeTest,
    ::testing::Values(SchemeCase { "normal", [](CCustomButton&) {}, Scheme::Normal, 0x6079AA },
        SchemeCase { "pressed", [](CCustomButton& b) { b.setDown(true); }, Scheme::Pressed, 0x4F6AA3 },
        SchemeCase { "disabled", [](CCustomButton& b) { b.setEnabled(false); }, Scheme::Disabled, 0xCFD7E6 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomButtonTest, TextIsWhiteBoldArial11AndFocusRectangleOnlyWhenFocused)
{
    LookTest::CTestDlg window;
    auto* button = new CCustomButton(QStringLiteral("Continue"), window.Body());
    button->setGeometry(10, 10, 120, 30);
    window.Finish(QString());
    EXPECT_EQ(button->font().pointSize(), 11);
    EXPECT_TRUE(button->font().bold());
    // The family is compared with what ResolveFontFamily gives for "Arial", since the installed
    // font may differ.
    EXPECT_EQ(button->font().family(), Look::ResolveFontFamily(QStringLiteral("Arial")));

    const QImage plain = LookTest::Grab(button);
    bool whiteText = false;
    // Scans row 15 from x = 20 to 99 and stops at the first white pixel.
    for (int x = 20; x < 100 && !whiteText; ++x)
        whiteText = plain.pixelColor(x, 15) == Qt::white;
    EXPECT_TRUE(whiteText) << "no white text pixel across the middle";

    // The focus rectangle runs two pixels in from the left edge (column x = 2) and three
    // from the bottom (row h - 4).
    auto whiteIn = [](const QImage& image, bool column, int at) {
        int count = 0;
        const int length = column ? image.height() : image.width();
        // Four pixels at each end are skipped so the edge lines at the corners are not counted.
        for (int i = 4; i < length - 4; ++i)
            count += (column ? image.pixelColor(at, i) : image.pixelColor(i, at)) == Qt::white;
        return count;
    };
    EXPECT_EQ(whiteIn(plain, true, 2), 0);
    EXPECT_EQ(whiteIn(plain, false, 30 - 4), 0);

    window.show();
    // The window has to be active for setFocus to take effect, which the ASSERT on hasFocus
    // confirms.
    QApplication::setActiveWindow(&window);
    button->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = LookTest::Grab(button);
    EXPECT_GT(whiteIn(focused, true, 2), 5);
    EXPECT_GT(whiteIn(focused, false, 30 - 4), 20);
    // Row 27 (30 - 3) must stay clear, proving the rectangle is inset three pixels from the
    // bottom.
    EXPECT_EQ(whiteIn(focused, false, 30 - 3), 0) << "the bottom inset is three pixels, not two";

    button->setDown(true);
    // Pressing the button removes the focus rectangle even though it keeps focus.
    EXPECT_EQ(whiteIn(LookTest::Grab(button), true, 2), 0) << "no focus rectangle while pressed";
}

} // namespace
