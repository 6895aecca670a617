// The month as a printed calendar page: the month's title, the weekday names and a grid of six
// weeks by seven days, each day with its tasks, their full names wrapped and their ticks, as
// many as fit and then "+N more". Drawn with vector text at the device's resolution; the
// window's buttons and arrows have no place on it.
#pragma once

#include "core/month/CheckMarks.h"
#include "core/store/Dates.h"
#include "platform/Printing.h"

#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QRectF;

namespace tallowin {

struct cTask;

struct PrintedTask {
    QString name;
    bool ticked = false;
};

struct PrintedDay {
    std::vector<PrintedTask> tasks; // in list order, at most MaxPrintedTasksPerDay
    std::size_t more = 0; // the day's tasks after those, which no page has room for
};

// More tasks than a day's cell holds on the largest paper; the rest of a day's are counted only.
inline constexpr std::size_t MaxPrintedTasksPerDay = 200;

// What the page shows of a month.
struct PrintedMonth {
    int year = 1;
    int month = 1;
    int firstWeekday = 0; // the weekday of the first column: Sunday 0 .. Saturday 6
    int weekdayOfFirst = 0; // the weekday of day 1
    std::vector<PrintedDay> days; // day 1 first
};

// The month holding `value`: the tasks of `list` on each of its days as the month's evaluation
// gives them, ticked as `tick` ticks the month's lists (the check-mark file's cells, Sunday
// first, whatever the first column of the page).
PrintedMonth MonthToPrint(const cTask* list, DateTime value, int firstWeekday,
    const std::function<void(CellListsView&)>& tick);

// The page's title: the month's name as it stands alone, a hyphen and the year, as the window
// shows it ("December - 2026").
QString MonthTitle(int year, int month);

// Draws the month in `area` of the painter's device, in device pixels.
void PaintMonthPage(QPainter& painter, const QRectF& area, const PrintedMonth& month);

// The month as one landscape page using the device's whole printable area, within margins of
// 10 mm where the device allows them; named for its PDF "Tallowin <month> <year>".
PrintJob MonthPrintJob(const PrintedMonth& month, const QString& title);

} // namespace tallowin
