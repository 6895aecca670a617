// Task records and task files for fixtures: what an earlier run of the program would have left
// on disk, and what a test reads back.
#pragma once

#include "core/store/TaskRecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tallowin::testing {

TaskRecord MakeTask(std::int32_t id, const std::string& name, DayNumber start, DayNumber end,
    OccurrenceKind kind, std::uint8_t weekDays = 0, std::int8_t ordinal = 0,
    std::int8_t weekday = 0);
// A task on every day of the years 2000..2030.
TaskRecord EveryDayTask(const std::string& name, std::int32_t id);

// The bytes of a task file holding `tasks` in order.
std::vector<unsigned char> TaskFileBytes(const std::vector<TaskRecord>& tasks);
void WriteTaskFile(const std::filesystem::path& path, const std::vector<TaskRecord>& tasks);
// The records of a task file, in file order; a trailing piece is left out.
std::vector<TaskRecord> ReadTaskFile(const std::filesystem::path& path);

} // namespace tallowin::testing
