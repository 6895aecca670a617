// On which dates a task occurs: the one place where recurrence is decided.
#pragma once

#include "core/store/TaskRecord.h"

#include <cstdint>
#include <optional>

namespace tallowin {

// Whether `task` occurs on the day of `date` (its whole part). Bounds are inclusive; any
// kind other than the six never occurs. OnThe with an ordinal outside 1..4 or a weekday
// outside 1..7 never occurs (only a foreign file can hold such values).
//
// The extensions (see TaskRecord): an interval counts weeks from the Sunday-to-Saturday week
// of the first date (Daily, Weekly), months from its month (Monthly, OnThe) or years from its
// year (Yearly); RecurFlag::LastWeekday makes OnThe the month's last such weekday;
// RecurFlag::LastDayOfMonth makes Monthly fall on every month's last day, RecurFlag::OrLastDay
// on the last day of a month that lacks the first date's day. A recurring task does not occur
// on its skipped days; Once ignores all of them.
bool OccursOn(const TaskRecord& task, DateTime date);
bool OccursOnDay(const TaskRecord& task, DayNumber day);

// The first day on or after `from` on which the task occurs, or none. Bounded work: it steps
// through the task's weeks, months or years, not its days.
std::optional<DayNumber> NextOccurrence(const TaskRecord& task, DayNumber from);
// The task's first day, or none when it occurs on no day at all (an end before its first
// occurrence, no weekday ticked, every occurrence skipped...).
inline std::optional<DayNumber> FirstOccurrence(const TaskRecord& task)
{
    return NextOccurrence(task, task.startDay);
}

// A day's place among the same weekdays of its month: the ordinal 1..4, or the last.
struct WeekdayPlace {
    int ordinal = 1; // 1..4; 4 also when last
    bool last = false; // the month's last such weekday (the fourth or the fifth)
    int weekday = 1; // 1 = Sunday .. 7 = Saturday
};
// 16 December 2026 is the 3rd Wednesday; 30 December 2026 the last one. A fourth weekday
// that is also the month's last is the last.
WeekdayPlace WeekdayPlaceOf(DayNumber day);

// The parts of a day that the rules compare, computed once per day.
struct DayFacts {
    DayNumber day = 0;
    int weekday = 1; // 1 = Sunday .. 7 = Saturday
    int dayOfMonth = 1;
    int month = 1;
    int year = 1;
    int daysInMonth = 31;
    static DayFacts Of(DayNumber day);
};

// The parts of a task's first date that the rules compare, computed once per task.
struct StartFacts {
    int weekday = 1;
    int dayOfMonth = 1;
    int month = 1;
    int year = 1;
    static StartFacts Of(const TaskRecord& task);
};

// The same rule as OccursOn on precomputed parts, for a task without extensions (see
// HasRecurrenceExtensions); for evaluating many days or tasks.
inline bool OccursOnFacts(const TaskRecord& t, const StartFacts& s, const DayFacts& d)
{
    if (t.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return d.day == t.startDay;
    if (d.day < t.startDay || d.day > t.endDay)
        return false;
    switch (static_cast<OccurrenceKind>(t.kind)) {
    case OccurrenceKind::Daily:
        return (t.weekDays >> (d.weekday - 1)) & 1;
    case OccurrenceKind::Weekly:
        return d.weekday == s.weekday;
    case OccurrenceKind::Monthly:
        return d.dayOfMonth == s.dayOfMonth;
    case OccurrenceKind::OnThe:
        // The n-th weekday of a month lies on days 7(n-1)+1 .. 7n.
        return t.weekOrdinal >= 1 && t.weekOrdinal <= 4 && d.weekday == t.ordinalWeekday
            && (d.dayOfMonth - 1) / 7 + 1 == t.weekOrdinal;
    case OccurrenceKind::Yearly:
        return d.dayOfMonth == s.dayOfMonth && d.month == s.month;
    default:
        return false;
    }
}

// The rule for any task, extensions included, but for its skipped days (the caller checks
// those, once per task rather than once per day).
inline bool OccursOnFactsExtended(const TaskRecord& t, const StartFacts& s, const DayFacts& d)
{
    if (t.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return d.day == t.startDay;
    if (d.day < t.startDay || d.day > t.endDay)
        return false;
    const int every = IntervalOf(t);
    // Periods since the first date's; never negative, as the day is not before it. Wide, as a
    // foreign first date may lie near the 32-bit limit.
    const auto weeks = [&] { return (std::int64_t { d.day } - t.startDay + (s.weekday - 1)) / 7; };
    const auto months = [&] { return (d.year - s.year) * 12 + d.month - s.month; };
    switch (static_cast<OccurrenceKind>(t.kind)) {
    case OccurrenceKind::Daily:
        return ((t.weekDays >> (d.weekday - 1)) & 1) && weeks() % every == 0;
    case OccurrenceKind::Weekly:
        return d.weekday == s.weekday && weeks() % every == 0;
    case OccurrenceKind::Monthly: {
        const bool onDay = (t.recurFlags & RecurFlag::LastDayOfMonth)
            ? d.dayOfMonth == d.daysInMonth
            : d.dayOfMonth == s.dayOfMonth
                || ((t.recurFlags & RecurFlag::OrLastDay) && d.dayOfMonth == d.daysInMonth
                    && d.daysInMonth < s.dayOfMonth);
        return onDay && months() % every == 0;
    }
    case OccurrenceKind::OnThe: {
        if (d.weekday != t.ordinalWeekday)
            return false;
        const bool onDay = (t.recurFlags & RecurFlag::LastWeekday)
            ? d.dayOfMonth + 7 > d.daysInMonth
            : t.weekOrdinal >= 1 && t.weekOrdinal <= 4
                && (d.dayOfMonth - 1) / 7 + 1 == t.weekOrdinal;
        return onDay && months() % every == 0;
    }
    case OccurrenceKind::Yearly:
        return d.dayOfMonth == s.dayOfMonth && d.month == s.month && (d.year - s.year) % every == 0;
    default:
        return false;
    }
}

// Bit i set: day `firstDay` + i (i < 32) is one of the task's skipped days. Zero for Once.
std::uint32_t SkippedDaysMask(const TaskRecord& task, DayNumber firstDay);

} // namespace tallowin
