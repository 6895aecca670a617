/*
 * Turns a plain label into a button: the command runs on a left release inside the label, so
 * dragging off first cancels it.
 */
#include "ui/app/ClickLabel.h"

#include <QMouseEvent>

namespace tallowin {

ClickLabel::ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
    : QLabel(text, parent)
    , onClick_(std::move(onClick))
{
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onClick_();
}

} // namespace tallowin
