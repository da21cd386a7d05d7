/*
 * Tests for the custom controls. CCustomLink clicks on a press and release over itself or on
 * activation keys, and takes its background from the page property unless one is set explicitly.
 * CCustomRadioButton splits its text at the first newline into a title and an explanation, lays
 * out an indicator, a picture and text for a given width, and shows the picture that matches its
 * state. CCustomBitmapButton shows a hover picture only when one was supplied. Filled makes solid
 * pixmaps, so a shown picture can be identified by its cacheKey or by its pixel colour.
 */
#include "LookTestSupport.h"

#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/editor/look/CustomRadioButton.h"
#include "agent/editor/look/Fonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Look::CCustomLink;
using Look::CCustomRadioButton;

// A solid square of one colour, 24 px by default.
QPixmap Filled(const QColor& color, int side = 24)
{
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

TEST(CustomLinkTest, ClickedOnReleaseOverTheLinkAndOnActivationKeys)
{
    CCustomLink link(QStringLiteral("Help me choose..."));
    link.resize(120, 20);
    QSignalSpy clicked(&link, &CCustomLink::clicked);

    // mouseClick presses and releases at the same point inside the 120 x 20 link, which counts as
    // one click.
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1) << "press and release over the link";

    QTest::mousePress(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // x = 300 lies outside the 120-wide link, so the release cancels the click.
    QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    EXPECT_EQ(clicked.count(), 1) << "released outside: no click";

    // The earlier press was used up by the release outside, so this lone release must not click.
    QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1) << "a release without a press on the link: no click";

    QTest::mouseClick(&link, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1) << "right button: no click";

    // Space, Return and Enter each click once, taking the count from 1 to 4.
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(&link, key);
    EXPECT_EQ(clicked.count(), 4);
    // Any other key is ignored.
    QTest::keyClick(&link, Qt::Key_A);
    EXPECT_EQ(clicked.count(), 4);

    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.focusPolicy(), Qt::StrongFocus);
}

TEST(CustomLinkTest, BackgroundIsTheButtonFaceUnlessThePageColoursIt)
{
    QWidget page;
    auto* link = new CCustomLink(QStringLiteral("Advanced..."), &page);
    // With no page property set, the background falls back to the palette's button colour.
    EXPECT_EQ(link->BackgroundColor(), link->palette().color(QPalette::Button));
    // A colour set as a property on the parent page overrides the palette.
    page.setProperty(Look::kControlBackgroundProperty, QColor(0xF0, 0xF4, 0xFA));
    EXPECT_EQ(link->BackgroundColor(), QColor(0xF0, 0xF4, 0xFA));
    // An explicit background wins over the page property: pixel (99, 19), the bottom-right corner
    // of the 100 x 20 link away from the text, must be yellow.
    link->SetBackgroundColor(Qt::yellow);
    link->SetLinkColor(Qt::darkGreen);
    link->resize(100, 20);
    const QImage image = LookTest::Grab(link);
    EXPECT_EQ(image.pixelColor(99, 19), QColor(Qt::yellow));
    EXPECT_EQ(link->LinkColor(), QColor(Qt::darkGreen));
}

struct SplitCase {
    const char* text;
    const char* title;
    const char* explanation;
};

class RadioSplitTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(RadioSplitTest, TitleIsTheFirstLineAndTheRestExplains)
{
    const SplitCase& c = GetParam();
    CCustomRadioButton radio(QString::fromUtf8(c.text), {});
    EXPECT_EQ(radio.TitleLine(), QString::fromUtf8(c.title));
    EXPECT_EQ(radio.ExplanationText(), QString::fromUtf8(c.explanation));
}

// The cases cover one line (empty explanation), more than one newline (the rest stays in the
// explanation), a leading newline (empty title) and a trailing newline (empty explanation).
INSTANTIATE_TEST_SUITE_P(Texts, RadioSplitTest,
    ::testing::Values(
        SplitCase { "Maximum\nShares as little as possible.", "Maximum", "Shares as little as possible." },
        SplitCase { "Only a title", "Only a title", "" }, SplitCase { "A\nB\nC", "A", "B\nC" },
        SplitCase { "\nNo title", "", "No title" }, SplitCase { "Title\n", "Title", "" }));

