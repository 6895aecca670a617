// What the New and Open calendar dialogs share: a fixed border with the close box only, the
// window font, "Set as default Calendar", and buttons that Enter does not press unless made
// the default.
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

} // namespace tallowin
