#include "ui/month/TaskDeletion.h"

#include "core/io/WholeFile.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "ui/month/MemoSteps.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TickChange.h"
#include "ui/month/UndoHistory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowin {

namespace {
    QString Shown(std::string_view name)
    {
        return QString::fromStdString(Cp1252ToUtf8(name));
    }

    // A memo left behind would become the memo of a later task given the same number.
    void RemoveMemo(QWidget* owner, const std::filesystem::path& memo, const QString& caption)
    {
        if (const FileResult removed = RemoveFileIfPresent(memo); !removed)
            ShowMessageBox(owner,
                QStringLiteral("The task is deleted, but its memo could not be:\n%1\n\n"
                               "Delete that file by hand; a later task given the same number "
                               "would show it as its own memo.")
                    .arg(QString::fromStdString(removed.error)),
                caption, MessageIcon::Warning);
    }

    // A task deleted or created, to be put back in its place in the order with its id and its
    // memo's bytes, and taken out again with its memo, each writing the files as a deletion
    // and a New task do.
    class TaskPresence final : public UndoableAction {
    public:
        enum class Step { Deleted, Created };

        TaskPresence(Step step, const cTask& task, MemoBytes memo, std::vector<DayNumber> ticked)
            : step_(step)
            , record_(task.record)
            , before_(task.prev ? std::optional(task.prev->record.id) : std::nullopt)
            , after_(task.next ? std::optional(task.next->record.id) : std::nullopt)
            , memo_(std::move(memo))
            , ticked_(std::move(ticked))
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return (step_ == Step::Deleted ? QStringLiteral("Delete '%1'")
                                           : QStringLiteral("New Task '%1'"))
                .arg(Shown(record_.Name()));
        }

        bool Undo(OpenCalendar& calendar) override
        {
            return step_ == Step::Deleted ? BringBack(calendar, QStringLiteral("Undo"))
                                          : TakeOut(calendar, QStringLiteral("Undo"));
        }

        bool Redo(OpenCalendar& calendar) override
        {
            return step_ == Step::Deleted ? TakeOut(calendar, QStringLiteral("Redo"))
                                          : BringBack(calendar, QStringLiteral("Redo"));
        }

    private:
        bool BringBack(OpenCalendar& calendar, const QString& caption) const
        {
            QWidget* owner = calendar.Window();
            if (FindTask(record_.id)) {
                ShowMessageBox(owner,
                    QStringLiteral("The task cannot be brought back: another task has its "
                                   "number now."),
                    caption, MessageIcon::Warning);
                return false;
            }
            if (const FileResult written = WriteMemoBytes(record_.id, memo_); !written) {
                ShowMessageBox(owner,
                    QStringLiteral("The task cannot be brought back: its memo could not be "
                                   "written.\n%1")
                        .arg(QString::fromStdString(written.error)),
                    caption, MessageIcon::Stop);
                return false;
            }
            PutBack();
            if (calendar.WriteTaskFile()) { // a failure is told
                calendar.RedrawKeepingTicks();
                // Its ticks, which the month's file drops once the month's ticks change.
                if (SetTicks(calendar, record_.id, ticked_, true))
                    return true;
                RemoveTask(FindTask(record_.id));
                static_cast<void>(calendar.WriteTaskFile());
            } else
                RemoveTask(FindTask(record_.id));
            // The calendar as it was.
            (void)RemoveFileIfPresent(MemoPath(record_.id));
            calendar.RedrawKeepingTicks();
            return false;
        }

        bool TakeOut(OpenCalendar& calendar, const QString& caption) const
        {
            cTask* task = FindTask(record_.id);
            if (!task) {
                ShowMessageBox(calendar.Window(),
                    QStringLiteral("The task '%1' is not in the calendar any more.")
                        .arg(Shown(record_.Name())),
                    caption, MessageIcon::Warning);
                return false;
            }
            RemoveTask(task);
            if (!calendar.WriteTaskFile()) {
                PutBack();
                calendar.RedrawKeepingTicks();
                return false;
            }
            RemoveMemo(calendar.Window(), MemoPath(record_.id), caption);
            calendar.RedrawKeepingTicks();
            return true;
        }

        // The task in the list again, beside the neighbours it had.
        void PutBack() const
        {
            AppendTask(record_);
            if (!(before_ && MoveTaskBeside(record_.id, *before_, true)) && after_)
                (void)MoveTaskBeside(record_.id, *after_, false);
        }

        Step step_;
        TaskRecord record_;
        std::optional<std::int32_t> before_; // the neighbours' ids in the order
        std::optional<std::int32_t> after_;
        MemoBytes memo_;
        std::vector<DayNumber> ticked_; // the shown month's days that had it ticked
    };

    // `task` as it can be put back: with its memo's bytes as they are on disk; none when the
    // memo cannot be read whole, as the task could not come back as it was.
    std::unique_ptr<TaskPresence> Undoable(
        TaskPresence::Step step, const cTask& task, std::vector<DayNumber> ticked = {})
    {
        std::optional<MemoBytes> memo = ReadMemoBytes(task.record.id);
        if (!memo)
            return nullptr;
        return std::make_unique<TaskPresence>(step, task, std::move(*memo), std::move(ticked));
    }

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
        std::unique_ptr<TaskPresence> deleted
            = Undoable(TaskPresence::Step::Deleted, *task, TickedDays(id));
        RemoveTask(task);
        // The memo goes only once the task is gone from the file: a task that stays there,
        // should the program be closed before a write succeeds, keeps its memo.
        if (calendar.WriteTaskFile()) {
            if (deleted)
                calendar.History().Push(std::move(deleted));
            RemoveMemo(owner, MemoPath(id), QStringLiteral("Delete"));
        }
    }
    calendar.RedrawKeepingTicks();
}

void RecordCreatedTask(OpenCalendar& calendar, std::int32_t id)
{
    if (const cTask* task = FindTask(id))
        if (std::unique_ptr<TaskPresence> created = Undoable(TaskPresence::Step::Created, *task))
            calendar.History().Push(std::move(created));
}

} // namespace tallowin
