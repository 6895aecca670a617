// The Modify Selected command of the cells' pop-up menu.
#include "core/store/Calenderclasses.h"
#include "platform/MessageBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TickChange.h"
#include "ui/tasks/ModifyUnit.h"
#include "ui/tasks/TaskChange.h"
#include "ui/tasks/TaskCommands.h"

#include <algorithm>

namespace tallowin {

void ModifySelectedTask(OpenCalendar& calendar)
{
    if (const std::optional<std::int32_t> id = SelectedTaskId(SelectedCell))
        ModifyTask(calendar, *id);
}

void ModifyTask(OpenCalendar& calendar, std::int32_t id, QWidget* owner)
{
    if (!owner)
        owner = calendar.Window();
    cTask* task = FindTask(id);
    if (!task || calendar.RefusedForUnreadableTaskFile(QStringLiteral("changed")))
        return;
    if (IsRecurring(task->record)
        && ShowMessageBox(owner,
               QStringLiteral("This is a reoccurring task, if you continue\nall occurrences will "
                              "be modified.\n\nModify all occurrences of this task?"),
               QStringLiteral("Modify"), MessageIcon::Question, MessageButtons::YesNo)
            != MessageResult::Yes)
        return;
    TaskChange change { QStringLiteral("Modify"), task->record, TickedDays(id) };
    {
        TModifyForm dialog(owner);
        dialog.EditTask(task);
    }
    // Saved or not, as the dialog was closed: the file follows the list.
    calendar.WriteTaskFile();
    calendar.RedrawKeepingTicks();
    // The ticks of the days the task left are no longer shown.
    const std::vector<DayNumber> kept = TickedDays(id);
    std::erase_if(change.dropped,
        [&](DayNumber day) { return std::find(kept.begin(), kept.end(), day) != kept.end(); });
    RecordTaskChange(calendar, std::move(change));
}

} // namespace tallowin
