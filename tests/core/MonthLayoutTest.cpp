/*
 * Checks how a month is laid over numbered cells, where those cells appear on screen, which day a
 * keyboard move reaches and how an item's text carries its task id. Cells are numbered with Sunday
 * first whatever the week start; PlaceOfCell alone turns a cell into its position for the chosen
 * week start. ItemText writes the id and TaskIdOfItem reads it back, so the two must change
 * together.
 */
#include "core/month/MonthLayout.h"

#include "support/TaskFiles.h"

#include <gtest/gtest.h>

using namespace tallowin;
using namespace tallowin::testing;

TEST(MonthLayout, DayOneSitsInTheCellOfItsWeekday)
{
    struct Case {
        int year, month, firstCell, days;
    };
    for (const Case c : { Case { 2007, 8, 3, 31 }, Case { 2007, 12, 6, 31 },
             Case { 2009, 2, 0, 28 }, Case { 2008, 2, 5, 29 } }) {
        // The 17th at nine o'clock: the layout must follow from the month alone, not from the day
        // or time passed in.
        const MonthLayout m = MonthLayout::Of(MakeDateTime(EncodeDate(c.year, c.month, 17), 9.0));
        EXPECT_EQ(m.firstCell, c.firstCell) << c.year << "-" << c.month;
        EXPECT_EQ(m.daysInMonth, c.days);
        for (int cell = 0; cell < CellCount; ++cell) {
            // August 2007 has firstCell 3 and 31 days, so cells 3 to 33 show days 1 to 31 and the
            // others give 0, which is no day of a month.
            const bool shown = cell >= c.firstCell && cell < c.firstCell + c.days;
            EXPECT_EQ(m.DayOfCell(cell), shown ? cell - c.firstCell + 1 : 0) << "cell " << cell;
        }
    }
    // December 2007 uses the very last cell for its 31st.
    EXPECT_EQ(MonthLayout::Of(EncodeDate(2007, 12, 1)).CellOfDay(31), 36);
}

TEST(MonthLayout, ACellsDateIsThatOfItsDayAndHiddenCellsHaveNone)
{
    struct Case {
        int year, month, cell;
        // Empty for a hidden cell, not 0 as with DayOfCell, since 0 is a real day number: 30
        // December 1899.
        std::optional<DayNumber> date;
    };
    // August 2007 starts on a Wednesday (cell 3); February 2009 fills cells 0 to 27.
    for (const Case c :
        { Case { 2007, 8, 2, std::nullopt }, Case { 2007, 8, 3, EncodeDate(2007, 8, 1) },
            Case { 2007, 8, 33, EncodeDate(2007, 8, 31) }, Case { 2007, 8, 34, std::nullopt },
            Case { 2009, 2, 0, EncodeDate(2009, 2, 1) },
            Case { 2009, 2, 27, EncodeDate(2009, 2, 28) }, Case { 2009, 2, 28, std::nullopt },
            Case { 2009, 2, 36, std::nullopt } })
        EXPECT_EQ(MonthLayout::Of(EncodeDate(c.year, c.month, 9)).DateOfCell(c.cell), c.date)
            << c.year << "-" << c.month << " cell " << c.cell;
}

// Weeks from Monday move where a day shows, never its cell: Sunday goes last.
TEST(MonthLayout, WeeksFromMondayPlaceEachDayInItsWeekdaysColumnWithinTheGrid)
{
    struct Case {
        int year, month, placeOfDayOne, placeOfLastDay;
    };
    // A month that begins on a Sunday moves six places on, as May 2011 does from cells 0 to 30 to
    // places 6 to 36. The others move one place back: December 2007 goes from cells 6 to 36 to
    // places 5 to 35.
    for (const Case c : { Case { 2009, 2, 6, 33 }, Case { 2007, 12, 5, 35 },
             Case { 2007, 8, 2, 32 }, Case { 2010, 10, 4, 34 }, Case { 2011, 5, 6, 36 } }) {
        const MonthLayout m = MonthLayout::Of(EncodeDate(c.year, c.month, 1));
        EXPECT_EQ(m.PlaceOfCell(m.CellOfDay(1), WeekStart::Monday), c.placeOfDayOne)
            << c.year << "-" << c.month;
        EXPECT_EQ(m.PlaceOfCell(m.CellOfDay(m.daysInMonth), WeekStart::Monday), c.placeOfLastDay)
            << c.year << "-" << c.month;
    }
    // The Gregorian calendar repeats every 28 years within this span, so these 32 years pair each
    // month length with each starting weekday.
    for (int year = 1999; year <= 2030; ++year)
        for (int month = 1; month <= 12; ++month) {
            const MonthLayout m = MonthLayout::Of(EncodeDate(year, month, 1));
            for (int day = 1; day <= m.daysInMonth; ++day) {
                const int cell = m.CellOfDay(day);
                // DayOfWeek counts from 1 for Sunday, while ColumnOfWeekday takes 0 for Sunday.
                const int weekday = DayOfWeek(m.firstDay + day - 1) - 1;
                EXPECT_EQ(m.PlaceOfCell(cell, WeekStart::Sunday), cell);
                const int place = m.PlaceOfCell(cell, WeekStart::Monday);
                ASSERT_GE(place, 0) << year << "-" << month << "-" << day;
                ASSERT_LT(place, CellCount) << year << "-" << month << "-" << day;
                ASSERT_EQ(place % 7, ColumnOfWeekday(weekday, WeekStart::Monday));
                // Days stay consecutive, so one shift holds for the whole month; moving only the
                // Sundays would tear the weeks apart.
                ASSERT_EQ(place, m.PlaceOfCell(m.CellOfDay(1), WeekStart::Monday) + day - 1);
            }
        }
    EXPECT_EQ(ColumnOfWeekday(0, WeekStart::Monday), 6);
    EXPECT_EQ(ColumnOfWeekday(1, WeekStart::Monday), 0);
    EXPECT_EQ(ColumnOfWeekday(0, WeekStart::Sunday), 0);
}

