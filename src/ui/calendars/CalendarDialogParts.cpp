#include "ui/calendars/CalendarDialogParts.h"

#include <QCheckBox>
#include <QPushButton>

namespace tallowin {

QFont CalendarDialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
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
    button->setAutoDefault(false);
    return button;
}

} // namespace tallowin
