// The calendar open in the main window, as the user's commands see it: what a command may ask
// of the window that shows the calendar, and nothing of how the window is built. Each command
// lives in the folder of its feature and works through this alone.
#pragma once

#include "core/calendars/NamesFile.h"
#include "core/store/Dates.h"

#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace tallowin {

class UndoHistory;

class OpenCalendar {
public:
    // The window that owns the command's dialogs and message boxes.
    virtual QWidget* Window() = 0;

    // Empties and refills the month grid for the month holding `value`, with its ticks.
    virtual void ShowMonth(DateTime value) = 0;
    // Writes the shown month's ticks if they changed; a failure is told once and the ticks
    // stay in memory.
    virtual void SaveTicks() = 0;
    // Writes the shown month's ticks now; false, after telling the user every time, when the
    // file could not be written (the ticks stay in memory, as with SaveTicks).
    virtual bool WriteTicks() = 0;
    // Saves the month's ticks and redraws it; ticks that could not be saved stay on screen.
    virtual void RedrawKeepingTicks() = 0;
    // Saves the month's ticks, shows the month holding `day` and selects the task `taskId` in
    // that day's cell, the window raised with the cell's list focused.
    virtual void ShowTaskOn(DayNumber day, std::int32_t taskId) = 0;

    // A command that would rewrite the task file of a calendar whose file could not be read
    // tells the user it cannot run; true then. `refused` says what cannot be done to a task.
    virtual bool RefusedForUnreadableTaskFile(const QString& refused) = 0;
    // Rewrites the task file from TaskList; a failure is told, the tasks stay in memory.
    // Returns whether the file holds TaskList now.
    virtual bool WriteTaskFile() = 0;

    // Before another calendar opens: writes the open one's ticks and task file; false, after
    // telling the user, when that failed.
    virtual bool SaveCalendar() = 0;
    // Loads and shows CurrentCalendar, just chosen, in the displayed month.
    virtual void SwitchCalendar() = 0;
    // Drops what is kept in memory for a calendar whose files are gone: its ticks and what was
    // done on it, which could otherwise bring its files back.
    virtual void ForgetCalendar(const std::string& calendar) = 0;
    // The calendar names while a calendar command works with them, loaded afresh by each.
    virtual NameList& CalendarNames() = 0;
    // What was done on each calendar, for Undo and Redo of the open one's.
    virtual UndoHistory& History() = 0;

protected:
    ~OpenCalendar() = default;
};

} // namespace tallowin
