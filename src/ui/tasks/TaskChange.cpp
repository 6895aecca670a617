#include "ui/tasks/TaskChange.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "platform/MessageBox.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TickChange.h"
#include "ui/month/UndoHistory.h"

#include <memory>

namespace tallowin {

namespace {
    class TaskChanged final : public UndoableAction {
    public:
        TaskChanged(TaskChange change, TaskRecord after)
            : change_(std::move(change))
            , after_(std::move(after))
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return QStringLiteral("%1 '%2'").arg(
                change_.what, QString::fromStdString(Cp1252ToUtf8(change_.before.Name())));
        }

        bool Undo(OpenCalendar& calendar) override
        {
            cTask* task = Task(calendar);
            if (!task)
                return false;
            task->record = change_.before;
            if (!calendar.WriteTaskFile()) { // told
                task->record = after_;
                return false;
            }
            calendar.RedrawKeepingTicks();
            if (SetTicks(calendar, after_.id, change_.dropped, true))
                return true;
            // The ticks could not be written (told): the change stays whole.
            if (cTask* again = FindTask(after_.id)) {
                again->record = after_;
                static_cast<void>(calendar.WriteTaskFile());
            }
            calendar.RedrawKeepingTicks();
            return false;
        }

        bool Redo(OpenCalendar& calendar) override
        {
            cTask* task = Task(calendar);
            if (!task
                || (change_.unticks && !SetTicks(calendar, after_.id, change_.dropped, false)))
                return false;
            task = FindTask(after_.id); // the month may have been shown anew
            task->record = after_;
            if (!calendar.WriteTaskFile()) {
                task->record = change_.before;
                if (change_.unticks)
                    static_cast<void>(SetTicks(calendar, after_.id, change_.dropped, true));
                return false;
            }
            calendar.RedrawKeepingTicks();
            return true;
        }

    private:
        // The task's node; none, after telling, when it is gone.
        cTask* Task(OpenCalendar& calendar) const
        {
            cTask* task = FindTask(after_.id);
            if (!task)
                ShowMessageBox(calendar.Window(),
                    QStringLiteral("The task '%1' is not in the calendar any more.")
                        .arg(QString::fromStdString(Cp1252ToUtf8(after_.Name()))),
                    QStringLiteral("Tallowin"), MessageIcon::Warning);
            return task;
        }

        TaskChange change_;
        TaskRecord after_;
    };
} // namespace

void RecordTaskChange(OpenCalendar& calendar, TaskChange change)
{
    const cTask* task = FindTask(change.before.id);
    if (!task || EncodeTaskRecord(task->record) == EncodeTaskRecord(change.before))
        return;
    calendar.History().Push(std::make_unique<TaskChanged>(std::move(change), task->record));
}

} // namespace tallowin
