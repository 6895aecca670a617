// The month grid's arithmetic: which of the 37 cells holds which day, the text of a task's
// item in a cell, and the tasks each cell lists.
#pragma once

#include "core/store/Calenderclasses.h"
#include "core/store/Dates.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

inline constexpr int CellCount = 37; // seven columns, Sunday first; enough for any month

// The weekday the grid shows in its first column. Only the view follows it: a cell's index, and
// so the check-mark files, keep the Sunday-first layout.
enum class WeekStart { Sunday, Monday };

// The column (0..6) in which the grid shows weekday `sundayBased` (Sunday 0 .. Saturday 6).
[[nodiscard]] int ColumnOfWeekday(int sundayBased, WeekStart start);

struct MonthLayout {
    int year = 1;
    int month = 1;
    int firstCell = 0; // cell of day 1: its weekday, Sunday 0 .. Saturday 6
    int daysInMonth = 31;
    DayNumber firstDay = 0;

    static MonthLayout Of(DateTime anyDayOfMonth);
    // Day of the month shown in `cell`, or 0 when the cell is hidden.
    [[nodiscard]] int DayOfCell(int cell) const;
    [[nodiscard]] int CellOfDay(int dayOfMonth) const { return firstCell + dayOfMonth - 1; }
    // The date shown in `cell`; none when the cell is hidden. The one way to a cell's date:
    // the cell's text is only its picture.
    [[nodiscard]] std::optional<DayNumber> DateOfCell(int cell) const;
    // Where the grid shows a cell of the month (row * 7 + column, 0..36) when its weeks begin
    // on `start`: the cell itself when they begin on Sunday. Only shown cells have a place.
    [[nodiscard]] int PlaceOfCell(int cell, WeekStart start) const;
};

// The keyboard's moves through the grid's days.
enum class DayMove { PreviousDay, NextDay, PreviousWeek, NextWeek, PreviousMonth, NextMonth };
// The day a move from `day` reaches; a month move keeps the day of the month, or takes the
// month's last day when it is shorter. None beyond 1 January 1 or 31 December 9999.
std::optional<DayNumber> MoveDay(DayNumber day, DayMove move);

// "<name>            id<id>": the name, 12 spaces, "id" and the id in decimal.
std::string ItemText(const TaskRecord& task);
// The number after the last "d" of an item's text (C strtol rules, clamped to 32 bits);
// 0 when the text has no "d" or no digits follow it.
std::int32_t TaskIdOfItem(std::string_view text);

// For each cell, the tasks of the list starting at `list` that occur on its day, in list order.
using MonthCells = std::array<std::vector<const cTask*>, CellCount>;
MonthCells EvaluateMonth(const cTask* list, DateTime anyDayOfMonth);

} // namespace tallowin
