// The month grid of the main window: the month's name, the weekday header, the 37 day cells,
// the month arrows and Today, drawing a month with its ticks, saving ticks and printing.
#pragma once

#include "core/month/MonthLayout.h"
#include "core/month/TickBook.h"
#include "core/store/Dates.h"
#include "platform/Printing.h"
#include "ui/month/MonthGrid.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QPalette;
class QPushButton;
class QTimer;
class QWidget;

namespace tallowin {

// The cell menu's commands that have keys of their own in the grid.
enum class CellCommand { NewTask, DeleteTask };

// The colours the grid paints with, worked out from the window's palette.
struct GridColours {
    QColor base; // a day cell
    QColor number; // a day number
    QColor header; // the band behind the weekday names
    QColor tint; // today's cell and the Today button
    QColor weekend; // a weekend day number
    QColor weekendToday; // a weekend day number on today's tint
    static GridColours Of(const QPalette& palette);
};

class MonthView final : public QObject {
public:
    // What the grid asks of the window around it: a double-click on a day cell opens that day;
    // the cells' menu is asked for at a point on the screen, by the mouse or from the keyboard
    // (then for the cell whose list has the focus, with no mouse press before it).
    struct Requests {
        std::function<void()> openDay;
        std::function<void(int cell, QPoint at, bool fromKeyboard)> cellMenu;
        // The keys of the cell menu's commands (see CellKey), for the selected cell.
        std::function<void(CellCommand)> command;
        // The user ticked or unticked the item at `row` of the list of `cell`.
        std::function<void(int cell, int row)> ticked;
    };

    // Builds the grid's controls as children of `client`.
    MonthView(QWidget* client, Requests requests);
    ~MonthView() override;

    // The first drawing, once the window is shown: fills the table of day cells that the
    // commands share, then shows the month holding `value`.
    void ShowFirst(DateTime value);
    // Empties and refills the 37 lists for the month holding `value`, then restores its ticks.
    void ShowMonth(DateTime value);
    // Writes the shown month's ticks if they changed, and those kept from failed writes;
    // a failure is told once.
    void SaveTicks();
    // Writes the shown month's ticks now; false when its file could not be written, which is
    // told every time (the ticks stay in memory, as with SaveTicks).
    bool WriteTicks();
    // The closing path's writes of ticks: the shown month's, then every month kept. Returns
    // every failure.
    std::vector<std::string> SaveTicksForClosing();
    // Drops a tick write that waits for the event loop.
    void CancelPendingSave();
    // After the closing path has saved: nothing more is written.
    void Close() { closed_ = true; }
    // Whether a month has been drawn, so that the cells hold ticks to save.
    [[nodiscard]] bool Drawn() const { return drawn_; }

    // The ticks of the open calendar's months, kept while the program runs.
    TickBook& Ticks() { return ticks_; }

    // Shows the weeks from Sunday or from Monday; each cell keeps its index and its ticks.
    void SetWeekStart(WeekStart start);

    void MonthPrevBTClick();
    void MonthNextBTClick();
    void ToDayClick();
    // File > Print and Print Preview: the shown month as a calendar page.
    void Print1Click(const QString& title);
    void PrintPreview1Click(const QString& title);

protected:
    // The client area's size changes: the grid grows or shrinks with it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createHeader();
    void createDayCells();
    void createNavigation();
    [[nodiscard]] DayCellControls Cell(int i) const;
    void FillDayCellTable();
    // Colours the header, Today and every cell from the window's palette.
    void ApplyColours();
    // Lays the header, the arrows, Today and the cells out over the client area.
    void Arrange();
    // Puts the shown month's cells in their places for the week's start.
    void PlaceCells();
    // The grid's keys on the list of `cell`: Left and Right move a day; Up and Down move
    // through the day's tasks and, past its first or last, a week; Page Up and Page Down a
    // month; Home and Ctrl+T go to today; Enter opens the day; Insert and Ctrl+N start a new
    // task, Delete deletes the selected one. Moving past the shown month shows the next one.
    // Space (the list's own key) ticks the selected task. True when the key was taken.
    bool CellKey(int cell, const QKeyEvent& key);
    // Shows the month of `day` if it is not shown, then gives its cell the focus with its
    // first (or last) task selected.
    void SelectDay(DayNumber day, bool lastTask);
    // Stores the shown month's ticks, then shows `target`; with no target (beyond the first
    // or last month) nothing happens. Ticks that cannot be written stay in memory.
    void GoToMonth(std::optional<DateTime> target);
    void ReportUnreadableTicks(const std::string& reason);
    PrintJob PrintJobOfShownMonth(const QString& title);
    void ReportUnsavedTicks(const std::vector<std::string>& failures);

    QWidget* client_;
    Requests requests_;
    QLabel* Image1 = nullptr;
    std::array<QLabel*, 7> weekdayLabels_ {}; // Sunday first
    std::array<DayCellControls, CellCount> cells_ {};
    DateTime shownMonth_ = 0;
    QLabel* MonthYearLabel = nullptr;
    QPushButton* MonthPrevBT = nullptr;
    QPushButton* MonthNextBT = nullptr;
    QLabel* ToDay = nullptr;
    QTimer* tickSaveTimer_ = nullptr;
    TickBook ticks_;
    GridColours colours_;
    int todayCell_ = -1; // the shown cell of today, or -1
    bool drawn_ = false;
    bool closed_ = false; // the closing path has saved; nothing more is written
};

} // namespace tallowin
