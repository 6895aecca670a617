// The Delete Selected command of the cells' pop-up menu, and the undo steps that take a task
// out of the calendar and put it back: a deletion, and a task's creation.
#pragma once

#include <cstdint>

class QWidget;

namespace tallowin {

class OpenCalendar;

// Deletes the selected item's task after asking: every occurrence, its record in the task file
// and then its memo file; the month is redrawn with its ticks.
void DeleteSelectedTask(OpenCalendar& calendar);
// The same for the task `id` of TaskList, wherever it was chosen; nothing when there is none.
// The question belongs to `owner`, the calendar's window when null.
void DeleteTask(OpenCalendar& calendar, std::int32_t id, QWidget* owner = nullptr);
// Records in the calendar's history that the task `id` was just created with its memo: Undo
// deletes it with its memo, Redo puts it back with its id and its memo's bytes.
void RecordCreatedTask(OpenCalendar& calendar, std::int32_t id);

} // namespace tallowin
