#include "ui/month/TaskDeletion.h"

#include "core/io/WholeFile.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowin {

namespace {
    // A deleted task, to be put back in its place in the order with its id and its memo's
    // bytes, and deleted again.
    class TaskDeleted final : public UndoableAction {
    public:
        TaskDeleted(const cTask& task, std::optional<std::vector<unsigned char>> memo)
            : record_(task.record)
            , before_(task.prev ? std::optional(task.prev->record.id) : std::nullopt)
            , after_(task.next ? std::optional(task.next->record.id) : std::nullopt)
            , memo_(std::move(memo))
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return QStringLiteral("Delete '%1'")
                .arg(QString::fromStdString(Cp1252ToUtf8(record_.Name())));
        }

        bool Undo(OpenCalendar& calendar) override
        {
            QWidget* owner = calendar.Window();
            if (FindTask(record_.id)) {
                ShowMessageBox(owner,
                    QStringLiteral("The task cannot be brought back: another task has its "
                                   "number now."),
                    QStringLiteral("Undo"), MessageIcon::Warning);
                return false;
            }
            const std::filesystem::path memo = MemoPath(record_.id);
            if (memo_) {
                if (const FileResult written = WriteFileWhole(memo, *memo_); !written) {
                    ShowMessageBox(owner,
                        QStringLiteral("The task cannot be brought back: its memo could not be "
                                       "written.\n%1")
                            .arg(QString::fromStdString(written.error)),
                        QStringLiteral("Undo"), MessageIcon::Stop);
                    return false;
                }
            }
            PutBack();
            if (!calendar.WriteTaskFile()) { // told; the calendar stays as it was
                RemoveTask(FindTask(record_.id));
                if (memo_)
                    (void)RemoveFileIfPresent(memo);
                calendar.RedrawKeepingTicks();
                return false;
            }
            calendar.RedrawKeepingTicks();
            return true;
        }

        bool Redo(OpenCalendar& calendar) override
        {
            cTask* task = FindTask(record_.id);
            if (!task)
                return false;
            RemoveTask(task);
            if (!calendar.WriteTaskFile()) {
                PutBack();
                calendar.RedrawKeepingTicks();
                return false;
            }
            (void)RemoveFileIfPresent(MemoPath(record_.id));
            calendar.RedrawKeepingTicks();
            return true;
        }

    private:
        // The task in the list again, beside the neighbours it had.
        void PutBack() const
        {
            AppendTask(record_);
            if (!(before_ && MoveTaskBeside(record_.id, *before_, true)) && after_)
                (void)MoveTaskBeside(record_.id, *after_, false);
        }

        TaskRecord record_;
        std::optional<std::int32_t> before_; // the neighbours' ids in the order
        std::optional<std::int32_t> after_;
        std::optional<std::vector<unsigned char>> memo_; // none: the task had no memo file
    };

    // The deletion of `task` as it can be taken back: with its memo's bytes as they are on
    // disk (none without a memo file); none when the memo cannot be read whole, as the task
    // could not come back as it was.
    std::unique_ptr<TaskDeleted> Undoable(const cTask& task, const std::filesystem::path& memo)
    {
        ReadResult read = ReadFileWhole(memo, std::size_t { 64 } << 20);
        if (read.state == InputFile::State::Missing)
            return std::make_unique<TaskDeleted>(task, std::nullopt);
        if (read.state != InputFile::State::Open || !read.error.empty() || read.more)
            return nullptr;
        return std::make_unique<TaskDeleted>(task, std::move(read.bytes));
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
        const std::filesystem::path memo = MemoPath(task->record.id);
        std::unique_ptr<TaskDeleted> deleted = Undoable(*task, memo);
        RemoveTask(task);
        // The memo goes only once the task is gone from the file: a task that stays there,
        // should the program be closed before a write succeeds, keeps its memo.
        if (calendar.WriteTaskFile()) {
            if (deleted)
                calendar.History().Push(std::move(deleted));
            if (const FileResult removed = RemoveFileIfPresent(memo); !removed)
                ShowMessageBox(owner,
                    QStringLiteral("The task is deleted, but its memo could not be:\n%1\n\n"
                                   "Delete that file by hand; a later task given the same number "
                                   "would show it as its own memo.")
                        .arg(QString::fromStdString(removed.error)),
                    QStringLiteral("Delete"), MessageIcon::Warning);
        }
    }
    calendar.RedrawKeepingTicks();
}

} // namespace tallowin
