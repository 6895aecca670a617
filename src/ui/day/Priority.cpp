// The day window's priority box: the selected task moved to another place in the day's list and
// in TaskList, so that every cell and the task file show the new order.
#include "core/store/Calenderclasses.h"
#include "ui/day/DayUnit.h"
#include "ui/month/CheckListBox.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tallowin {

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
}

} // namespace tallowin
