// What the user did, step by step, so that it can be taken back (Edit > Undo) and done again
// (Edit > Redo) for as long as the program runs. Each calendar has a history of its own, found
// again when the calendar is opened again; a deleted calendar's goes with it.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace tallowin {

class OpenCalendar;

// One action the user took, done already when it is recorded. Undo and Redo write the files
// as the action did; false when that failed (told to the user), with nothing changed. An action
// holds what it needs by value (records, ids, bytes), never a task's node: the calendar may be
// closed and loaded again between two steps.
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
    // Records an action just done on the open calendar; the actions undone before it can no
    // longer be redone.
    void Push(std::unique_ptr<UndoableAction> action);
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    // The name of the action Undo (Redo) would take back (do again); empty when none.
    [[nodiscard]] QString UndoName() const;
    [[nodiscard]] QString RedoName() const;
    // Takes back the last action done, or does again the last one undone; where that fails
    // the history stays as it was.
    void Undo(OpenCalendar& calendar);
    void Redo(OpenCalendar& calendar);

    // The calendar `name` is open now: its history (empty the first time) is the one used.
    void SwitchTo(const std::string& name);
    // The calendar `name` is deleted: what was done on it cannot be taken back.
    void Forget(const std::string& name);

    // Runs after every change of what can be undone or redone, also of the open calendar.
    void SetOnChange(std::function<void()> onChange);

    // While a window works on a copy of part of the calendar (the day window on one day),
    // Undo and Redo reach only the actions recorded while it lives: the others could change
    // what the window shows behind its back. Scopes do not nest.
    class Scope {
    public:
        // `onChange` runs, beside the history's own, after every change while the scope lives.
        Scope(UndoHistory& history, std::function<void()> onChange);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UndoHistory& history_;
    };

private:
    struct Steps {
        std::vector<std::unique_ptr<UndoableAction>> actions;
        std::size_t done = 0; // actions[0, done) are done; the rest were undone
    };
    [[nodiscard]] std::size_t Floor() const;
    [[nodiscard]] std::size_t Ceiling() const;
    void Changed() const;

    std::map<std::string, Steps> calendars_; // by the calendar's name, letter case kept
    Steps* open_ = nullptr; // the open calendar's
    std::function<void()> onChange_;
    // The scope's reach: actions [floor, ceiling) of the open calendar.
    struct Reach {
        std::size_t floor = 0;
        std::size_t ceiling = 0;
        std::function<void()> onChange;
    };
    std::unique_ptr<Reach> scope_;
};

// Names Edit > Undo and Redo by the steps they would take ("&Undo Delete 'Dentist'"), each
// enabled while there is one and `allowed`.
void ShowSteps(const UndoHistory& history, QAction* undo, QAction* redo, bool allowed = true);

} // namespace tallowin
