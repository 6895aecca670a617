/*
 * Builds the controls that the calendar dialogs have in common and stores the start-up calendar.
 * Each control is a child of the parent passed in, which deletes it; connecting its signals is
 * left to the caller.
 */
#include "ui/calendars/CalendarDialogParts.h"

#include "platform/MessageBox.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QPushButton>

namespace tallowin {

QFont CalendarDialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // In pixels, as the controls sit at fixed pixel positions: a point size would grow with the
    // screen's DPI and overrun them.
    font.setPixelSize(11);
    return font;
}

QCheckBox* AddDefaultCheckBox(const QRect& where, QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Set as default Calendar"), parent);
    box->setObjectName(QStringLiteral("DefaultCK"));
    box->setGeometry(where);
    return box;
}

QPushButton* AddDialogButton(
    const char* name, const QString& caption, const QRect& where, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(where);
    // A push button in a QDialog is otherwise auto-default and would take Enter whenever it has
    // the focus.
    button->setAutoDefault(false);
    return button;
}

void SetDefaultCalendar(QWidget* owner, const QString& calendar)
{
    const SettingWritten written
        = WriteSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue, calendar);
    if (!written)
        ShowMessageBox(owner,
            QStringLiteral("\"%1\" could not be made the calendar that opens at start.\n"
                           "Cannot write file %2: %3")
                .arg(calendar, written.file, written.reason),
            QStringLiteral("Warning"), MessageIcon::Warning);
}

} // namespace tallowin
