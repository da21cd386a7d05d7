/*
 * Tests how four-part update versions are parsed and compared. Each VersionCase runs through
 * CompareUpdateVersions, and the result is reduced to its sign. IsNewerVersion must agree with a
 * positive sign. Invalid texts compare as equal, so they are never newer. Two plain tests pin down
 * what ParseUpdateVersion accepts and check that BaselineVersion parses.
 */
#include "service/UpdateVersion.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* candidate;
    const char* installed;
    int order; // sign of the comparison
};

class UpdateVersionOrder : public testing::TestWithParam<VersionCase> { };

TEST_P(UpdateVersionOrder, ComparesByTheFirstDifferingNumber)
{
    const VersionCase c = GetParam();
    const int order = Service::CompareUpdateVersions(QString::fromUtf8(c.candidate), QString::fromUtf8(c.installed));
    // (order > 0) - (order < 0) maps any int to -1, 0 or 1, so only the sign is compared. For
    // example, 7 gives 1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.candidate << " vs " << c.installed;
    EXPECT_EQ(Service::IsNewerVersion(QString::fromUtf8(c.candidate), QString::fromUtf8(c.installed)), c.order > 0);
}

// Cases include numbers too large to fit, extra parts, a plus sign and a trailing dot. Each of
// these must give 0 rather than a wrong order.
INSTANTIATE_TEST_SUITE_P(Texts, UpdateVersionOrder,
    testing::Values(VersionCase { "1.0.0.187", "1.0.0.186", 1 }, VersionCase { "1.0.0.186", "1.0.0.186", 0 },
        VersionCase { "1.0.0.185", "1.0.0.186", -1 }, VersionCase { "2.0.0.0", "1.9.99.999", 1 },
        VersionCase { "1.10.0.0", "1.9.0.0", 1 }, // numbers, not text
        VersionCase { "1, 0, 0, 200", "1.0.0.186", 1 }, // blanks dropped, commas are dots
        VersionCase { " 1 . 0 . 0 . 187 ", "1.0.0.186", 1 },
        // Invalid or not four numbers: never newer, never older.
        VersionCase { "1.0.186", "1.0.0.186", 0 }, VersionCase { "1.0.0.0186", "1.0.0.186", 0 },
        VersionCase { "1.0.0.+187", "1.0.0.186", 0 }, VersionCase { "1.0.0.187.1", "1.0.0.186", 0 },
        VersionCase { "1.0.0.", "1.0.0.186", 0 }, VersionCase { "1.0.0.x", "1.0.0.186", 0 },
        VersionCase { "", "1.0.0.186", 0 }, VersionCase { "1.0.0.99999999999", "1.0.0.186", 0 },
        VersionCase { "1.0.0.187", "garbage", 0 }));

TEST(UpdateVersion, ParsesTheCanonicalNumbersOnly)
{
    // Blanks around either separator are dropped and commas act as dots, giving {1, 2, 3, 4}. A
    // leading zero ("01") or an empty part ("1..3") makes the text invalid.
    const auto numbers = Service::ParseUpdateVersion(QStringLiteral("1, 2,3 .4"));
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(*numbers, (Service::UpdateVersionNumbers { 1, 2, 3, 4 }));
    EXPECT_FALSE(Service::ParseUpdateVersion(QStringLiteral("01.2.3.4")).has_value());
    EXPECT_FALSE(Service::ParseUpdateVersion(QStringLiteral("1..3.4")).has_value());
}

TEST(UpdateVersion, TheBaselineIsAValidVersion)
{
    EXPECT_TRUE(Service::ParseUpdateVersion(Service::BaselineVersion()).has_value())
        << Service::BaselineVersion().toStdString();
}

} // namespace
