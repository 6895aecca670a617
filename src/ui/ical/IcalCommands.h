// File > "Export to iCalendar..." and "Import from iCalendar...": the open calendar to and from
// an iCalendar file, chosen in a file dialog (objectName "IcalFileDialog").
#pragma once

namespace tallowin {

class OpenCalendar;

// Saves the shown month's ticks, asks where to save, and writes the calendar there whole.
void ExportToIcalendar(OpenCalendar& calendar);
// Asks for a file and imports its events and to-dos into the open calendar: memos and ticks
// written, the task file written once, the month redrawn, and a box that tells what was
// imported and what was not, and why.
void ImportFromIcalendar(OpenCalendar& calendar);

} // namespace tallowin
