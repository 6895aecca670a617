#include "ui/tasks/DialogParts.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>

namespace tallowin {

namespace {
    const QDate DayZero(1899, 12, 30);

    // The locale's short date format, with the year in four digits: a two-digit year would
    // put typed years into the wrong century.
    QString ShortDateFormat()
    {
        QString format = QLocale().dateFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return format;
    }
} // namespace

QDate DateOfDay(DayNumber day)
{
    return DayZero.addDays(day);
}

DayNumber DayOfDate(QDate date)
{
    return static_cast<DayNumber>(DayZero.daysTo(date));
}

QDateEdit* CreateDatePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(ShortDateFormat());
    picker->setCalendarPopup(true);
    picker->setDateRange(QDate(MinYear, 1, 1), QDate(MaxYear, 12, 31));
    return picker;
}

QLabel* AddLabel(const char* name, const QString& text, const QRect& where, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(where);
    return label;
}

} // namespace tallowin
