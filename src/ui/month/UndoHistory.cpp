#include "ui/month/UndoHistory.h"

namespace tallowin {

void UndoHistory::Push(std::unique_ptr<UndoableAction> action)
{
    actions_.resize(done_);
    actions_.push_back(std::move(action));
    done_ = actions_.size();
    Changed();
}

QString UndoHistory::UndoName() const
{
    return CanUndo() ? actions_[done_ - 1]->Name() : QString();
}

QString UndoHistory::RedoName() const
{
    return CanRedo() ? actions_[done_]->Name() : QString();
}

void UndoHistory::Undo(OpenCalendar& calendar)
{
    if (CanUndo() && actions_[done_ - 1]->Undo(calendar))
        --done_;
    Changed();
}

void UndoHistory::Redo(OpenCalendar& calendar)
{
    if (CanRedo() && actions_[done_]->Redo(calendar))
        ++done_;
    Changed();
}

void UndoHistory::Clear()
{
    actions_.clear();
    done_ = 0;
    Changed();
}

void UndoHistory::Changed() const
{
    if (onChange_)
        onChange_();
}

} // namespace tallowin
