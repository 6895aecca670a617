/*
 * Turns a date into the grid of its month and sorts tasks into that grid's cells. MonthLayout::Of
 * finds the weekday of day 1 and the month's length, and the conversions between cells, days and
 * places are offsets from them. EvaluateMonth builds on the same layout and tests repeating tasks
 * against facts prepared once per day. ItemText and TaskIdOfItem form a pair: the id written at
 * the end of an item's text is read back from there.
 */
#include "core/month/MonthLayout.h"

#include "core/store/Occurrence.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace tallowin {

MonthLayout MonthLayout::Of(DateTime anyDayOfMonth)
{
    const CivilDate c = DecodeDate(DayOf(anyDayOfMonth));
    MonthLayout m;
    m.year = c.year;
    m.month = c.month;
    m.firstDay = EncodeDate(c.year, c.month, 1);
    // DayOfWeek counts from 1, cells from 0. March 2008 begins on a Saturday, so firstCell is 6
    // and day 31 falls in cell 36, the last of the grid.
    m.firstCell = DayOfWeek(m.firstDay) - 1;
    m.daysInMonth = DaysInMonth(c.year, c.month);
    return m;
}

int MonthLayout::DayOfCell(int cell) const
{
    const int day = cell - firstCell + 1;
    return day >= 1 && day <= daysInMonth ? day : 0;
}

std::optional<DayNumber> MonthLayout::DateOfCell(int cell) const
{
    const int day = DayOfCell(cell);
    if (day == 0)
        return std::nullopt;
    return firstDay + day - 1;
}

int ColumnOfWeekday(int sundayBased, WeekStart start)
{
    return start == WeekStart::Monday ? (sundayBased + 6) % 7 : sundayBased;
}

int MonthLayout::PlaceOfCell(int cell, WeekStart start) const
{
    // The whole month slides by one amount, so its days stay consecutive. With firstCell 6 and
    // Monday first the shift is 5 - 6 = -1: cell 7, a Sunday, moves from the start of the second
    // row to place 6, the end of the first.
    return cell - firstCell + ColumnOfWeekday(firstCell, start);
}

std::optional<DayNumber> MoveDay(DayNumber day, DayMove move)
{
    // Targets are summed in 64 bits and checked against the calendar's ends before they are
    // narrowed to DayNumber.
    const auto within = [](std::int64_t target) -> std::optional<DayNumber> {
        if (target < EncodeDate(MinYear, 1, 1) || target > EncodeDate(MaxYear, 12, 31))
            return std::nullopt;
        return static_cast<DayNumber>(target);
    };
    switch (move) {
    case DayMove::PreviousDay:
        return within(std::int64_t { day } - 1);
    case DayMove::NextDay:
        return within(std::int64_t { day } + 1);
    case DayMove::PreviousWeek:
        return within(std::int64_t { day } - 7);
    case DayMove::NextWeek:
        return within(std::int64_t { day } + 7);
    case DayMove::PreviousMonth:
    case DayMove::NextMonth: {
        DateTime shifted = MakeDateTime(day);
        if (!ShiftMonth(shifted, move == DayMove::NextMonth ? 1 : -1))
            return std::nullopt;
        const CivilDate to = DecodeDate(DayOf(shifted));
        // The day comes from the original date, the shifted one gives just year and month: 31
        // March 2008 moved back gives min(31, 29), so 29 February.
        const int dayOfMonth = std::min(DecodeDate(day).day, DaysInMonth(to.year, to.month));
        return EncodeDate(to.year, to.month, dayOfMonth);
    }
    }
    return std::nullopt;
}

std::string ItemText(const TaskRecord& task)
{
    std::string text(task.Name());
    text += "            id";
    text += std::to_string(task.id);
    return text;
}

std::int32_t TaskIdOfItem(std::string_view text)
{
    // The name may hold a "d" too; searching from the end finds the one of the "id" that ItemText
    // appends.
    const auto d = text.rfind('d');
    if (d == std::string_view::npos)
        return 0;
    std::size_t i = d + 1;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;
    // Capping at 2147483648 keeps the product within 64 bits however many digits follow. With a
    // minus sign that value still fits 32 bits; without one the next step lowers it to 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    value = negative ? -value : std::min(value, limit - 1);
    return static_cast<std::int32_t>(value);
}

namespace {
    // A task with extensions, kept out of the loop of the others so that theirs stays small.
    [[gnu::noinline]] void AddExtendedOccurrences(const cTask& t, const StartFacts& start,
        const MonthLayout& layout, const std::array<DayFacts, 31>& days, MonthCells& cells)
    {
        // Worked out once for the month: bit d set means the day at index d, counted from 0, is
        // left out.
        const std::uint32_t skipped = SkippedDaysMask(t.record, layout.firstDay);
        for (int d = 0; d < layout.daysInMonth; ++d)
            if (!((skipped >> d) & 1U)
                && OccursOnFactsExtended(t.record, start, days[static_cast<std::size_t>(d)]))
                cells[static_cast<std::size_t>(layout.firstCell) + static_cast<std::size_t>(d)]
                    .push_back(&t);
    }
} // namespace

MonthCells EvaluateMonth(const cTask* list, DateTime anyDayOfMonth)
{
    const MonthLayout layout = MonthLayout::Of(anyDayOfMonth);
    std::array<DayFacts, 31> days {};
    for (int d = 0; d < layout.daysInMonth; ++d)
        days[static_cast<std::size_t>(d)] = DayFacts::Of(layout.firstDay + d);
    const DayNumber lastDay = layout.firstDay + layout.daysInMonth - 1;

    MonthCells cells;
    const auto cellOfDay = [&](int dayIndex) -> std::vector<const cTask*>& {
        return cells[static_cast<std::size_t>(layout.firstCell)
            + static_cast<std::size_t>(dayIndex)];
    };
    // Tasks form the outer loop, so each cell receives its tasks in list order. The cells hold
    // pointers into the list, which must outlive them.
    for (const cTask* t = FirstTask(list); t; t = t->next) {
        const TaskRecord& r = t->record;
        if (r.kind == static_cast<std::int8_t>(OccurrenceKind::Once)) {
            if (r.startDay >= layout.firstDay && r.startDay <= lastDay)
                cellOfDay(r.startDay - layout.firstDay).push_back(t);
            continue;
        }
        if (r.endDay < layout.firstDay || r.startDay > lastDay)
            continue;
        const StartFacts start = StartFacts::Of(r);
        if (!HasRecurrenceExtensions(r)) {
            for (int d = 0; d < layout.daysInMonth; ++d)
                if (OccursOnFacts(r, start, days[static_cast<std::size_t>(d)]))
                    cellOfDay(d).push_back(t);
            continue;
        }
        AddExtendedOccurrences(*t, start, layout, days, cells);
    }
    return cells;
}

} // namespace tallowin
