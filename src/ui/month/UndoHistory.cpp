/*
 * Keeps one list of actions per calendar and a count, done, that splits it into steps to undo and
 * steps to redo. Undo and Redo move that count only when the action reports success; Push cuts off
 * the undone tail. A live Scope narrows both directions to its own actions, and changes are
 * announced through Changed.
 */
#include "ui/month/UndoHistory.h"

#include <QAction>

namespace tallowin {

void UndoHistory::Push(std::unique_ptr<UndoableAction> action)
{
    if (!open_)
        return; // no calendar open: nothing to take back
    // With 5 actions and done 3, the last 2 are dropped and the new one becomes the fourth.
    open_->actions.resize(open_->done);
    open_->actions.push_back(std::move(action));
    open_->done = open_->actions.size();
    if (scope_)
        scope_->ceiling = open_->done;
    Changed();
}

std::size_t UndoHistory::Floor() const
{
    return scope_ ? scope_->floor : 0;
}

std::size_t UndoHistory::Ceiling() const
{
    if (!open_)
        return 0;
    // Inside a scope the ceiling hides actions undone before it began; they become redoable again
    // afterwards if nothing was pushed.
    return scope_ ? scope_->ceiling : open_->actions.size();
}

bool UndoHistory::CanUndo() const
{
    return open_ && open_->done > Floor();
}

bool UndoHistory::CanRedo() const
{
    return open_ && open_->done < Ceiling();
}

QString UndoHistory::UndoName() const
{
    return CanUndo() ? open_->actions[open_->done - 1]->Name() : QString();
}

QString UndoHistory::RedoName() const
{
    return CanRedo() ? open_->actions[open_->done]->Name() : QString();
}

void UndoHistory::Undo(OpenCalendar& calendar)
{
    if (CanUndo() && open_->actions[open_->done - 1]->Undo(calendar))
        --open_->done;
    Changed();
}

void UndoHistory::Redo(OpenCalendar& calendar)
{
    if (CanRedo() && open_->actions[open_->done]->Redo(calendar))
        ++open_->done;
    Changed();
}

void UndoHistory::SwitchTo(const std::string& name)
{
    // Map entries keep their address when others are added or erased, so open_ stays valid until
    // its own entry goes.
    open_ = &calendars_[name];
    Changed();
}

void UndoHistory::Forget(const std::string& name)
{
    const auto found = calendars_.find(name);
    if (found == calendars_.end())
        return;
    // Cleared before the erase, which would leave the pointer dangling.
    if (open_ == &found->second)
        open_ = nullptr;
    calendars_.erase(found);
    Changed();
}

void UndoHistory::SetOnChange(std::function<void()> onChange)
{
    onChange_ = std::move(onChange);
    Changed();
}

void UndoHistory::Changed() const
{
    if (onChange_)
        onChange_();
    if (scope_ && scope_->onChange)
        scope_->onChange();
}

UndoHistory::Scope::Scope(UndoHistory& history, std::function<void()> onChange)
    : history_(history)
{
    // Floor and ceiling start equal, so nothing is reachable at first. From done 3, a Push makes
    // done and ceiling 4, and Undo can go back to 3 but no further.
    const std::size_t done = history.open_ ? history.open_->done : 0;
    history.scope_ = std::make_unique<Reach>(Reach { done, done, std::move(onChange) });
    history.Changed();
}

UndoHistory::Scope::~Scope()
{
    // Removed before the announcement, so listeners see the full history and the scope's own
    // callback no longer runs.
    history_.scope_.reset();
    history_.Changed();
}

void ShowSteps(const UndoHistory& history, QAction* undo, QAction* redo, bool allowed)
{
    undo->setEnabled(allowed && history.CanUndo());
    undo->setText(history.CanUndo() ? QStringLiteral("&Undo ") + history.UndoName()
                                    : QStringLiteral("&Undo"));
    redo->setEnabled(allowed && history.CanRedo());
    redo->setText(history.CanRedo() ? QStringLiteral("&Redo ") + history.RedoName()
                                    : QStringLiteral("&Redo"));
}

} // namespace tallowin
