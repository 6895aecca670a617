// The cells' commands on tasks: a new task on the selected day, and changing the selected task.
#pragma once

namespace tallowin {

class OpenCalendar;

// Runs the New task dialog for the selected day (the day window's New Task too), then redraws
// the month with the ticks saved before.
void AddTaskOnSelectedDay(OpenCalendar& calendar);
// Runs the Modify dialog on the selected item's task, after asking whether every occurrence of
// a recurring task is meant; the task file follows the list.
void ModifySelectedTask(OpenCalendar& calendar);

} // namespace tallowin
