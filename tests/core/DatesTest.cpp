/*
 * Checks the arithmetic that links civil dates, day numbers and date-times, from fixed anchors to
 * both ends of the years 1 to 9999. EncodeDate and DecodeDate meet known numbers first, and later
 * tests build their inputs and read their results through them. ShiftMonth works in place on a
 * DateTime and tells by its result whether it moved.
 */
#include "core/store/Dates.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tallowin;

TEST(Dates, DayNumbersCountFrom30December1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(2007, 8, 21), 39315);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(DecodeDate(39315), (CivilDate { 2007, 8, 21 }));
    EXPECT_EQ(DecodeDate(-693593), (CivilDate { 1, 1, 1 }));
    EXPECT_EQ(DecodeDate(EncodeDate(9999, 12, 31)), (CivilDate { 9999, 12, 31 }));
}

TEST(Dates, WeekdaysRunFromSundayOneToSaturdaySeven)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2007, 8, 19)), 1); // Sunday
    EXPECT_EQ(DayOfWeek(39315), 3); // Tuesday 21 August 2007
    EXPECT_EQ(DayOfWeek(0), 7); // Saturday 30 December 1899
    EXPECT_EQ(DayOfWeek(-1), 6);
    // (day + 6) % 7 + 1 would give -5 here, as a C++ remainder takes the sign of the dividend;
    // days before 0 need a floored remainder.
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2); // Monday, proleptic Gregorian
}

TEST(Dates, ExtremeDayNumbersFromForeignFilesDecodeSafely)
{
    for (const DayNumber day :
        { std::numeric_limits<DayNumber>::min(), std::numeric_limits<DayNumber>::max() }) {
        const CivilDate c = DecodeDate(day);
        EXPECT_GE(c.month, 1);
        EXPECT_LE(c.month, 12);
        EXPECT_GE(c.day, 1);
        EXPECT_LE(c.day, 31);
        const int weekday = DayOfWeek(day);
        EXPECT_GE(weekday, 1);
        EXPECT_LE(weekday, 7);
    }
}

TEST(Dates, WholePartIsTheDayAlsoBefore1899)
{
    EXPECT_EQ(DayOf(MakeDateTime(39315, 1.0)), 39315);
    // -5 + 23/24 would truncate to -4, so a time before day 0 must count away from zero: -5 -
    // 23/24 truncates to -5.
    EXPECT_EQ(DayOf(MakeDateTime(-5, 23.0)), -5);
    EXPECT_EQ(DayOf(MakeDateTime(EncodeDate(1, 1, 1), 1.0)), EncodeDate(1, 1, 1));
}

struct ShiftCase {
    CivilDate from;
    int months;
    CivilDate to;
};

TEST(Dates, ShiftMonthGivesTheFirstOfTheTargetMonthAtOneOClock)
{
    const ShiftCase cases[] = {
        { { 2008, 1, 15 }, -1, { 2007, 12, 1 } },
        { { 2007, 12, 20 }, +1, { 2008, 1, 1 } },
        { { 2007, 12, 20 }, 0, { 2007, 12, 1 } },
        { { 1970, 1, 31 }, -1, { 1969, 12, 1 } }, // no 1970 floor
        { { 2038, 1, 19 }, +1, { 2038, 2, 1 } }, // no 2038 ceiling
        { { 1, 2, 28 }, -1, { 1, 1, 1 } },
        { { 9999, 11, 30 }, +1, { 9999, 12, 1 } },
        { { 1899, 12, 31 }, +1, { 1900, 1, 1 } },
    };
    for (const ShiftCase& c : cases) {
        // Half past three, so that a time kept from the input would fail the one o'clock check
        // below.
        DateTime value = MakeDateTime(EncodeDate(c.from.year, c.from.month, c.from.day), 15.5);
        ASSERT_TRUE(ShiftMonth(value, c.months));
        EXPECT_EQ(DecodeDate(DayOf(value)), c.to)
            << c.from.year << "-" << c.from.month << " by " << c.months;
        // The fraction is negative for days below 0, hence the absolute value.
        EXPECT_NEAR(std::abs(value - DayOf(value)), 1.0 / 24, 1e-9);
    }
}

TEST(Dates, ShiftMonthStopsAtTheEndsOfTheSupportedYears)
{
    // The 10th, so that a refused shift which had already moved to the 1st would show.
    DateTime first = MakeDateTime(EncodeDate(1, 1, 10), 1.0);
    const DateTime firstBefore = first;
    EXPECT_FALSE(ShiftMonth(first, -1));
    EXPECT_EQ(first, firstBefore);

    DateTime last = MakeDateTime(EncodeDate(9999, 12, 1), 1.0);
    const DateTime lastBefore = last;
    EXPECT_FALSE(ShiftMonth(last, +1));
    EXPECT_EQ(last, lastBefore);
}
