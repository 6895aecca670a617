// The New Task command of the cells' pop-up menu and of the day window.
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TaskDeletion.h"
#include "ui/tasks/NewTaskUnit.h"
#include "ui/tasks/TaskCommands.h"

namespace tallowin {

void AddTaskOnSelectedDay(OpenCalendar& calendar)
{
    const std::optional<DayNumber> start = SelectedDate();
    if (!start || calendar.RefusedForUnreadableTaskFile(QStringLiteral("added to it")))
        return;
    calendar.SaveTicks();
    {
        TNewTaskForm dialog(calendar.Window());
        dialog.SetDates(*start, *start + 365);
        if (dialog.exec() == QDialog::Accepted)
            RecordCreatedTask(calendar, dialog.TaskId());
    }
    calendar.ShowMonth(DisplayedMonth);
}

} // namespace tallowin
