#include "ui/month/TaskDeletion.h"

#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"

#include <string>

namespace tallowin {

namespace {
    QString DeleteQuestion(const cTask& task)
    {
        if (!IsRecurring(task.record))
            return QStringLiteral("Delete this task?");
        return QStringLiteral("This is a reoccurring task, if you continue\nall occurrences will "
                              "be deleted.\n\nDelete all occurrences of this task?");
    }
} // namespace

void DeleteSelectedTask(OpenCalendar& calendar)
{
    if (const std::optional<std::int32_t> id = SelectedTaskId(SelectedCell))
        DeleteTask(calendar, *id);
}

void DeleteTask(OpenCalendar& calendar, std::int32_t id, QWidget* owner)
{
    if (!owner)
        owner = calendar.Window();
    if (cTask* task = FindTask(id)) {
        if (calendar.RefusedForUnreadableTaskFile(QStringLiteral("deleted")))
            return;
        if (ShowMessageBox(owner, DeleteQuestion(*task), QStringLiteral("Delete"),
                MessageIcon::Question, MessageButtons::YesNo)
            != MessageResult::Yes)
            return;
        const std::filesystem::path memo = MemoPath(task->record.id);
        RemoveTask(task);
        // The memo goes only once the task is gone from the file: a task that stays there,
        // should the program be closed before a write succeeds, keeps its memo.
        if (calendar.WriteTaskFile())
            if (const FileResult removed = RemoveFileIfPresent(memo); !removed)
                ShowMessageBox(owner,
                    QStringLiteral("The task is deleted, but its memo could not be:\n%1\n\n"
                                   "Delete that file by hand; a later task given the same number "
                                   "would show it as its own memo.")
                        .arg(QString::fromStdString(removed.error)),
                    QStringLiteral("Delete"), MessageIcon::Warning);
    }
    calendar.RedrawKeepingTicks();
}

} // namespace tallowin
