/*
 * Runs the day window modally for the selected day, if there is one, and destroys it before the
 * month is redrawn.
 */
#include "ui/day/ShowDay.h"

#include "ui/day/DayUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"

namespace tallowin {

void ViewSelectedDay(OpenCalendar& calendar)
{
    const std::optional<DayNumber> day = SelectedDate();
    if (!day)
        return;
    {
        TDayForm form(calendar);
        form.SetDay(*day);
        form.exec();
    }
    calendar.RedrawKeepingTicks();
}

} // namespace tallowin
