/*
 * Supplies the task dialogs with ready-made controls at fixed pixel positions and with conversions
 * between day numbers, QDate and text. A dialog builds its rows here, fills them with ShowEndDay
 * and its own setters, and on saving passes the input through AcceptTaskName, ChosenEndDay and
 * ConfirmOccurrence. The functions keep no state between calls, and the widgets they create belong
 * to the parent passed in.
 */
#include "ui/tasks/DialogParts.h"

#include "core/store/Occurrence.h"
#include "core/store/TaskName.h"
#include "core/store/TaskRecord.h"
#include "platform/MessageBox.h"
#include "ui/month/MonthGrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace tallowin {

namespace {
    // Day number 0. Both conversions count from this date, so day 1 is 31 December 1899 and day 2
    // is 1 January 1900. Moving it would shift the date of every day number.
    const QDate DayZero(1899, 12, 30);

    // The locale's short date format, with the year in four digits: a two-digit year would
    // put typed years into the wrong century.
    QString ShortDateFormat()
    {
        QString format = QLocale().dateFormat(QLocale::ShortFormat);
        // The test comes first because the replacement acts on each "yy": "dd/MM/yy" becomes
        // "dd/MM/yyyy", but a format already holding "yyyy" would end up with eight letters.
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return format;
    }
} // namespace

QDate DayNumberToQDate(DayNumber day)
{
    return DayZero.addDays(day);
}

DayNumber QDateToDayNumber(QDate date)
{
    // Counts the days from DayZero, negative for earlier dates. An invalid date gives 0, the same
    // number as DayZero itself.
    return static_cast<DayNumber>(DayZero.daysTo(date));
}

QString ShortDateText(DayNumber day)
{
    return QLocale().toString(DayNumberToQDate(day), ShortDateFormat());
}

std::optional<std::string> AcceptTaskName(QWidget* owner, const QString& typed)
{
    // toStdString encodes the text as UTF-8. The name handed back is the one CheckTaskName
    // produced, not the typed text.
    TaskNameCheck checked = CheckTaskName(typed.toStdString());
    QString warning;
    switch (checked.fault) {
    case TaskNameFault::None:
        // A member of a local object is not moved on return by itself; std::move spares the copy.
        return std::move(checked.name);
    case TaskNameFault::TooShort:
        warning = QStringLiteral("Must enter a minimum of %1 characters for a task name")
                      .arg(MinTaskNameLength);
        break;
    case TaskNameFault::TooLong:
        warning = QStringLiteral("A task name holds at most %1 characters.").arg(MaxTaskNameLength);
        break;
    case TaskNameFault::NotStorable:
        warning = QStringLiteral("The task name holds characters that cannot be stored. Use "
                                 "only letters, digits and signs of Western European languages.");
        break;
    }
    ShowMessageBox(owner, warning, QStringLiteral("Warning"), MessageIcon::Warning);
    return std::nullopt;
}

QDateEdit* CreateDatePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(ShortDateFormat());
    // Has to precede the calendarWidget() call below, which returns null while the picker has no
    // pop-up.
    picker->setCalendarPopup(true);
    // The picker also holds dates set from code to this range, so an earlier or later day is shown
    // as the nearest limit.
    picker->setDateRange(QDate(MinYear, 1, 1), QDate(MaxYear, 12, 31));
    // The pop-up's weeks start as the month grid's do, whatever the locale says.
    picker->calendarWidget()->setFirstDayOfWeek(
        ShownWeekStart == WeekStart::Monday ? Qt::Monday : Qt::Sunday);
    return picker;
}

QLabel* AddLabel(const char* name, const QString& text, const QRect& where, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(where);
    return label;
}

QLabel* AddWrappedLabel(const char* name, const QString& text, const QRect& where, QWidget* parent)
{
    QLabel* label = AddLabel(name, text, where, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* AddDialogButton(const char* name, const QString& caption, QPoint at, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(at.x(), at.y(), 75, 25);
    // Inside a QDialog a push button is an auto-default one unless told otherwise, and Enter in a
    // text field could then press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

NameRow CreateNameRow(QWidget* parent)
{
    AddLabel("Label2", QStringLiteral("Task Name"), QRect(8, 8, 100, 14), parent);
    auto* name = new QLineEdit(parent);
    name->setObjectName(QStringLiteral("TaskName"));
    name->setGeometry(8, 24, 201, 22);
    // The limit cuts text set from code as well as typed text. AcceptTaskName still checks the
    // length when the name is saved.
    name->setMaxLength(static_cast<int>(MaxTaskNameLength));
    AddLabel("Label5", QStringLiteral("Task ID"), QRect(216, 8, 80, 14), parent);
    auto* id = new QLabel(parent);
    id->setObjectName(QStringLiteral("ID"));
    id->setGeometry(216, 24, 89, 22);
    id->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return { name, id };
}

DateRow CreateDateRow(int top, QWidget* parent)
{
    AddLabel("Label1", QStringLiteral("Start on:"), QRect(8, top, 100, 14), parent);
    QDateEdit* start = CreateDatePicker("DateTimePicker1", parent);
    start->setGeometry(8, top + 16, 113, 22);
    AddLabel("Label10", QStringLiteral("End on:"), QRect(128, top, 100, 14), parent);
    QDateEdit* end = CreateDatePicker("DateTimePicker2", parent);
    end->setGeometry(128, top + 16, 113, 22);
    auto* noEnd = new QCheckBox(QStringLiteral("No end date"), parent);
    noEnd->setObjectName(QStringLiteral("NoEndCB"));
    noEnd->setGeometry(128, top + 40, 113, 18);
    return { start, end, noEnd };
}

DayNumber ChosenEndDay(const DateRow& row)
{
    return row.noEnd->isChecked() ? NoEndDay : QDateToDayNumber(row.end->date());
}

void ShowEndDay(const DateRow& row, DayNumber start, DayNumber endDay)
{
    // Any day from NoEndDay on counts as open, and ChosenEndDay then gives back exactly NoEndDay.
    const bool open = endDay >= NoEndDay;
    // A fixed 365 days, not a calendar year: a start on 1 January 2023 gives 1 January 2024, but
    // one on 1 January 2024 gives 31 December 2024.
    row.end->setDate(DayNumberToQDate(open ? start + 365 : endDay));
    row.noEnd->setChecked(open);
}

bool ConfirmOccurrence(QWidget* owner, const TaskRecord& record)
{
    // A single occurrence is enough to skip the question.
    if (FirstOccurrence(record))
        return true;
    return ShowMessageBox(owner,
               QStringLiteral("This task does not occur on any day. Save it anyway?"),
               QStringLiteral("Confirm"), MessageIcon::Question, MessageButtons::YesNo,
               MessageResult::No)
        == MessageResult::Yes;
}

} // namespace tallowin
