#include "core/store/Occurrence.h"

namespace tallowin {

DayFacts DayFacts::Of(DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    return { day, DayOfWeek(day), c.day, c.month };
}

StartFacts StartFacts::Of(const TaskRecord& task)
{
    const CivilDate c = DecodeDate(task.startDay);
    return { DayOfWeek(task.startDay), c.day, c.month };
}

bool OccursOnDay(const TaskRecord& task, DayNumber day)
{
    if (task.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return day == task.startDay;
    if (day < task.startDay || day > task.endDay)
        return false;
    return OccursOnFacts(task, StartFacts::Of(task), DayFacts::Of(day));
}

bool OccursOn(const TaskRecord& task, DateTime date)
{
    return OccursOnDay(task, DayOf(date));
}

} // namespace tallowin
