// A day cell's check list: single selection, user-checkable items 13 pixels high, no frame.
#pragma once

#include <QListWidget>
#include <functional>

namespace tallowin {

class CheckListBox final : public QListWidget {
public:
    static constexpr int ItemHeight = 13;

    // `onExit` runs when the keyboard focus moves from the list to another control of its
    // window; a pop-up menu, a dialog or another application taking the focus is no exit.
    CheckListBox(std::function<void()> onExit, QWidget* parent);

    // A new unticked item at the end of the list.
    void AddCheckItem(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> onExit_;
};

} // namespace tallowin
