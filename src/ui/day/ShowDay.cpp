// The commands that open the day window: "View Day", "View selected Task" and a double-click on
// a day cell.
#include "ui/app/MainUnit.h"
#include "ui/day/DayUnit.h"
#include "ui/month/MonthGrid.h"

#include <QLabel>

namespace tallowin {

void TMainForm::ShowDay1Click()
{
    const int day = DayCell[static_cast<std::size_t>(SelectedCell)].label->text().toInt();
    {
        TDayForm form(this);
        form.SetDay(DayOf(DisplayedMonth) + day - 1);
        form.exec();
    }
    RedrawKeepingTicks();
}

void TMainForm::ViewselectedTask1Click()
{
    ShowDay1Click();
}

} // namespace tallowin
