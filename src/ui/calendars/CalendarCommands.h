// The File menu's calendar commands: New, Open and Delete calendar.
#pragma once

namespace tallowin {

class OpenCalendar;

// Saves the open calendar, then runs the New Calendar dialog; a calendar made is shown.
void NewCalendar(OpenCalendar& calendar);
// Saves the open calendar, then runs the Open Calendar dialog; the calendar chosen is shown.
void OpenAnotherCalendar(OpenCalendar& calendar);
// After asking, deletes the open calendar's entry and files, then lets the user open another
// ("Default" when none is chosen).
void DeleteCurrentCalendar(OpenCalendar& calendar);

} // namespace tallowin
