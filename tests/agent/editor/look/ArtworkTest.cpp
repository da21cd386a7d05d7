/*
 * Tests for the Look artwork functions. Every picture they provide is listed once in AllPictures,
 * and each entry is rendered at 16, 32 and 256 pixels, where it must be non-null, the requested
 * logical size and not blank. Further tests check that variants differ and that unknown names,
 * out-of-range slots and missing files give null pixmaps. Others check that high-density rendering
 * doubles the physical pixels and that QIcon reuses each rendered size from its own cache. The
 * last test checks that every url() in the style sheet names an existing file.
 */
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/LookStyle.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Look;

// How many pixels are not transparent: a blank picture means the drawing did not load.
int OpaquePixels(const QPixmap& pixmap)
{
    // Converting to ARGB32 gives every pixel a real alpha channel, whatever format the pixmap was
    // stored in.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

struct Picture {
    std::string name;
    // Receives the side length in device-independent pixels and returns a square pixmap of that
    // logical size.
    std::function<QPixmap(int side)> render;
};

std::vector<Picture> AllPictures()
{
    std::vector<Picture> all = {
        { "Product", [](int s) { return ProductIcon().pixmap(s, s); } },
        { "Tray", [](int s) { return TrayIcon(false).pixmap(s, s); } },
        { "TrayUnread", [](int s) { return TrayIcon(true).pixmap(s, s); } },
        { "Share", [](int s) { return SharePicture(QSize(s, s)); } },
    };
    // 4 slots times 3 states gives 12 entries, named by slot and the enum's integer value, for
    // example "Level2_1".
    for (int slot = 0; slot < 4; ++slot)
        for (const auto state : { PictureState::Unchecked, PictureState::Checked, PictureState::Disabled })
            all.push_back({ "Level" + std::to_string(slot) + "_" + std::to_string(int(state)),
                [slot, state](int s) { return LevelPicture(slot, state, QSize(s, s)); } });
    for (const char* network : { "Facebook", "LinkedIn", "Twitter", "Google+" })
        all.push_back({ std::string("Network_") + (network[0] == 'G' ? "GooglePlus" : network),
            [network](int s) { return NetworkPicture(QString::fromLatin1(network), QSize(s, s)); } });
    // 3 glyphs times 3 states gives 9 caption entries.
    for (const auto glyph : { CaptionGlyph::System, CaptionGlyph::Minimize, CaptionGlyph::Close })
        for (const auto state : { CaptionState::Normal, CaptionState::Pressed, CaptionState::Hover })
            all.push_back({ "Caption" + std::to_string(int(glyph)) + "_" + std::to_string(int(state)),
                [glyph, state](int s) { return CaptionButtonPicture(glyph, state, QSize(s, s)); } });
    for (const auto box : { BoxPicture::Information, BoxPicture::Warning, BoxPicture::Error, BoxPicture::Question })
        all.push_back(
            { "Box" + std::to_string(int(box)), [box](int s) { return MessageBoxPicture(box, QSize(s, s)); } });
    // In all 4 + 12 + 4 + 9 + 4 = 33 pictures, each of which becomes one parameterised case.
    return all;
}

class ArtworkSizesTest : public ::testing::TestWithParam<Picture> { };

TEST_P(ArtworkSizesTest, RendersAtSmallMediumAndLargeSizes)
{
    for (const int side : { 16, 32, 256 }) {
        const QPixmap pixmap = GetParam().render(side);
        ASSERT_FALSE(pixmap.isNull()) << side;
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(side, side)) << side;
        // The bar is 2.5% of the area: at 16 px it is 256 / 40 = 6 pixels, and at 256 px it is
        // 1638.
        EXPECT_GT(OpaquePixels(pixmap), side * side / 40) << "blank at " << side;
    }
}

// The name generator uses each Picture's name as the case suffix, which is why those names must be
// unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    All, ArtworkSizesTest, ::testing::ValuesIn(AllPictures()), [](const auto& info) { return info.param.name; });

