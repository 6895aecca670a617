// The Find Tasks window: a search box over every task of the open calendar, by the words of its
// name and memo, with the found tasks listed as the user types. Names are matched at once; memos
// are read in the background and their matches added as they come. A found task is shown in
// its cell of the month, changed or deleted through the same commands as in the grid.
#pragma once

#include "core/search/TaskSearch.h"
#include "ui/find/MemoSearch.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QTreeView;

namespace tallowin {

class FoundTasks;
class OpenCalendar;

class FindWindow final : public QWidget {
public:
    FindWindow(OpenCalendar& calendar, QWidget* parent);
    ~FindWindow() override;
    FindWindow(const FindWindow&) = delete;
    FindWindow& operator=(const FindWindow&) = delete;

    // Shows the window, raised, with the search box's text selected for typing over.
    void Open();
    // An Edit menu of the main window's `actions` (Undo and Redo), their keys working here too.
    void AddEditMenu(const QList<QAction*>& actions);
    // The task list changed (a task added, changed, moved or deleted, another calendar): the
    // folded names are built again and the query runs again, the selected task kept. Call before
    // any node taken out of the list is freed.
    void TasksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The memo search's batches, handed over on the window's thread.
    void customEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void createMenu();

    void SearchEditChange();
    void RunQuery(std::optional<std::int32_t> keep);
    void MemoBatchArrived(const MemoSearch::Batch& batch);
    void ShowInMonthClick();
    void ModifyClick();
    void DeleteClick();
    void CloseClick();

    // The task of the current row; none when no row is current.
    [[nodiscard]] std::optional<std::int32_t> SelectedId() const;
    // Makes the row of task `id` current, else the first row.
    void SelectTask(std::optional<std::int32_t> id);
    void UpdateCommands();
    void ShowCount();

    OpenCalendar& calendar_;
    QLineEdit* SearchEdit = nullptr;
    QTreeView* ResultList = nullptr;
    QLabel* ProgressLabel = nullptr;
    QAction* ShowInMonth1 = nullptr;
    QAction* ModifyFound1 = nullptr;
    QAction* DeleteFound1 = nullptr;
    FoundTasks* found_ = nullptr;
    TaskNameIndex index_;
    std::uint64_t generation_ = 0; // of the query shown; memo batches of others are dropped
    bool searchingMemos_ = false;
    bool stale_ = false; // the list changed while the window was hidden
    bool placed_ = false; // moved over the main window when first shown
    std::unique_ptr<MemoSearch> memoSearch_;
};

} // namespace tallowin
