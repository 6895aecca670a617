/*
 * Builds the hover text of a task from its stored record. The id is looked up on each call, and
 * the name, the kind and the dates are joined into one string of three lines. The kind is worded
 * in fixed English, day names included, while the dates follow the default locale.
 */
#include "ui/month/TaskToolTip.h"

#include "core/store/Calenderclasses.h"
#include "core/store/Dates.h"
#include "core/text/Ansi.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

namespace tallowin {

namespace {
    QString DateText(DayNumber day)
    {
        const CivilDate date = DecodeDate(day);
        return QLocale().toString(QDate(date.year, date.month, date.day), QLocale::ShortFormat);
    }

    // The kind as the task dialogs name it, with the choices it depends on.
    QString KindText(const TaskRecord& record)
    {
        static const char* const ordinals[] = { "1ST", "2ND", "3RD", "4TH" };
        switch (static_cast<OccurrenceKind>(record.kind)) {
        case OccurrenceKind::Once:
            return QStringLiteral("Only Once");
        case OccurrenceKind::Daily: {
            QStringList days;
            // Bit 0 is Sunday and bit 6 Saturday, but Qt counts Monday 1 to Sunday 7, so only bit
            // 0 needs mapping: weekDays 3 gives "Sun, Mon".
            for (int day = 0; day < 7; ++day)
                if (record.weekDays & (1 << day))
                    days << QLocale::c().dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
            return QStringLiteral("Daily: %1")
                .arg(days.isEmpty() ? QStringLiteral("no day") : days.join(QStringLiteral(", ")));
        }
        case OccurrenceKind::Weekly:
            return QStringLiteral("Weekly");
        case OccurrenceKind::Monthly:
            return QStringLiteral("Monthly");
        case OccurrenceKind::OnThe:
            // The ordinal indexes the array above, so values out of range get the bare words.
            // Weekday 1 is Sunday: ordinal 2 with weekday 3 reads "On the 2ND Tuesday of each
            // month".
            if (record.weekOrdinal < 1 || record.weekOrdinal > 4 || record.ordinalWeekday < 1
                || record.ordinalWeekday > 7)
                return QStringLiteral("On the");
            return QStringLiteral("On the %1 %2 of each month")
                .arg(QLatin1String(ordinals[record.weekOrdinal - 1]),
                    QLocale::c().dayName(
                        record.ordinalWeekday == 1 ? 7 : record.ordinalWeekday - 1));
        case OccurrenceKind::Yearly:
            return QStringLiteral("Yearly");
        }
        return {};
    }
} // namespace

QString TaskToolTip(std::int32_t taskId)
{
    const cTask* task = FindTask(taskId);
    if (!task)
        return {};
    const TaskRecord& record = task->record;
    const QString name = QString::fromStdString(Cp1252ToUtf8(record.Name()));
    const QString dates = IsRecurring(record)
        ? QStringLiteral("%1 to %2").arg(DateText(record.startDay), DateText(record.endDay))
        : DateText(record.startDay);
    // One arg call fills the three places at once, so a "%2" inside a task's name stays as text.
    return QStringLiteral("%1\n%2\n%3").arg(name, KindText(record), dates);
}

} // namespace tallowin
