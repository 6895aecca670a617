/*
 * Holds the grid's shared state and passes each call on a cell to the list in that cell's DayCell
 * entry. The table must be filled before any function that takes a cell is called, as its list
 * pointers start out null.
 */
#include "ui/month/MonthGrid.h"

#include "core/store/Calenderclasses.h"
#include "ui/month/CheckListBox.h"

namespace tallowin {

DateTime DisplayedMonth = 0;
int SelectedCell = 0;
std::array<DayCellControls, CellCount> DayCell;
WeekStart ShownWeekStart = WeekStart::Sunday;

namespace {
    CheckListBox* ListOf(int cell)
    {
        // at() throws for an index outside the table.
        return DayCell.at(static_cast<std::size_t>(cell)).list;
    }
} // namespace

std::optional<DayNumber> SelectedDate()
{
    return MonthLayout::Of(DisplayedMonth).DateOfCell(SelectedCell);
}

int SelectedItemIndex(int cell)
{
    return ListOf(cell)->SelectedRow();
}

std::optional<std::int32_t> SelectedTaskId(int cell)
{
    const int row = SelectedItemIndex(cell);
    // Row 0 is a valid selection, so only -1 means none.
    if (row == -1)
        return std::nullopt;
    return ListOf(cell)->TaskId(row);
}

void ClearCellSelection(int cell)
{
    ListOf(cell)->ClearSelection();
}

int GridLists::ItemCount(int cell) const
{
    return ListOf(cell)->Count();
}

std::string GridLists::Text(int cell, int item) const
{
    // Builds the text anew from the task's record, so the task's node must still be alive.
    return ItemText(ListOf(cell)->Item(item).task->record);
}

std::int32_t GridLists::TaskId(int cell, int item) const
{
    return ListOf(cell)->TaskId(item);
}

bool GridLists::IsChecked(int cell, int item) const
{
    return ListOf(cell)->IsChecked(item);
}

void GridLists::SetChecked(int cell, int item, bool checked)
{
    ListOf(cell)->SetChecked(item, checked);
}

std::vector<int> GridLists::TickedItems(int cell) const
{
    return ListOf(cell)->TickedRows();
}

void ResetMonthGridForTesting()
{
    DisplayedMonth = 0;
    SelectedCell = 0;
    // Only the pointers are cleared; the widgets are not deleted here.
    DayCell = {};
    ShownWeekStart = WeekStart::Sunday;
}

} // namespace tallowin
