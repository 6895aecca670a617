// The commands that open the day window: "View Day", "View selected Task" and a double-click on
// a day cell.
#pragma once

namespace tallowin {

class OpenCalendar;

// Opens the day window on the selected cell's day; the month is redrawn with its ticks after.
void ViewSelectedDay(OpenCalendar& calendar);

} // namespace tallowin
