#include "month/MonthGrid.h"

#include "month/CheckListBox.h"
#include "text/Ansi.h"

namespace tallowin {

DateTime DisplayedMonth = 0;
int SelectedCell = 0;
std::array<DayCellControls, CellCount> DayCell;

namespace {
    CheckListBox* ListOf(int cell)
    {
        return DayCell.at(static_cast<std::size_t>(cell)).list;
    }

    QListWidgetItem* ItemOf(int cell, int item)
    {
        return ListOf(cell)->item(item);
    }
} // namespace

int SelectedItemIndex(int cell)
{
    const QList<QListWidgetItem*> selected = ListOf(cell)->selectedItems();
    return selected.isEmpty() ? -1 : ListOf(cell)->row(selected.front());
}

void ClearCellSelection(int cell)
{
    ListOf(cell)->setCurrentRow(-1);
    ListOf(cell)->clearSelection();
}

int GridLists::ItemCount(int cell) const
{
    return ListOf(cell)->count();
}

std::string GridLists::Text(int cell, int item) const
{
    const QByteArray utf8 = ItemOf(cell, item)->text().toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // Item texts come from stored names, which the code page always holds.
    return Utf8ToCp1252(text).value_or(std::string(text));
}

bool GridLists::IsChecked(int cell, int item) const
{
    return ItemOf(cell, item)->checkState() == Qt::Checked;
}

void GridLists::SetChecked(int cell, int item, bool checked)
{
    ItemOf(cell, item)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ResetMonthGridForTesting()
{
    DisplayedMonth = 0;
    SelectedCell = 0;
    DayCell = {};
}

} // namespace tallowin
