// The Delete Selected command of the cells' pop-up menu.
#pragma once

namespace tallowin {

class OpenCalendar;

// Deletes the selected item's task after asking: every occurrence, its record in the task file
// and then its memo file; the month is redrawn with its ticks.
void DeleteSelectedTask(OpenCalendar& calendar);

} // namespace tallowin
