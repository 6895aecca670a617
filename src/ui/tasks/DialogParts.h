// Controls the task dialogs share: labels, date pickers, and the one place where a picker's
// QDate and the core's DayNumber meet.
#pragma once

#include "core/store/Dates.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QRect;
class QString;
class QWidget;

namespace tallowin {

QDate DateOfDay(DayNumber day);
DayNumber DayOfDate(QDate date);

// A date-only picker in the locale's short date format with a drop-down calendar, covering
// the dates the core supports.
QDateEdit* CreateDatePicker(const char* name, QWidget* parent);

QLabel* AddLabel(const char* name, const QString& text, const QRect& where, QWidget* parent);

} // namespace tallowin