TEST(ArtworkTest, VariantsDifferAndUnknownNamesGiveNothing)
{
    // QImage equality compares pixels, so the unread tray icon must look different, not merely be
    // another object.
    EXPECT_NE(TrayIcon(true).pixmap(32, 32).toImage(), TrayIcon(false).pixmap(32, 32).toImage());
    const QSize size(48, 48);
    for (int slot = 0; slot < 4; ++slot) {
        const QImage checked = LevelPicture(slot, PictureState::Checked, size).toImage();
        EXPECT_NE(checked, LevelPicture(slot, PictureState::Unchecked, size).toImage()) << slot;
        EXPECT_NE(checked, LevelPicture(slot, PictureState::Disabled, size).toImage()) << slot;
        // Slot 0 has no predecessor; every later slot's checked picture must differ from the one
        // before it.
        if (slot > 0) {
            EXPECT_NE(checked, LevelPicture(slot - 1, PictureState::Checked, size).toImage()) << slot;
        }
    }
    EXPECT_NE(CaptionButtonPicture(CaptionGlyph::Close, CaptionState::Hover, QSize(30, 24)).toImage(),
        CaptionButtonPicture(CaptionGlyph::Close, CaptionState::Normal, QSize(30, 24)).toImage());
    EXPECT_TRUE(NetworkPicture(QStringLiteral("Myspace"), size).isNull());
    // Slots run 0 to 3, so 4 is out of range and gives a null pixmap.
    EXPECT_TRUE(LevelPicture(4, PictureState::Checked, size).isNull());
    EXPECT_TRUE(RenderArtwork(QStringLiteral("missing.svg"), size).isNull());
}

TEST(ArtworkTest, HighDensityRenderingHasMorePixelsAtTheSameSize)
{
    // A device pixel ratio of 2.0 at 32 x 32 logical gives 64 x 64 physical pixels.
    const QPixmap dense = RenderArtwork(QStringLiteral("product.svg"), QSize(32, 32), 2.0);
    EXPECT_EQ(dense.size(), QSize(64, 64));
    EXPECT_EQ(dense.deviceIndependentSize().toSize(), QSize(32, 32));
    const QPixmap icon = ProductIcon().pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(icon.size(), QSize(64, 64));
}

// The caption strip paints the window icon on every repaint: a size asked for again comes from
// the icon's own store (the same pixmap), not from parsing and rendering the SVG once more.
TEST(ArtworkTest, AnIconRendersEachSizeOnce)
{
    const QIcon icon = ProductIcon();
    const QIcon windowIcon = icon; // what QWidget::windowIcon() hands out: a copy of the icon
    // An equal cacheKey means the very same pixmap data was returned, not a new rendering.
    const qint64 first = icon.pixmap(QSize(18, 18), 1.0).cacheKey();
    EXPECT_EQ(icon.pixmap(QSize(18, 18), 1.0).cacheKey(), first);
    EXPECT_EQ(windowIcon.pixmap(QSize(18, 18), 1.0).cacheKey(), first);
    // Each icon mode is cached on its own, so the disabled pixmap has a key different from the
    // normal one but stable across requests.
    const QPixmap disabled = icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled);
    EXPECT_NE(disabled.cacheKey(), first);
    EXPECT_EQ(icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).cacheKey(), disabled.cacheKey());
    EXPECT_NE(icon.pixmap(QSize(32, 32), 1.0).cacheKey(), first);
}

TEST(ArtworkTest, EveryPictureTheStyleSheetNamesExists)
{
    const QString sheet = StyleSheet();
    // Captures whatever lies between "url(" and the next ')'.
    const QRegularExpression url(QStringLiteral(R"(url\(([^)]+)\))"));
    int found = 0;
    // The increment of found runs after each body, so found ends up as the number of matches.
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++found) {
        const QString path = it.next().captured(1);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // Requiring at least two matches keeps an empty sheet or a non-matching pattern from passing
    // with no checks at all.
    EXPECT_GE(found, 2);
}

} // namespace
