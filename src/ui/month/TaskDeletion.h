// The Delete Selected command of the cells' pop-up menu.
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

} // namespace tallowin
