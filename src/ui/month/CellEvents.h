// The mouse, key and menu events of one day cell's panel, label and list, reported with the cell's
// index: a press of any button, a left double-click, a request for the cell's pop-up menu.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QKeyEvent;

namespace tallowin {

struct CellHandlers {
    std::function<void(int cell)> mouseDown;
    std::function<void(int cell)> doubleClick;
    // `fromKeyboard`: the Menu key or Shift+F10 on the cell's list, which has the focus.
    std::function<void(int cell, QPoint globalPos, bool fromKeyboard)> menu;
    // A key pressed on the cell's list, but for the menu keys; true when it was taken.
    std::function<bool(int cell, const QKeyEvent& key)> key;
};

class CellEvents final : public QObject {
public:
    CellEvents(int cell, CellHandlers handlers, QObject* parent);
    // Watches a control of the cell. On a list's viewport a press of the right or middle
    // button only selects the cell, so the item selected before stays selected.
    void Watch(QWidget* control, bool isListViewport);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int cell_;
    CellHandlers handlers_;
    QObject* listViewport_ = nullptr;
};

} // namespace tallowin
