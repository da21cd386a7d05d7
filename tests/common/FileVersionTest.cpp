/*
 * Tests CFileVersion parsing, comparison and packing. Parse takes one to four dot-separated
 * decimal parts, each 0 to 65535, and fills missing parts with zero. CompareVersionStrings orders
 * two strings part by part and reports -1, 0 or 1. The packing test checks the two 32-bit halves
 * and the 64-bit quad, 16 bits per part.
 */
#include "common/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

// One input string, whether Parse should accept it, and the parts expected when it does.
struct ParseCase {
    const char* text;
    bool ok;
    CFileVersion version;
};

TEST(FileVersion, Parse)
{
    // The rejected inputs cover empty or missing parts, a fifth part, values over 65535, signs,
    // whitespace, trailing letters and a non-ASCII digit. Leading zeros are accepted.
    const ParseCase cases[] = {
        { "1.0.0.186", true, { 1, 0, 0, 186 } }, { "65535.65535.65535.65535", true, { 65535, 65535, 65535, 65535 } },
        { "2", true, { 2, 0, 0, 0 } }, { "2.5", true, { 2, 5, 0, 0 } }, { "007.1.2", true, { 7, 1, 2, 0 } },
        { "", false, {} }, { "1..2", false, {} }, { "1.2.", false, {} }, { ".1", false, {} },
        { "1.2.3.4.5", false, {} }, { "65536.0", false, {} }, { "99999999999999999999", false, {} },
        { "-1.0", false, {} }, { "+1.0", false, {} }, { " 1.0", false, {} }, { "1.0a", false, {} },
        { "\xd9\xa1.0", false, {} }, // Arabic-Indic digit one
    };
    for (const ParseCase& c : cases) {
        // The parts are compared only on success, so the 9s only show a filled result.
        CFileVersion version { 9, 9, 9, 9 };
        EXPECT_EQ(CFileVersion::Parse(QString::fromUtf8(c.text), &version), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(version, c.version) << c.text;
        }
    }
}

TEST(FileVersion, OrderIsPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // The last case shows that absent parts compare as zeros.
    const Case cases[] = {
        { "1.0.0.186", "1.0.0.186", 0 },
        { "1.0.0.186", "1.0.0.187", -1 },
        { "1.0.1.0", "1.0.0.999", 1 },
        { "1.10", "1.9", 1 }, // numeric, not text order
        { "2", "1.65535.65535.65535", 1 },
        { "1.0", "1.0.0.0", 0 },
    };
    for (const Case& c : cases) {
        // 42 marks an unset result, and the failing comparison below must leave it as is.
        int result = 42;
        ASSERT_TRUE(CompareVersionStrings(QLatin1String(c.a), QLatin1String(c.b), &result)) << c.a << " " << c.b;
        EXPECT_EQ(result, c.expected) << c.a << " vs " << c.b;
    }
    int result = 42;
    EXPECT_FALSE(CompareVersionStrings(QStringLiteral("1.0"), QStringLiteral("one"), &result));
    EXPECT_EQ(result, 42);
}

TEST(FileVersion, HalvesRoundTrip)
{
    const CFileVersion version { 1, 2, 3, 186 };
    // Major in the high 16 bits and minor in the low: 1 and 2 give 0x00010002. Build 186 is 0xBA,
    // giving 0x000300BA.
    EXPECT_EQ(version.MostSignificant(), 0x00010002u);
    EXPECT_EQ(version.LeastSignificant(), 0x000300BAu);
    EXPECT_EQ(version.ToQuad(), 0x00010002000300BAull);
    EXPECT_EQ(CFileVersion::FromHalves(version.MostSignificant(), version.LeastSignificant()), version);
    EXPECT_EQ(version.ToString(), QStringLiteral("1.2.3.186"));
}

} // namespace
