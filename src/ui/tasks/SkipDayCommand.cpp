// The Skip This Day command of the cells' pop-up menu and of the day window's list.
#include "core/store/Calenderclasses.h"
#include "platform/MessageBox.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/tasks/TaskChange.h"
#include "ui/tasks/TaskCommands.h"

namespace tallowin {

namespace {
    // The day's tick goes with the day: a tick file never marks a task on a day it skips.
    // Returns whether the day had it ticked.
    bool UntickInSelectedCell(std::int32_t id)
    {
        CheckListBox* list = DayCell[static_cast<std::size_t>(SelectedCell)].list;
        bool ticked = false;
        for (int row = 0; row < list->Count(); ++row)
            if (list->TaskId(row) == id) {
                ticked = ticked || list->IsChecked(row);
                list->SetChecked(row, false);
            }
        return ticked;
    }
} // namespace

void SkipTaskOnSelectedDay(OpenCalendar& calendar, std::int32_t id)
{
    const std::optional<DayNumber> day = SelectedDate();
    cTask* task = FindTask(id);
    if (!day || !task || !IsRecurring(task->record)
        || calendar.RefusedForUnreadableTaskFile(QStringLiteral("changed")))
        return;
    TaskChange change { QStringLiteral("Skip This Day"), task->record, {}, true };
    if (SkipDay(task->record, *day) == SkipChange::Full) {
        ShowMessageBox(calendar.Window(),
            QStringLiteral("This task already skips %1 days, as many as it can keep; nothing was "
                           "changed.\n\nRestore some of them in Modify Selected to skip others.")
                .arg(MaxSkippedDays),
            QStringLiteral("Skip This Day"), MessageIcon::Warning);
        return;
    }
    if (UntickInSelectedCell(id))
        change.dropped.push_back(*day);
    // A failed write is told; the skipped day stays in memory and is written with the next
    // change or on closing.
    static_cast<void>(calendar.WriteTaskFile());
    calendar.RedrawKeepingTicks();
    RecordTaskChange(calendar, std::move(change));
}

void SkipSelectedTaskOnSelectedDay(OpenCalendar& calendar)
{
    if (const std::optional<std::int32_t> id = SelectedTaskId(SelectedCell))
        SkipTaskOnSelectedDay(calendar, *id);
}

} // namespace tallowin
