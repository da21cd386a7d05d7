/*
 * Tests OleDate's conversions between OLE automation dates and local QDateTime values, and to and
 * from their 8-byte form. A date value counts days from 1899-12-30 at midnight, and the fraction
 * is the time of day.
 */
#include "common/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct DateCase {
    double value;
    QDateTime local;
};

TEST(OleDateTest, KnownValuesConvertBothWays)
{
    // 0.125 of a day is 3 hours. For -1.25, the day part -1 gives 29 December and .25 adds 6 hours
    // from midnight.
    const DateCase cases[] = {
        { 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)) },
        { 2.0, QDateTime(QDate(1900, 1, 1), QTime(0, 0)) },
        { 36526.5, QDateTime(QDate(2000, 1, 1), QTime(12, 0)) },
        { 45455.125, QDateTime(QDate(2024, 6, 12), QTime(3, 0)) },
        // Before the epoch the fraction still counts forward from midnight.
        { -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0)) },
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(OleDate::ToDateTime(c.value), c.local);
        EXPECT_DOUBLE_EQ(OleDate::FromDateTime(c.local), c.value);
    }
}

TEST(OleDateTest, MillisecondsSurviveARoundTrip)
{
    const QDateTime moment(QDate(2023, 11, 5), QTime(23, 59, 59, 999));
    EXPECT_EQ(OleDate::ToDateTime(OleDate::FromDateTime(moment)), moment);
}

TEST(OleDateTest, ValuesNoDateComesFromAreInvalid)
{
    EXPECT_FALSE(OleDate::ToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(OleDate::ToDateTime(std::numeric_limits<double>::infinity()).isValid());
    // 1e12 days lies outside the range a QDateTime can hold.
    EXPECT_FALSE(OleDate::ToDateTime(1e12).isValid());
    // An invalid QDateTime converts to 0.0, the epoch.
    EXPECT_EQ(OleDate::FromDateTime(QDateTime()), 0.0);
}

TEST(OleDateTest, BytesAreEightLittleEndianBytesOfTheDouble)
{
    const QByteArray bytes = OleDate::ToBytes(2.0);
    // 2.0 is 0x4000000000000000.
    EXPECT_EQ(bytes, QByteArray::fromHex("0000000000000040"));
    double value = -1;
    ASSERT_TRUE(OleDate::FromBytes(bytes, &value));
    EXPECT_EQ(value, 2.0);
}

TEST(OleDateTest, BytesOfTheWrongSizeOrNotANumberAreRefused)
{
    double value = 7.5;
    // Anything but exactly 8 bytes is refused, as are bytes that hold a NaN; the output keeps its
    // old value.
    EXPECT_FALSE(OleDate::FromBytes(QByteArray(4, '\0'), &value));
    EXPECT_FALSE(OleDate::FromBytes(QByteArray(9, '\0'), &value));
    EXPECT_FALSE(OleDate::FromBytes(OleDate::ToBytes(std::numeric_limits<double>::quiet_NaN()), &value));
    EXPECT_EQ(value, 7.5);
}

} // namespace
