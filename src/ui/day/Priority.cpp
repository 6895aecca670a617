// The day window's priority box: the selected task moved to another place in the day's list and
// in TaskList, so that every cell and the task file show the new order. The task file is
// written at once, so that a move is not lost to a program that ends before its next write; a
// move is a step of the undo history whose undo and redo write the file too.
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "platform/MessageBox.h"
#include "ui/day/DayUnit.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowin {

namespace {
    // A task moved beside another in TaskList; undone, it goes back between the neighbours
    // it had.
    class TaskMoved final : public UndoableAction {
    public:
        TaskMoved(const cTask& moved, std::int32_t targetId, bool after)
            : id_(moved.record.id)
            , name_(moved.record.Name())
            , targetId_(targetId)
            , after_(after)
            , previous_(moved.prev ? std::optional(moved.prev->record.id) : std::nullopt)
            , next_(moved.next ? std::optional(moved.next->record.id) : std::nullopt)
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return QStringLiteral("Move '%1'").arg(QString::fromStdString(Cp1252ToUtf8(name_)));
        }

        bool Undo(OpenCalendar& calendar) override
        {
            return Moved(
                calendar, [this] { return MoveBack(); }, [this] { return MoveAgain(); });
        }

        bool Redo(OpenCalendar& calendar) override
        {
            return Moved(
                calendar, [this] { return MoveAgain(); }, [this] { return MoveBack(); });
        }

    private:
        [[nodiscard]] bool MoveBack() const
        {
            return previous_ ? MoveTaskBeside(id_, *previous_, true)
                             : !next_ || MoveTaskBeside(id_, *next_, false);
        }

        [[nodiscard]] bool MoveAgain() const { return MoveTaskBeside(id_, targetId_, after_); }

        // Makes the move and writes the task file; where the file cannot be written (told by
        // the write), `reverse` puts TaskList back as it was.
        bool Moved(OpenCalendar& calendar, const std::function<bool()>& move,
            const std::function<bool()>& reverse) const
        {
            if (!move()) {
                ShowMessageBox(calendar.Window(),
                    QStringLiteral("The task '%1' cannot be moved: it, or the task it was moved "
                                   "beside, is not in the calendar any more.")
                        .arg(QString::fromStdString(Cp1252ToUtf8(name_))),
                    QStringLiteral("Tallowin"), MessageIcon::Warning);
                return false;
            }
            const bool written = calendar.WriteTaskFile();
            if (!written)
                (void)reverse();
            calendar.RedrawKeepingTicks();
            return written;
        }

        std::int32_t id_;
        std::string name_; // Windows-1252, as the record holds it
        std::int32_t targetId_;
        bool after_;
        std::optional<std::int32_t> previous_; // the neighbours in TaskList before the move
        std::optional<std::int32_t> next_;
    };
} // namespace

void TDayForm::FillPriorityBox()
{
    const QSignalBlocker quiet(PriorityCB);
    PriorityCB->clear();
    for (int level = 1; level <= DayListBox->Count(); ++level)
        PriorityCB->addItem(QStringLiteral("Level %1").arg(level));
    PriorityCB->setCurrentIndex(DayListBox->SelectedRow());
}

void TDayForm::PriorityCBChange(int chosen)
{
    const int selected = DayListBox->SelectedRow();
    if (selected == -1 || chosen == selected || chosen < 0 || chosen >= DayListBox->Count())
        return;
    std::vector<CheckListItem> items = DayListBox->Items();
    const std::int32_t targetId = items[static_cast<std::size_t>(chosen)].taskId;
    const CheckListItem moved = items[static_cast<std::size_t>(selected)];
    const cTask* task = FindTask(moved.taskId);
    std::unique_ptr<TaskMoved> step
        = task ? std::make_unique<TaskMoved>(*task, targetId, chosen > selected) : nullptr;
    // Beside the task that held the place: after it moving down, before it moving up. When
    // TaskList cannot move so (both items are the same task: a file holding one id twice), the
    // day's list stays as TaskList orders it and the box shows the selected item's place again.
    if (!MoveTaskBeside(moved.taskId, targetId, chosen > selected)) {
        FillPriorityBox();
        return;
    }
    items.erase(items.begin() + selected);
    items.insert(items.begin() + chosen, moved);
    DayListBox->Assign(items); // leaves no item selected
    // A failed write is told; the move stays and is written with the next write of the file.
    calendar_.WriteTaskFile();
    calendar_.History().Push(std::move(step));
}

} // namespace tallowin
