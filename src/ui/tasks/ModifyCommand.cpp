// The Modify Selected command of the cells' pop-up menu.
#include "core/store/Calenderclasses.h"
#include "platform/MessageBox.h"
#include "ui/app/MainUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/tasks/ModifyUnit.h"

namespace tallowin {

void TMainForm::ModifySelected1Click()
{
    const std::optional<std::int32_t> id = SelectedTaskId(SelectedCell);
    cTask* task = id ? FindTask(*id) : nullptr;
    if (!task || RefusedForUnreadableTaskFile(QStringLiteral("changed")))
        return;
    if (IsRecurring(task->record)
        && ShowMessageBox(this,
               QStringLiteral("This is a reoccurring task, if you continue\nall occurrences will "
                              "be modified.\n\nModify all occurrences of this task?"),
               QStringLiteral("Modify"), MessageIcon::Question, MessageButtons::YesNo)
            != MessageResult::Yes)
        return;
    {
        TModifyForm dialog(this);
        dialog.EditTask(task);
    }
    // Saved or not, as the dialog was closed: the file follows the list.
    WriteTaskFile();
    RedrawKeepingTicks();
}

} // namespace tallowin
