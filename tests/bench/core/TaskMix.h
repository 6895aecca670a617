// The calendars the benchmarks use: `count` tasks of every kind spread over 2007 to 2010.
#pragma once

#include "core/store/TaskRecord.h"

#include <random>
#include <string>
#include <vector>

namespace tallowin::bench {

inline std::vector<TaskRecord> TaskMix(int count)
{
    std::mt19937 random(static_cast<unsigned>(count));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<TaskRecord> tasks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TaskRecord& r = tasks[static_cast<std::size_t>(i)];
        r.id = 1200000000 + i;
        r.SetName("Task number " + std::to_string(i));
        r.startDay = EncodeDate(2007, 1, 1) + pick(0, 730);
        r.endDay = r.startDay + pick(0, 730);
        r.kind = static_cast<std::int8_t>(pick(0, 5));
        r.weekDays = static_cast<std::uint8_t>(pick(0, 127));
        r.weekOrdinal = static_cast<std::int8_t>(pick(1, 4));
        r.ordinalWeekday = static_cast<std::int8_t>(pick(1, 7));
    }
    return tasks;
}

} // namespace tallowin::bench