TEST(CustomRadioButtonTest, SizeFitsTitleAndWrappedExplanation)
{
    const QString explanation = QStringLiteral(
        "Only your friends see your posts, photos and profile; applications get nothing you do not approve, "
        "and search engines do not link to your timeline.");
    // The three pictures are given in the order unchecked, checked, disabled, as the state test
    // below relies on.
    CCustomRadioButton radio(QStringLiteral("Recommended\n") + explanation,
        { Filled(Qt::red, 48), Filled(Qt::green, 48), Filled(Qt::gray, 48) });
    const QSize hint = radio.sizeHint();
    // LayoutFor returns the indicator, picture, title and explanation rectangles for a given
    // width.
    const CCustomRadioButton::Layout layout = radio.LayoutFor(hint.width());
    const QFontMetrics titleMetrics(radio.TitleFont());
    const QFontMetrics textMetrics(radio.TextFont());
    EXPECT_TRUE(radio.TitleFont().bold());
    EXPECT_EQ(radio.TitleFont().pointSize(), 11);
    EXPECT_EQ(radio.TextFont().pointSize(), 9);
    EXPECT_GE(layout.title.width(), titleMetrics.horizontalAdvance(QStringLiteral("Recommended")));
    // The 10000 px height leaves only the width to limit the text, so the result is the wrapped
    // height of the explanation.
    const QRect wrapped
        = textMetrics.boundingRect(QRect(0, 0, layout.explanation.width(), 10000), Qt::TextWordWrap, explanation);
    EXPECT_GE(layout.explanation.height(), wrapped.height());
    // The explanation has to wrap, or the height check above would pass trivially.
    EXPECT_GT(wrapped.height(), textMetrics.height()) << "the explanation wraps";
    EXPECT_LE(layout.explanation.bottom(), hint.height());
    EXPECT_LE(layout.picture.bottom(), hint.height());
    // Left to right the order is indicator, then picture, then explanation.
    EXPECT_GE(layout.explanation.left(), layout.picture.right());
    EXPECT_GE(layout.picture.left(), layout.indicator.right());
    // At half the hint width plus 60 the explanation wraps onto more lines, so the height must
    // grow.
    EXPECT_GT(radio.heightForWidth(hint.width() / 2 + 60), hint.height()) << "narrower means taller";
}

TEST(CustomRadioButtonTest, PictureFollowsStateAndTheWholeControlIsClickable)
{
    const QPixmap unchecked = Filled(Qt::red);
    const QPixmap checked = Filled(Qt::green);
    const QPixmap disabled = Filled(Qt::gray);
    // Both radio buttons share one parent, so checking one unchecks the other.
    QWidget group;
    auto* first = new CCustomRadioButton(
        QStringLiteral("Maximum\nNothing is shared."), { unchecked, checked, disabled }, &group);
    auto* second
        = new CCustomRadioButton(QStringLiteral("Minimal\nMost is shared."), { unchecked, checked, disabled }, &group);
    first->resize(first->sizeHint());
    second->resize(second->sizeHint());
    first->setChecked(true);
    // CurrentPicture hands back the very pixmap given for that state, which the cacheKey proves.
    EXPECT_EQ(first->CurrentPicture().cacheKey(), checked.cacheKey());
    EXPECT_EQ(second->CurrentPicture().cacheKey(), unchecked.cacheKey());

    // A click on the explanation, far from the indicator, selects the level.
    const CCustomRadioButton::Layout layout = second->LayoutFor(second->width());
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, layout.explanation.center());
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());

    second->setEnabled(false);
    EXPECT_EQ(second->CurrentPicture().cacheKey(), disabled.cacheKey());

    // White background, the picture painted at its place.
    const QImage image = LookTest::Grab(first);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
    const QRect picture = first->LayoutFor(first->width()).picture;
    // first was unchecked by the click on second, so its picture is now the red unchecked one.
    EXPECT_EQ(image.pixelColor(picture.center()), QColor(Qt::red));
}

TEST(CustomBitmapButtonTest, HoverPictureOnlyWhenOneIsGiven)
{
    const QPixmap normal = Filled(Qt::blue);
    const QPixmap pressed = Filled(Qt::black);
    const QPixmap hover = Filled(Qt::cyan);
    Look::CCustomBitmapButton withHover(normal, pressed, hover);
    // A null third pixmap means the button has no hover picture.
    Look::CCustomBitmapButton withoutHover(normal, pressed, QPixmap());
    for (Look::CCustomBitmapButton* button : { &withHover, &withoutHover }) {
        button->resize(24, 24);
        // The enter event is sent directly, so the hover state is set without a real mouse
        // pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    EXPECT_EQ(withHover.CurrentPicture().cacheKey(), hover.cacheKey());
    EXPECT_EQ(LookTest::Grab(&withHover).pixelColor(12, 12), QColor(Qt::cyan));
    // Without a hover picture, the normal one stays shown while the pointer is over the button.
    EXPECT_EQ(withoutHover.CurrentPicture().cacheKey(), normal.cacheKey());
    withHover.setDown(true);
    // The pressed picture takes precedence over hover.
    EXPECT_EQ(withHover.CurrentPicture().cacheKey(), pressed.cacheKey());
    withHover.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&withHover, &leave);
    // After the leave event, the normal picture shows again, both as the current picture and in
    // the painted pixel.
    EXPECT_EQ(withHover.CurrentPicture().cacheKey(), normal.cacheKey());
    EXPECT_EQ(LookTest::Grab(&withHover).pixelColor(12, 12), QColor(Qt::blue));
}

} // namespace