TEST(MonthLayout, AKeyboardMoveReachesTheDayBesideOrTheSameDayOfTheNextMonth)
{
    struct Case {
        CivilDate from;
        DayMove move;
        std::optional<CivilDate> to;
    };
    using enum DayMove;
    for (const Case c : {
             Case { { 2026, 12, 31 }, NextDay, CivilDate { 2027, 1, 1 } },
             Case { { 2026, 3, 1 }, PreviousDay, CivilDate { 2026, 2, 28 } },
             Case { { 2026, 12, 29 }, NextWeek, CivilDate { 2027, 1, 5 } },
             Case { { 2024, 3, 4 }, PreviousWeek, CivilDate { 2024, 2, 26 } },
             Case { { 2026, 1, 31 }, NextMonth, CivilDate { 2026, 2, 28 } },
             Case { { 2024, 3, 31 }, PreviousMonth, CivilDate { 2024, 2, 29 } },
             Case { { 2026, 12, 15 }, NextMonth, CivilDate { 2027, 1, 15 } },
             Case { { 2026, 1, 15 }, PreviousMonth, CivilDate { 2025, 12, 15 } },
             Case { { 1, 1, 1 }, PreviousDay, std::nullopt },
             Case { { 1, 1, 5 }, PreviousWeek, std::nullopt },
             Case { { 1, 1, 31 }, PreviousMonth, std::nullopt },
             Case { { 9999, 12, 31 }, NextDay, std::nullopt },
             Case { { 9999, 12, 28 }, NextWeek, std::nullopt },
             Case { { 9999, 12, 1 }, NextMonth, std::nullopt },
             Case { { 9999, 11, 30 }, NextMonth, CivilDate { 9999, 12, 30 } },
         }) {
        // Month moves shorten the day to fit the target month, so 31 January 2026 goes to 28
        // February. A move past either end of the supported years gives no day instead of stopping
        // at the limit: a week before 5 January of year 1 is empty, not 1 January.
        const std::optional<DayNumber> to
            = MoveDay(EncodeDate(c.from.year, c.from.month, c.from.day), c.move);
        // Must end the test on a mismatch: the check below looks only at `to` before it
        // dereferences both optionals.
        ASSERT_EQ(to.has_value(), c.to.has_value())
            << c.from.year << "-" << c.from.month << "-" << c.from.day << " move "
            << static_cast<int>(c.move);
        if (to) {
            EXPECT_EQ(DecodeDate(*to), *c.to) << c.from.year << "-" << c.from.month;
        }
    }
}

TEST(ItemText, IsTheNameTwelveSpacesIdAndTheNumber)
{
    EXPECT_EQ(
        ItemText(MakeTask(42, "Dentist", 1, 1, OccurrenceKind::Once)), "Dentist            id42");
    EXPECT_EQ(ItemText(MakeTask(-7, "Minus", 1, 1, OccurrenceKind::Once)), "Minus            id-7");
}

TEST(ItemText, TheIdIsReadAfterTheLastLetterD)
{
    struct Case {
        std::string text;
        // 0 when no number follows the last d, so the result alone cannot tell such text from a
        // task whose id is 0.
        std::int32_t id;
    };
    // Names full of d's do no harm, because the digits and sign after the final "id" hold no
    // further d. The lowest id is written as -2147483647 - 1 because 2147483648 does not fit a
    // 32-bit int before the minus is applied.
    const Case cases[] = {
        { ItemText(MakeTask(42, "Road trip", 1, 1, OccurrenceKind::Once)), 42 },
        { ItemText(MakeTask(1187654321, "dd dd did", 1, 1, OccurrenceKind::Once)), 1187654321 },
        { ItemText(MakeTask(-2147483647 - 1, "Lowest", 1, 1, OccurrenceKind::Once)),
            -2147483647 - 1 },
        { "no letter here", 0 },
        { "ends with d", 0 },
        { "id  +17x", 17 },
        { "id99999999999", 2147483647 }, // clamped as the C conversion of a 32-bit long is
        { "id-99999999999", -2147483647 - 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskIdOfItem(c.text), c.id) << c.text;
}
