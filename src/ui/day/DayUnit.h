// The day window: one day of the month at full size. It works on a copy of the selected cell's
// list (copied in when shown, back when closed): each task's memo to read, edit, format, save
// and print, ticks, the order of the day's tasks, and new tasks for the day. Its Edit menu takes
// back and does again what was done in it while it is open.
#pragma once

#include "core/store/Dates.h"
#include "ui/month/UndoHistory.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTextDocument;
class QTextEdit;

namespace tallowin {

class CheckListBox;
class MemoLoad;
class MemoToolbar;
class OpenCalendar;
struct RtfReadResult;

class TDayForm final : public QDialog {
public:
    static constexpr int ClientWidth = 761;
    static constexpr int ClientHeight = 522;

    explicit TDayForm(OpenCalendar& calendar);
    ~TDayForm() override;

    // The heading: the day as "dddd, mmmm dd, yyyy" in the user's locale.
    void SetDay(DayNumber day);

    void DayListBoxClick();
    void EditBTClick();
    void Memo1Change();
    void SaveBTClick();
    // Stops reading a large memo: the memo stays empty and Edit off.
    void CancelLoadBTClick();
    void CloseBTClick();
    void CloseDay1Click();
    void NewTask1Click();
    void NewTask2Click();
    // Skip This Day for the selected task of the day list.
    void SkipThisDay1Click();
    // Enables Skip This Day for a selected recurring task.
    void PopupMenu1Popup();
    void Print1Click();
    void Print2Click();
    void PopupMenu2Popup();
    // Moves the selected task of the day list to the position chosen in the priority box.
    void PriorityCBChange(int chosen);
    // Edit > Undo and Redo: the step taken back or done again on the month's cell, then the
    // day's list copied afresh, with the memo shown read again.
    void Undo1Click();
    void Redo1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (the Close Day button and menu item, the close box) ends here.
    void done(int result) override;
    // Escape closes the window as the Close Day button does, with its questions and saving.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createMenus();
    void createLists();
    void createMemo();
    void createButtons();
    void createLoadingBar();

    void FormShow();
    // A memo large enough to take a while is read in the background; Edit comes on when it is
    // shown. Until then the memo is empty and no save can write over its file.
    void LoadMemo(std::int32_t id);
    void MemoLoaded(std::int32_t id, const RtfReadResult& loaded);
    void ShowLoading(bool loading);
    // Nothing of the task is shown, so nothing may be written over its file.
    void MemoUnreadable(const QString& message);
    // Ends a background read that has not finished, without showing anything of it.
    void StopMemoLoad();
    // The save question and the copy back into the cell; false keeps the window open.
    bool FormClose();
    enum class MemoSave { Written, NoTask, Cancelled, Failed };
    // Writes the memo to its task's file after the recurring-task question; a failed write is
    // told to the user.
    MemoSave SaveMemo();
    // The task the memo belongs to: the selected item's, or with none selected the one the
    // memo was loaded from.
    [[nodiscard]] std::optional<std::int32_t> MemoTaskId() const;
    void CopyIntoCell() const;
    void CopyFromCell();
    void FillPriorityBox();
    void UndoOrRedo(void (UndoHistory::*step)(OpenCalendar&));
    // Undo and Redo name their steps, and are off while the memo has edits not saved.
    void ShowUndoSteps();

    OpenCalendar& calendar_;
    QLabel* Label1 = nullptr;
    CheckListBox* DayListBox = nullptr;
    QTextEdit* Memo1 = nullptr;
    MemoToolbar* toolbar_ = nullptr;
    QComboBox* PriorityCB = nullptr;
    QPushButton* EditBT = nullptr;
    QPushButton* SaveBT = nullptr;
    QPushButton* CloseBT = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QFrame* MemoLoading = nullptr; // "Loading memo…" with Cancel, over the memo
    MemoLoad* memoLoad_ = nullptr; // the background read in progress, a child of the window
    std::optional<std::int32_t> loadedTaskId_;
    DayNumber day_ = 0; // the day shown
    std::unique_ptr<UndoHistory::Scope> steps_; // what was done while the window is open
};

} // namespace tallowin
