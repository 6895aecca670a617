#include "ui/month/CellEvents.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tallowin {

CellEvents::CellEvents(int cell, CellHandlers handlers, QObject* parent)
    : QObject(parent)
    , cell_(cell)
    , handlers_(std::move(handlers))
{
}

void CellEvents::Watch(QWidget* control, bool isListViewport)
{
    control->installEventFilter(this);
    if (isListViewport)
        listViewport_ = control;
}

bool CellEvents::eventFilter(QObject* watched, QEvent* event)
{
    // A control that leaves a mouse event unhandled passes it on to its parent: the panel
    // takes only the events that land on the panel itself.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        handlers_.mouseDown(cell_);
        return watched == listViewport_
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonDblClick: // the second press of a double-click
        handlers_.mouseDown(cell_);
        handlers_.doubleClick(cell_);
        return false;
    case QEvent::ContextMenu:
        handlers_.menu(cell_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

} // namespace tallowin
