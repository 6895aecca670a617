// What the user did, step by step, so that it can be taken back (Edit > Undo) and done again
// (Edit > Redo) for as long as the program runs on the open calendar.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tallowin {

class OpenCalendar;

// One action the user took, done already when it is recorded. Undo and Redo write the files
// as the action did; false when that failed (told to the user), with nothing changed.
class UndoableAction {
public:
    virtual ~UndoableAction() = default;
    // As the Edit menu names it: "Delete 'Dentist'".
    [[nodiscard]] virtual QString Name() const = 0;
    virtual bool Undo(OpenCalendar& calendar) = 0;
    virtual bool Redo(OpenCalendar& calendar) = 0;
};

class UndoHistory {
public:
    // Records an action just done; the actions undone before it can no longer be redone.
    void Push(std::unique_ptr<UndoableAction> action);
    [[nodiscard]] bool CanUndo() const { return done_ > 0; }
    [[nodiscard]] bool CanRedo() const { return done_ < actions_.size(); }
    // The name of the action Undo (Redo) would take back (do again); empty when none.
    [[nodiscard]] QString UndoName() const;
    [[nodiscard]] QString RedoName() const;
    // Takes back the last action done, or does again the last one undone; where that fails
    // the history stays as it was.
    void Undo(OpenCalendar& calendar);
    void Redo(OpenCalendar& calendar);
    // Another calendar is open: nothing of the last one can be taken back.
    void Clear();
    // Runs after every change of what can be undone or redone.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    void Changed() const;

    std::vector<std::unique_ptr<UndoableAction>> actions_;
    std::size_t done_ = 0; // actions_[0, done_) are done; the rest were undone
    std::function<void()> onChange_;
};

} // namespace tallowin
