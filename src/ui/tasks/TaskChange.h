// A task's record changed in place (Modify, Skip This Day, a skipped day restored) as a step of
// the undo history: Undo puts the record as it was back in the task file, with the ticks the
// change took away; Redo makes the change again. Each writes the task file as the change did.
#pragma once

#include "core/store/TaskRecord.h"

#include <QString>
#include <vector>

namespace tallowin {

class OpenCalendar;

struct TaskChange {
    QString what; // the command, as the Edit menu names the step: "Modify"
    TaskRecord before; // the record before the change; the task's id names the task
    // The days of the shown month whose ticks of the task the change took away.
    std::vector<DayNumber> dropped;
    // Whether the change unticks those days itself (Skip This Day) rather than leaving the
    // ticks to fall away with the days (Modify).
    bool unticks = false;
};

// Records `change` in the calendar's history when the task's record differs from `before` now;
// nothing when the task is gone or unchanged.
void RecordTaskChange(OpenCalendar& calendar, TaskChange change);

} // namespace tallowin
