// What hovering a task's item in a day cell shows: the task's full name, its kind of occurrence
// and its dates.
#pragma once

#include <QString>
#include <cstdint>

namespace tallowin {

// Three lines for the task of `taskId` in TaskList; empty when there is no such task.
QString TaskToolTip(std::int32_t taskId);

} // namespace tallowin
