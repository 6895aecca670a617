// The main window: start-up and close of the program, the open calendar, the menus, and the
// month grid. The menus and keys are wired to the commands, each in the folder of its feature,
// which work on the window through OpenCalendar.
#pragma once

#include "core/calendars/NamesFile.h"
#include "core/store/Dates.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <QMainWindow>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;

namespace tallowin {

class FindWindow;
class MonthView;
class QuitSignals;
class SyncControl;
enum class CellCommand;
class WorkspaceLock;

class TMainForm final : public QMainWindow, public OpenCalendar {
public:
    static constexpr int ClientWidth = 731;
    static constexpr int ClientHeight = 632;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Whether the task file was there but could not be read: nothing of the calendar is then
    // written, so the file stays as it was.
    [[nodiscard]] bool TaskFileRefused() const { return taskFileRefused_; }
    // Whether the workspace could not be taken (another running copy holds it, or something
    // not a file is in the lock file's place): this window was told so, set up nothing and
    // writes nothing; the program ends without showing it.
    [[nodiscard]] bool WorkspaceRefused() const { return workspaceRefused_; }

    MonthView& Month() { return *month_; }
    // Enables the cells' menu items for the selected cell: a day shown, an item selected.
    void PopupMenu1Popup();

    // OpenCalendar
    QWidget* Window() override { return this; }
    void ShowMonth(DateTime value) override;
    void SaveTicks() override;
    bool WriteTicks() override;
    void RedrawKeepingTicks() override;
    void ShowTaskOn(DayNumber day, std::int32_t taskId) override;
    bool RefusedForUnreadableTaskFile(const QString& refused) override;
    bool WriteTaskFile() override;
    bool SaveCalendar() override;
    void SwitchCalendar() override;
    void ForgetCalendar(const std::string& calendar) override;
    NameList& CalendarNames() override { return calendarNames_; }
    UndoHistory& History() override { return history_; }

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
    void createCellMenu();
    QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption);
    // The window's size as it was left, and keeping it for the next start.
    void RestoreWindowSetting();
    void KeepWindowSetting();
    // View > Week Starts on Monday: the grid and the date pickers from Monday, or Sunday.
    void WeekStartsOnMonday1Click(bool monday);
    // Edit > Find...: opens the Find Tasks window, made at its first use.
    void Find1Click();
    void RunCellCommand(CellCommand command);

    // Takes the workspace's lock; false when another copy holds it.
    bool TakeWorkspace();
    // The closing path's writes: ticks, then the task file. Returns what could not be saved.
    QStringList SaveAll();
    // A signal or the end of the desktop session: everything saved, no questions asked.
    void QuitSignalled();
    void SessionEnding();
    // Titles the window and loads the tasks of CurrentCalendar.
    void LoadCalendar();
    void ReportUnreadableTaskFile(const std::string& reason);
    void ReportDroppedBytes(std::size_t bytes);

    QWidget* client = nullptr;
    std::unique_ptr<MonthView> month_;
    QAction* WeekStartsOnMonday1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Enabled only while the selected cell shows a day of the month.
    QAction* NewTask1 = nullptr;
    QAction* ShowDay1 = nullptr;
    // Enabled only while the selected cell's list has a selected item.
    QAction* ViewselectedTask1 = nullptr;
    QAction* ModifySelected1 = nullptr;
    QAction* DeleteSelected1 = nullptr;
    // Also only for a recurring task.
    QAction* SkipThisDay1 = nullptr;
    // Edit > Undo and Redo, in the Find window's menu too.
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    FindWindow* find_ = nullptr; // a child window, made by Find1Click
    NameList calendarNames_;
    UndoHistory history_;
    std::unique_ptr<WorkspaceLock> workspaceLock_;
    std::unique_ptr<QuitSignals> quitSignals_;
    std::unique_ptr<SyncControl> sync_;
    bool workspaceRefused_ = false;
    bool taskFileRefused_ = false;
    bool closed_ = false; // the closing path has saved; nothing more is written
};

} // namespace tallowin
