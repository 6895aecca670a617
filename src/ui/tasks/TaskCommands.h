// The cells' commands on tasks: a new task on the selected day, changing the selected task, and
// leaving out one day of a recurring task.
#pragma once

#include <cstdint>

class QWidget;

namespace tallowin {

class OpenCalendar;

// Runs the New task dialog for the selected day (the day window's New Task too), then redraws
// the month with the ticks saved before.
void AddTaskOnSelectedDay(OpenCalendar& calendar);
// Runs the Modify dialog on the selected item's task, after asking whether every occurrence of
// a recurring task is meant; the task file follows the list.
void ModifySelectedTask(OpenCalendar& calendar);
// The same for the task `id` of TaskList, wherever it was chosen; nothing when there is none.
// The question and the dialog belong to `owner`, the calendar's window when null.
void ModifyTask(OpenCalendar& calendar, std::int32_t id, QWidget* owner = nullptr);
// "Skip This Day": the recurring task `id` no longer occurs on the selected cell's day and that
// day's tick of it goes; the task file is rewritten and the month redrawn. When the task skips
// MaxSkippedDays already, a message says so and nothing changes.
void SkipTaskOnSelectedDay(OpenCalendar& calendar, std::int32_t id);
// The same for the selected item of the selected cell.
void SkipSelectedTaskOnSelectedDay(OpenCalendar& calendar);

} // namespace tallowin
