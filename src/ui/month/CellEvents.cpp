#include "ui/month/CellEvents.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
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
    case QEvent::KeyPress: {
        // The Menu key and Shift+F10; not every platform turns them into a menu request.
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
                || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)))
            return handlers_.key && handlers_.key(cell_, *key);
        auto* widget = static_cast<QWidget*>(watched);
        QPoint at(8, 8);
        if (const auto* view = qobject_cast<QAbstractItemView*>(widget))
            if (const QRect item = view->visualRect(view->currentIndex()); item.isValid())
                at = view->viewport()->mapTo(widget, item.center());
        handlers_.menu(cell_, widget->mapToGlobal(at), true);
        return true;
    }
    // Every button selects the cell; on a list only the left one selects an item, and only a
    // left double-click opens the day.
    case QEvent::MouseButtonPress:
        handlers_.mouseDown(cell_);
        return watched == listViewport_
            && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
    case QEvent::MouseButtonDblClick: { // the second press of a double-click
        const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        handlers_.mouseDown(cell_);
        if (left)
            handlers_.doubleClick(cell_);
        return watched == listViewport_ && !left;
    }
    case QEvent::ContextMenu: {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        handlers_.menu(
            cell_, request->globalPos(), request->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tallowin
