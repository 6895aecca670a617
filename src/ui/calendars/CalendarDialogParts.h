// What the New and Open calendar dialogs share: a fixed border with the close box only, the
// window font, "Set as default Calendar", and buttons that Enter does not press unless made
// the default; and setting the calendar that opens at start.
#pragma once

#include <QFont>
#include <Qt>

class QCheckBox;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace tallowin {

inline constexpr Qt::WindowFlags CalendarDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QFont CalendarDialogFont();
QCheckBox* AddDefaultCheckBox(const QRect& where, QWidget* parent);
QPushButton* AddDialogButton(
    const char* name, const QString& caption, const QRect& where, QWidget* parent);

// Makes `calendar` (its name as shown) the one that opens at start. When the setting cannot be
// written a warning box owned by `owner` names the settings file and the reason; whatever the
// user was doing goes on.
void SetDefaultCalendar(QWidget* owner, const QString& calendar);

} // namespace tallowin
