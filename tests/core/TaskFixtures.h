// Task records for tests.
#pragma once

#include "core/store/TaskRecord.h"

#include <string>

namespace tallowin::testing {

// Builds a record from plain values for a test. Fields it takes no value for keep the defaults of
// TaskRecord, and the kind is narrowed to the one byte the record stores.
inline TaskRecord MakeTask(std::int32_t id, const std::string& name, DayNumber start, DayNumber end,
    OccurrenceKind kind, std::uint8_t weekDays = 0, std::int8_t ordinal = 0,
    std::int8_t weekday = 0)
{
    TaskRecord r;
    r.id = id;
    r.SetName(name);
    r.startDay = start;
    r.endDay = end;
    r.kind = static_cast<std::int8_t>(kind);
    r.weekDays = weekDays;
    r.weekOrdinal = ordinal;
    r.ordinalWeekday = weekday;
    return r;
}

} // namespace tallowin::testing
