// On which dates a task occurs.
#pragma once

#include "core/store/TaskRecord.h"

namespace tallowin {

// Whether `task` occurs on the day of `date` (its whole part). Bounds are inclusive; any
// kind other than the six never occurs. OnThe with an ordinal outside 1..4 or a weekday
// outside 1..7 never occurs (only a foreign file can hold such values).
bool OccursOn(const TaskRecord& task, DateTime date);
bool OccursOnDay(const TaskRecord& task, DayNumber day);

// The parts of a day that the rules compare, computed once per day.
struct DayFacts {
    DayNumber day = 0;
    int weekday = 1; // 1 = Sunday .. 7 = Saturday
    int dayOfMonth = 1;
    int month = 1;
    static DayFacts Of(DayNumber day);
};

// The parts of a task's first date that the rules compare, computed once per task.
struct StartFacts {
    int weekday = 1;
    int dayOfMonth = 1;
    int month = 1;
    static StartFacts Of(const TaskRecord& task);
};

// The same rule as OccursOn on precomputed parts; for evaluating many days or tasks.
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

} // namespace tallowin
