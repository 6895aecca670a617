#include "ui/month/MonthGrid.h"

#include "ui/month/CheckListBox.h"

namespace tallowin {

DateTime DisplayedMonth = 0;
int SelectedCell = 0;
std::array<DayCellControls, CellCount> DayCell;

namespace {
    CheckListBox* ListOf(int cell)
    {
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
    if (row == -1)
        return std::nullopt;
    return ListOf(cell)->Item(row).taskId;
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
    const QByteArray& bytes = ListOf(cell)->Item(item).bytes;
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

std::int32_t GridLists::TaskId(int cell, int item) const
{
    return ListOf(cell)->Item(item).taskId;
}

bool GridLists::IsChecked(int cell, int item) const
{
    return ListOf(cell)->IsChecked(item);
}

void GridLists::SetChecked(int cell, int item, bool checked)
{
    ListOf(cell)->SetChecked(item, checked);
}

void ResetMonthGridForTesting()
{
    DisplayedMonth = 0;
    SelectedCell = 0;
    DayCell = {};
}

} // namespace tallowin
