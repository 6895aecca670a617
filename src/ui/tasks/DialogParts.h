// What the task dialogs share: labels, date pickers, the one place where a picker's QDate and
// the core's DayNumber meet, and the warnings of the task-name rule.
#pragma once

#include "core/store/Dates.h"
#include "core/store/TaskRecord.h"

#include <QDate>
#include <QPoint>
#include <optional>
#include <string>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace tallowin {

QDate DayNumberToQDate(DayNumber day);
DayNumber QDateToDayNumber(QDate date);

// The Windows-1252 name to store for a typed task name, or none after a warning box owned by
// `owner` that says what is wrong with it (see CheckTaskName).
std::optional<std::string> AcceptTaskName(QWidget* owner, const QString& typed);

// A day in the locale's short date format, the year in four digits, as the pickers show it.
QString ShortDateText(DayNumber day);

// A date-only picker in the locale's short date format with a drop-down calendar whose weeks
// start on Sunday, covering the dates the core supports.
QDateEdit* CreateDatePicker(const char* name, QWidget* parent);

QLabel* AddLabel(const char* name, const QString& text, const QRect& where, QWidget* parent);
// A label whose text wraps inside `where`, from its top left.
QLabel* AddWrappedLabel(const char* name, const QString& text, const QRect& where, QWidget* parent);
// A 75 x 25 button at `at` that does not answer Enter.
QPushButton* AddDialogButton(const char* name, const QString& caption, QPoint at, QWidget* parent);

// The name row at the top of a task dialog: "Task Name" over TaskName, "Task ID" over ID.
struct NameRow {
    QLineEdit* name = nullptr;
    QLabel* id = nullptr;
};
NameRow CreateNameRow(QWidget* parent);

// The date row whose labels stand at `top`: "Start on:" over DateTimePicker1, "End on:" over
// DateTimePicker2, with the "No end date" box NoEndCB under the end picker.
struct DateRow {
    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;
    QCheckBox* noEnd = nullptr;
};
DateRow CreateDateRow(int top, QWidget* parent);
// The end day the row gives: NoEndDay while "No end date" is checked, else the end picker's.
DayNumber ChosenEndDay(const DateRow& row);
// Shows `endDay` in the row: an open end checks "No end date" and leaves the end picker at
// `start` + 365 days, the end a user unchecking the box starts from.
void ShowEndDay(const DateRow& row, DayNumber start, DayNumber endDay);

// Whether to save `record`: true when it occurs on some day, otherwise the answer to a Yes/No
// question owned by `owner` (No the default).
bool ConfirmOccurrence(QWidget* owner, const TaskRecord& record);

} // namespace tallowin
