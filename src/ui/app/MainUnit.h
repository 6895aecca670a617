// The main window: start-up and close of the program, the menus, and the month grid with its
// navigation. The grid's part of the class is defined in month/MonthView.cpp.
#pragma once

#include "core/calendars/NamesFile.h"
#include "core/month/TickBook.h"
#include "core/store/Dates.h"

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace tallowin {

class ItemCache;
class QuitSignals;
class WorkspaceLock;

class TMainForm final : public QMainWindow {
public:
    static constexpr int ClientWidth = 731;
    static constexpr int ClientHeight = 632;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Empties and refills the 37 lists for the month holding `value`, then restores its ticks.
    void ShowMonth(DateTime value);

    // Whether the task file was there but could not be read: nothing of the calendar is then
    // written, so the file stays as it was.
    bool TaskFileRefused() const { return taskFileRefused_; }
    // Whether the workspace could not be taken (another running copy holds it, or something
    // not a file is in the lock file's place): this window was told so, set up nothing and
    // writes nothing; the program ends without showing it.
    bool WorkspaceRefused() const { return workspaceRefused_; }

    // Handlers, named after their control and event.
    void Exit1Click();
    void Print1Click();
    void MonthPrevBTClick();
    void MonthNextBTClick();
    void ToDayClick();
    void PopupMenu1Popup();
    void NewTask1Click();
    void ShowDay1Click();
    void ViewselectedTask1Click();
    void ModifySelected1Click();
    void DeleteSelected1Click();
    // The family PanelNMouseDown, LabelNMouseDown and CheckListBoxNMouseDown of cell N - 1.
    void CellMouseDown(int cell);
    // The family CheckListBoxNExit of cell N - 1.
    void CheckListBoxExit(int cell);
    // The calendar commands, defined in calendars/CalendarCommands.cpp.
    void NewCalender1Click();
    void OpenCalender1Click();
    void DeleteCalender1Click();
    // The Help menu, defined in info/HelpCommands.cpp.
    void Help2Click();
    void CheckforUpdate1Click();
    void About1Click();
    // The family CheckListBoxNClickCheck of cell N - 1: the user ticked or unticked an item.
    void CheckListBoxClickCheck(int cell);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormClose();
    void FormDestroy();

    void createClient();
    void createMenus();
    void createHeader();
    void createDayCells();
    void createCellMenu();
    void createNavigation();
    void FillDayCellTable();
    QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption);

    // Takes the workspace's lock; false when another copy holds it.
    bool TakeWorkspace();
    // Stores the shown month's ticks, then shows `target`; with no target (beyond the first
    // or last month) nothing happens. Ticks that cannot be written stay in memory.
    void GoToMonth(std::optional<DateTime> target);
    // Writes the shown month's ticks if they changed, and those kept from failed writes;
    // a failure is told once.
    void SaveTicks();
    // The closing path's writes: ticks, then the task file. Returns what could not be saved.
    QStringList SaveAll();
    // A signal or the end of the desktop session: everything saved, no questions asked.
    void QuitSignalled();
    void SessionEnding();
    // Titles the window and loads the tasks of CurrentCalendar.
    void LoadCalendar();
    // Before another calendar opens: writes the open one's ticks and task file (a priority
    // move is not written otherwise); false, after telling the user, when that failed.
    bool SaveCalendar();
    // Shows CurrentCalendar, just chosen, in the displayed month.
    void SwitchCalendar();
    // A command that would rewrite the task file of a calendar whose file could not be read
    // tells the user it cannot run; true then. `refused` says what cannot be done to a task.
    bool RefusedForUnreadableTaskFile(const QString& refused);
    // Rewrites the task file from TaskList; a failure is told, the tasks stay in memory.
    // Returns whether the file holds TaskList now.
    bool WriteTaskFile();
    // Saves the month's ticks and redraws it; ticks that could not be saved stay on screen.
    void RedrawKeepingTicks();
    void ReportUnreadableTaskFile(const std::string& reason);
    void ReportDroppedBytes(std::size_t bytes);
    void ReportUnreadableTicks(const std::string& reason);

    QWidget* client = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* MonthYearLabel = nullptr;
    QPushButton* MonthPrevBT = nullptr;
    QPushButton* MonthNextBT = nullptr;
    QLabel* ToDay = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Enabled only while the selected cell shows a day of the month.
    QAction* NewTask1 = nullptr;
    QAction* ShowDay1 = nullptr;
    // Enabled only while the selected cell's list has a selected item.
    QAction* ViewselectedTask1 = nullptr;
    QAction* ModifySelected1 = nullptr;
    QAction* DeleteSelected1 = nullptr;
    // The calendar names while a calendar command works with them, loaded afresh by each.
    NameList CalendarNames;
    QTimer* tickSaveTimer_ = nullptr;
    std::unique_ptr<ItemCache> items_;
    std::unique_ptr<WorkspaceLock> workspaceLock_;
    std::unique_ptr<QuitSignals> quitSignals_;
    TickBook ticks_;
    bool workspaceRefused_ = false;
    bool taskFileRefused_ = false;
    bool gridDrawn_ = false;
    bool closed_ = false; // the closing path has saved; nothing more is written
};

} // namespace tallowin
