#include "core/store/Occurrence.h"

#include <algorithm>

namespace tallowin {

namespace {
    // Also for the far years a foreign record's first date may fall in.
    int MonthLength(int year, int month)
    {
        static constexpr int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : lengths[month - 1];
    }

    bool Occurs(const TaskRecord& task, const StartFacts& start, DayNumber day)
    {
        const DayFacts facts = DayFacts::Of(day);
        if (!HasRecurrenceExtensions(task))
            return OccursOnFacts(task, start, facts);
        return OccursOnFactsExtended(task, start, facts) && !IsSkippedDay(task, day);
    }

    // Whether the task's parameters allow any occurrence at all.
    bool CanOccur(const TaskRecord& t)
    {
        switch (static_cast<OccurrenceKind>(t.kind)) {
        case OccurrenceKind::Daily:
            return (t.weekDays & 0x7F) != 0;
        case OccurrenceKind::Weekly:
        case OccurrenceKind::Monthly:
        case OccurrenceKind::Yearly:
            return true;
        case OccurrenceKind::OnThe:
            return t.ordinalWeekday >= 1 && t.ordinalWeekday <= 7
                && ((t.recurFlags & RecurFlag::LastWeekday)
                    || (t.weekOrdinal >= 1 && t.weekOrdinal <= 4));
        default:
            return false;
        }
    }

    // The first occurrence in lo..hi, looking only at the periods (weeks or months) the
    // interval lets the task occur in: the first one at or after lo's, then every `step`-th.
    // Of a task that CanOccur, a week always holds an occurrence and a month does at least once
    // in 400 years (29 February), unless skipped (at most MaxSkippedDays) or cut by the bounds:
    // few periods are looked at.
    template <typename PeriodOf, typename FirstDayOf>
    std::optional<DayNumber> ScanPeriods(const TaskRecord& task, const StartFacts& start,
        DayNumber lo, DayNumber hi, std::int64_t step, PeriodOf periodOf, FirstDayOf firstDayOf)
    {
        const std::int64_t first = periodOf(task.startDay);
        std::int64_t k = periodOf(lo) - first;
        k += (step - k % step) % step;
        for (;; k += step) {
            const DayNumber from = std::max(lo, firstDayOf(first + k));
            if (from > hi)
                return std::nullopt;
            const DayNumber to = std::min(hi, firstDayOf(first + k + 1) - 1);
            for (DayNumber day = from; day <= to; ++day)
                if (Occurs(task, start, day))
                    return day;
        }
    }
} // namespace

DayFacts DayFacts::Of(DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    return { day, DayOfWeek(day), c.day, c.month, c.year, MonthLength(c.year, c.month) };
}

StartFacts StartFacts::Of(const TaskRecord& task)
{
    const CivilDate c = DecodeDate(task.startDay);
    return { DayOfWeek(task.startDay), c.day, c.month, c.year };
}

bool OccursOnDay(const TaskRecord& task, DayNumber day)
{
    if (task.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return day == task.startDay;
    if (day < task.startDay || day > task.endDay)
        return false;
    return Occurs(task, StartFacts::Of(task), day);
}

bool OccursOn(const TaskRecord& task, DateTime date)
{
    return OccursOnDay(task, DayOf(date));
}

std::optional<DayNumber> NextOccurrence(const TaskRecord& task, DayNumber from)
{
    if (task.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return task.startDay >= from ? std::optional(task.startDay) : std::nullopt;
    static const DayNumber firstSupported = EncodeDate(MinYear, 1, 1);
    const DayNumber lo = std::max({ from, task.startDay, firstSupported });
    const DayNumber hi = std::min(task.endDay, NoEndDay);
    if (lo > hi || !CanOccur(task))
        return std::nullopt;
    const StartFacts start = StartFacts::Of(task);
    const std::int64_t every = IntervalOf(task);
    switch (static_cast<OccurrenceKind>(task.kind)) {
    case OccurrenceKind::Daily:
    case OccurrenceKind::Weekly: {
        // Weeks from Sunday 31 December 1899 (day 1); floor division for earlier days.
        const auto weekOf = [](DayNumber day) {
            const std::int64_t d = std::int64_t { day } - 1;
            return (d >= 0 ? d : d - 6) / 7;
        };
        const auto sundayOf
            = [](std::int64_t week) { return static_cast<DayNumber>(week * 7 + 1); };
        return ScanPeriods(task, start, lo, hi, every, weekOf, sundayOf);
    }
    default: {
        const auto monthOf = [](DayNumber day) {
            const CivilDate c = DecodeDate(day);
            return std::int64_t { c.year } * 12 + c.month - 1;
        };
        const auto firstOf = [](std::int64_t month) {
            // Past December 9999 stands for the day after the last supported one.
            if (month > std::int64_t { MaxYear } * 12 + 11)
                return NoEndDay + 1;
            return EncodeDate(static_cast<int>(month / 12), static_cast<int>(month % 12) + 1, 1);
        };
        const bool yearly = task.kind == static_cast<std::int8_t>(OccurrenceKind::Yearly);
        return ScanPeriods(task, start, lo, hi, yearly ? 12 * every : every, monthOf, firstOf);
    }
    }
}

WeekdayPlace WeekdayPlaceOf(DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    const int ordinal = (c.day - 1) / 7 + 1;
    return { std::min(ordinal, 4), c.day + 7 > MonthLength(c.year, c.month), DayOfWeek(day) };
}

std::uint32_t SkippedDaysMask(const TaskRecord& task, DayNumber firstDay)
{
    if (task.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return 0;
    std::uint32_t mask = 0;
    for (const DayNumber day : SkippedDays(task)) {
        const std::int64_t offset = std::int64_t { day } - firstDay;
        if (offset >= 0 && offset < 32)
            mask |= std::uint32_t { 1 } << offset;
    }
    return mask;
}

} // namespace tallowin
