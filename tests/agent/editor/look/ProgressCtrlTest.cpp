#include "LookTestSupport.h"

#include "agent/editor/look/CustomProgressCtrl.h"
#include "agent/editor/look/LookColors.h"

#include <gtest/gtest.h>

namespace {

using Look::CCustomProgressCtrl;
using LookTest::Hex;

struct BlockCase {
    int width;
    int low;
    int high;
    int pos;
    int count;
    int filled;
};

class ProgressBlocksTest : public ::testing::TestWithParam<BlockCase> { };

TEST_P(ProgressBlocksTest, CountAndFilledFollowWidthAndPosition)
{
    const BlockCase& c = GetParam();
    CCustomProgressCtrl bar;
    bar.resize(c.width, 14);
    bar.SetRange(c.low, c.high);
    bar.SetPos(c.pos);
    EXPECT_EQ(bar.BlockCount(), c.count);
    EXPECT_EQ(bar.FilledBlocks(), c.filled);
}

// count = (width + 4) / 12; filled = count * (pos - low) / range, range at least 1, the
// position held inside the range.
INSTANTIATE_TEST_SUITE_P(Table, ProgressBlocksTest,
    ::testing::Values(BlockCase { 236, 0, 100, 50, 20, 10 }, // 240 / 12 blocks, half filled
        BlockCase { 100, 0, 100, 100, 8, 8 }, // full
        BlockCase { 7, 0, 100, 100, 0, 0 }, // too narrow for one block
        BlockCase { 8, 0, 100, 100, 1, 1 }, // exactly one block
        BlockCase { 19, 0, 100, 100, 1, 1 }, // 23 / 12: still one
        BlockCase { 20, 0, 100, 100, 2, 2 }, // 24 / 12: two
        BlockCase { 120, 0, 3, 1, 10, 3 }, // rounds down
        BlockCase { 120, 0, 3, 2, 10, 6 }, //
        BlockCase { 120, 10, 20, 15, 10, 5 }, // offset range
        BlockCase { 120, 0, 0, 0, 10, 0 }, // empty range counts as 1
        BlockCase { 120, 0, 0, 5, 10, 10 }, // empty range, position past it: all
        BlockCase { 120, 5, 5, 5, 10, 0 }, //
        BlockCase { 120, 0, 100, -5, 10, 0 }, // below the range
        BlockCase { 120, 0, 100, 150, 10, 10 }, // above the range
        BlockCase { 1200, 0, 2000000000, 1000000000, 100, 50 })); // no overflow

TEST(ProgressCtrlTest, StepWrapsAroundPastTheUpperEnd)
{
    CCustomProgressCtrl bar;
    bar.SetRange(0, 100);
    bar.SetStep(30);
    bar.SetPos(80);
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 10);
}

TEST(ProgressCtrlTest, FilledAndEmptyBlocksHaveTheirColoursOnWhite)
{
    CCustomProgressCtrl bar;
    bar.resize(240, 14); // 20 blocks, the last one ending 4 pixels before the edge
    bar.SetRange(0, 100);
    bar.SetPos(50);
    const QImage image = LookTest::Grab(&bar);
    const int mid = 7;
    const QString fill = Hex(Look::FromColorRef(0xC5A190));
    const QString frame = Hex(Look::FromColorRef(0xC8A596));
    const QString emptyFrame = Hex(Look::FromColorRef(0xD8D0C8));
    EXPECT_EQ(fill, QStringLiteral("#90A1C5"));

    struct Probe {
        const char* where;
        int x;
        int y;
        QString color;
    } probes[] = {
        { "filled block 0 inside", 4, mid, fill },
        { "filled block 0 left frame", 0, mid, frame },
        { "filled block 0 right frame", 7, mid, frame },
        { "filled block 0 top frame", 4, 0, frame },
        { "filled block 0 bottom frame", 4, 13, frame },
        { "gap after block 0", 9, mid, QStringLiteral("#FFFFFF") },
        { "last filled block 9 inside", 9 * 12 + 4, mid, fill },
        { "first empty block 10 frame", 10 * 12, mid, emptyFrame },
        { "first empty block 10 inside", 10 * 12 + 4, mid, QStringLiteral("#FFFFFF") },
        { "last block 19 right frame", 19 * 12 + 7, mid, emptyFrame },
        { "after the last block", 19 * 12 + 8, mid, QStringLiteral("#FFFFFF") },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Hex(image.pixelColor(p.x, p.y)), p.color) << p.where;
}

} // namespace
