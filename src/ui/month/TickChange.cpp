/*
 * Changes ticks in the day cells' lists and writes them to the month's check-mark file. A tick by
 * the user is recorded with its day, task id and new state, and its Undo and Redo both go through
 * SetTicks, which looks the row up again by id instead of trusting a remembered one. The functions
 * share the grid DayCell and DisplayedMonth, so a row or list they find holds only for the month
 * shown at that moment.
 */
#include "ui/month/TickChange.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "platform/MessageBox.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <QDate>
#include <QLocale>
#include <string>

namespace tallowin {

namespace {
    QString Shown(const std::string& name)
    {
        return QString::fromStdString(Cp1252ToUtf8(name));
    }

    QString DateText(DayNumber day)
    {
        const CivilDate date = DecodeDate(day);
        return QLocale().toString(QDate(date.year, date.month, date.day), QLocale::ShortFormat);
    }

    class TickChanged final : public UndoableAction {
    public:
        TickChanged(DayNumber day, std::int32_t id, std::string name, bool checked)
            : day_(day)
            , id_(id)
            , name_(std::move(name))
            , checked_(checked)
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return (checked_ ? QStringLiteral("Tick '%1'") : QStringLiteral("Untick '%1'"))
                .arg(Shown(name_));
        }
        bool Undo(OpenCalendar& calendar) override
        {
            return SetTicks(calendar, id_, { day_ }, !checked_);
        }
        bool Redo(OpenCalendar& calendar) override
        {
            return SetTicks(calendar, id_, { day_ }, checked_);
        }

    private:
        DayNumber day_;
        std::int32_t id_;
        std::string name_; // Windows-1252, as the record holds it
        bool checked_; // the tick as the user left it
    };

    // The row of the task `id` in the list of the shown month's cell of `day`; -1 when none.
    int RowOf(const MonthLayout& shown, DayNumber day, std::int32_t id)
    {
        // CellOfDay counts days from 1, hence the + 1: the month's first day gives 1. The day must
        // lie in the shown month, which callers ensure with InMonth or by walking only that
        // month's days.
        const CheckListBox* list
            = DayCell[static_cast<std::size_t>(shown.CellOfDay(day - shown.firstDay + 1))].list;
        for (int row = 0; row < list->Count(); ++row)
            if (list->TaskId(row) == id)
                return row;
        return -1;
    }

    CheckListBox* ListOf(const MonthLayout& shown, DayNumber day)
    {
        return DayCell[static_cast<std::size_t>(shown.CellOfDay(day - shown.firstDay + 1))].list;
    }

    bool InMonth(const MonthLayout& shown, DayNumber day)
    {
        return day >= shown.firstDay && day < shown.firstDay + shown.daysInMonth;
    }
} // namespace

void RecordTick(UndoHistory& history, const CheckListBox& list, DayNumber day, int row)
{
    // Read after the user's tick, so item.checked is the new state and Undo sets its opposite. An
    // item without a task is recorded with an empty name.
    const CheckListItem item = list.Item(row);
    const std::string name = item.task ? std::string(item.task->record.Name()) : std::string();
    history.Push(std::make_unique<TickChanged>(day, item.taskId, name, item.checked));
}

std::vector<DayNumber> TickedDays(std::int32_t id)
{
    const MonthLayout shown = MonthLayout::Of(DisplayedMonth);
    std::vector<DayNumber> days;
    for (DayNumber day = shown.firstDay; day < shown.firstDay + shown.daysInMonth; ++day)
        if (const int row = RowOf(shown, day, id); row != -1 && ListOf(shown, day)->IsChecked(row))
            days.push_back(day);
    return days;
}

bool SetTicks(
    OpenCalendar& calendar, std::int32_t id, const std::vector<DayNumber>& days, bool checked)
{
    // With no day to change, this succeeds without switching the month or writing the file.
    if (days.empty())
        return true;
    // Looking at the first day is enough because the days all belong to one month.
    if (!InMonth(MonthLayout::Of(DisplayedMonth), days.front()))
        calendar.ShowTaskOn(days.front(), id);
    // Taken again after ShowTaskOn, which may have changed DisplayedMonth.
    const MonthLayout shown = MonthLayout::Of(DisplayedMonth);
    // Every row is found before any tick is changed, so a day that no longer lists the task ends
    // the call with the ticks untouched.
    std::vector<std::pair<CheckListBox*, int>> items;
    for (const DayNumber day : days) {
        const int row = InMonth(shown, day) ? RowOf(shown, day, id) : -1;
        if (row == -1) {
            const cTask* task = FindTask(id);
            ShowMessageBox(calendar.Window(),
                QStringLiteral("The tick cannot be changed: %1 is not on %2 any more.")
                    .arg(task ? QStringLiteral("'%1'").arg(Shown(std::string(task->record.Name())))
                              : QStringLiteral("the task"),
                        DateText(day)),
                QStringLiteral("Tallowin"), MessageIcon::Warning);
            return false;
        }
        items.emplace_back(ListOf(shown, day), row);
    }
    // The old states are kept one by one, since some items may already have had the wanted tick:
    // ticking { on, off } and failing to write must give back { on, off }, not two unticked items.
    std::vector<bool> before;
    for (const auto& [list, row] : items) {
        before.push_back(list->IsChecked(row));
        list->SetChecked(row, checked);
    }
    if (calendar.WriteTicks())
        return true;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].first->SetChecked(items[i].second, before[i]);
    calendar.SaveTicks(); // the month's ticks in memory as they were
    return false;
}

} // namespace tallowin
