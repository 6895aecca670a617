// The month grid's process-wide state: the displayed month, the selected cell and the table
// of the 37 day cells, with the operations on a cell's list that the commands share.
#pragma once

#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Dates.h"

#include <QColor>
#include <array>
#include <optional>

class QFrame;
class QLabel;

namespace tallowin {

class CheckListBox;

struct DayCellControls {
    QFrame* panel = nullptr;
    QLabel* label = nullptr;
    CheckListBox* list = nullptr;
};

// The first day of the shown month at 01:00.
extern DateTime DisplayedMonth;
// The cell (0..36) in which a mouse button was last pressed; never reset by a redraw.
extern int SelectedCell;
// Cell i is Panel<i+1>, Label<i+1> and CheckListBox<i+1>; filled while the main window lives.
extern std::array<DayCellControls, CellCount> DayCell;
// The weekday of the grid's first column, and of the date pickers' weeks.
extern WeekStart ShownWeekStart;

// The tint of today's cell and of the Today button.
inline const QColor TodayColour(221, 238, 255);

// The date of the selected cell in the displayed month; none when the cell shows no day.
std::optional<DayNumber> SelectedDate();
// The row of the selected item of a cell's list, or -1 when none is selected.
int SelectedItemIndex(int cell);
// The task id of the selected item of a cell's list, or none when none is selected.
std::optional<std::int32_t> SelectedTaskId(int cell);
// Leaves the cell's list without a selected item; its items and ticks stay as they are.
void ClearCellSelection(int cell);

// The 37 lists of the DayCell table as the check-mark file sees them.
class GridLists final : public CellListsView {
public:
    [[nodiscard]] int ItemCount(int cell) const override;
    [[nodiscard]] std::string Text(int cell, int item) const override;
    [[nodiscard]] std::int32_t TaskId(int cell, int item) const override;
    [[nodiscard]] bool IsChecked(int cell, int item) const override;
    void SetChecked(int cell, int item, bool checked) override;
    [[nodiscard]] std::vector<int> TickedItems(int cell) const override;
};

void ResetMonthGridForTesting();

} // namespace tallowin
