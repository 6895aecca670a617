/*
 * Builds the main window and carries a calendar through its life there: taking the workspace,
 * loading, switching, saving and closing. The constructor makes the client area, menus, sync
 * control and month view, then runs the start-up steps; the grid is first drawn when the window is
 * shown. Menu actions mostly hand over to free functions that are given this form, and share
 * program-wide state such as CurrentCalendar and TaskList with it. Three flags gate the rest:
 * workspaceRefused_ skips drawing and saving, taskFileRefused_ marks a task file that could not be
 * read, and closed_ keeps a finished close from being repeated.
 */
#include "ui/app/MainUnit.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/Settings.h"
#include "platform/WorkspaceLock.h"
#include "ui/app/SplashUnit.h"
#include "ui/calendars/CalendarCommands.h"
#include "ui/day/ShowDay.h"
#include "ui/find/FindWindow.h"
#include "ui/ical/IcalCommands.h"
#include "ui/info/HelpCommands.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/MonthView.h"
#include "ui/month/TaskDeletion.h"
#include "ui/month/TickChange.h"
#include "ui/sync/SyncControl.h"
#include "ui/sync/SyncUnit.h"
#include "ui/tasks/TaskCommands.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <cstdio>

namespace tallowin {

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    createClient();
    createMenus();
    createCellMenu();
    sync_ = std::make_unique<SyncControl>(*this);
    // The grid asks the form for its commands through these callbacks, in order: view the day,
    // open the cell menu, run a key's command, record a tick for undo.
    month_ = std::make_unique<MonthView>(client,
        MonthView::Requests { [this] { ShowDay1->trigger(); },
            [this](int cell, QPoint at, bool fromKeyboard) {
                if (PopupMenu1->isVisible())
                    return; // a platform that also turns the Menu key into a request
                // PopupMenu1Popup enables the items by SelectedCell, so a request from the
                // keyboard has to select its cell before the menu opens.
                if (fromKeyboard)
                    SelectedCell = cell;
                PopupMenu1->popup(at);
            },
            [this](CellCommand command) { RunCellCommand(command); },
            [this](int cell, int row) {
                // A cell outside the displayed month has no date to record the tick under, so
                // nothing is recorded for it.
                if (const std::optional<DayNumber> day
                    = MonthLayout::Of(DisplayedMonth).DateOfCell(cell))
                    RecordTick(history_, *DayCell[static_cast<std::size_t>(cell)].list, *day, row);
            } });
    // The designed size from the start, or the size the window was left at: a box shown while
    // the window is first shown (ticks that cannot be read) runs before the window reaches the
    // screen, and the window system then keeps the size the window had when it was created,
    // not the one it gets later.
    resize(minimumSizeHint());
    RestoreWindowSetting();
    // Comes last because it loads the calendar, and that uses the menus, month_ and sync_ made
    // above.
    FormCreate();
}

TMainForm::~TMainForm()
{
    CloseSyncDialog(); // before the sync it shows
    FormDestroy();
}

void TMainForm::createClient()
{
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    // The designed size at the least; larger, the grid grows with it.
    client->setMinimumSize(ClientWidth, ClientHeight);
    client->resize(ClientWidth, ClientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    // Given in pixels, like the client size, so the text keeps its proportion to the client area
    // whatever the screen's logical DPI.
    font.setPixelSize(11);
    client->setFont(font);
    setCentralWidget(client);
}

// Fits the kept size between the window's minimum and the primary screen's available area; the
// minimum wins if the two conflict. With a minimum of 640x480 and 1920x1040 available, a kept
// 3000x2000 becomes 1920x1040 and a kept 300x900 becomes 640x900. With nothing kept, the designed
// size stays.
void TMainForm::RestoreWindowSetting()
{
    const std::optional<WindowSetting> kept = ReadWindowSetting();
    if (!kept)
        return;
    QSize size = kept->size.expandedTo(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize()).expandedTo(minimumSizeHint());
    resize(size);
    // Follows the resize, so that the kept size is what the window returns to when it is no longer
    // maximised.
    if (kept->maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::KeepWindowSetting()
{
    const bool maximised = isMaximized();
    // While maximised, the current size is that of the screen; normalGeometry still has the size
    // the user chose.
    const QSize size = maximised ? normalGeometry().size() : this->size();
    // A failure goes to stderr without a box, as this runs while the program is ending, also on a
    // quit signal.
    if (const SettingWritten written = WriteWindowSetting({ size, maximised }); !written)
        std::fprintf(stderr, "tallowin: the window's size is not kept: %s: %s\n",
            qPrintable(written.file), qPrintable(written.reason));
}

// The grid changes first and keeps the new week start for this run even when the setting cannot be
// written.
void TMainForm::WeekStartsOnMonday1Click(bool monday)
{
    month_->SetWeekStart(monday ? WeekStart::Monday : WeekStart::Sunday);
    if (const SettingWritten written = WriteWeekStartsOnMondaySetting(monday); !written)
        ShowMessageBox(this,
            QStringLiteral("The weeks start on %1 until Tallowin closes; the choice could not "
                           "be kept for its next start.\nCannot write file %2: %3")
                .arg(monday ? QStringLiteral("Monday") : QStringLiteral("Sunday"), written.file,
                    written.reason),
            QStringLiteral("Warning"), MessageIcon::Warning);
}

// A caption of "-" makes a separator, which gets its object name like any other item.
QAction* TMainForm::AddMenuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

void TMainForm::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    connect(AddMenuItem(file, "NewCalender1", QStringLiteral("&New Calendar")), &QAction::triggered,
        this, [this] { NewCalendar(*this); });
    connect(AddMenuItem(file, "OpenCalender1", QStringLiteral("&Open Calendar")),
        &QAction::triggered, this, [this] { OpenAnotherCalendar(*this); });
    connect(AddMenuItem(file, "DeleteCalender1", QStringLiteral("&Delete Calendar")),
        &QAction::triggered, this, [this] {
            sync_->StopForCalendarSwitch(); // the sync would write the state of files going
            DeleteCurrentCalendar(*this);
            // Called however DeleteCurrentCalendar ends, to pair with the stop above.
            sync_->CalendarOpened();
        });
    AddMenuItem(file, "N4", QStringLiteral("-"));
    connect(AddMenuItem(file, "ExportIcal1", QStringLiteral("&Export to iCalendar...")),
        &QAction::triggered, this, [this] { ExportToIcalendar(*this); });
    connect(AddMenuItem(file, "ImportIcal1", QStringLiteral("&Import from iCalendar...")),
        &QAction::triggered, this, [this] { ImportFromIcalendar(*this); });
    connect(AddMenuItem(file, "Synchronize1", QStringLiteral("&Synchronize...")),
        &QAction::triggered, this, [this] { ShowSyncDialog(this, *sync_); });
    AddMenuItem(file, "N7", QStringLiteral("-"));
    QAction* print = AddMenuItem(file, "Print1", QStringLiteral("&Print"));
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, [this] { month_->Print1Click(windowTitle()); });
    connect(AddMenuItem(file, "PrintPreview1", QStringLiteral("Print Preview...")),
        &QAction::triggered, this, [this] { month_->PrintPreview1Click(windowTitle()); });
    AddMenuItem(file, "N3", QStringLiteral("-"));
    QAction* exit = AddMenuItem(file, "Exit1", QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // close goes through closeEvent, so Exit saves, and can be called off, just as with the
    // window's own close button.
    connect(exit, &QAction::triggered, this, &TMainForm::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    // Undo and Redo name the action they take back or do again: "Undo Delete 'Dentist'".
    Undo1 = AddMenuItem(edit, "Undo1", QStringLiteral("&Undo"));
    Undo1->setShortcut(QKeySequence::Undo);
    connect(Undo1, &QAction::triggered, this, [this] { history_.Undo(*this); });
    Redo1 = AddMenuItem(edit, "Redo1", QStringLiteral("&Redo"));
    Redo1->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    connect(Redo1, &QAction::triggered, this, [this] { history_.Redo(*this); });
    // A calendar whose task file could not be read is never written: nothing is taken back.
    history_.SetOnChange([this] { ShowSteps(history_, Undo1, Redo1, !taskFileRefused_); });
    AddMenuItem(edit, "N8", QStringLiteral("-"));
    QAction* find = AddMenuItem(edit, "Find1", QStringLiteral("&Find..."));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, &TMainForm::Find1Click);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    WeekStartsOnMonday1
        = AddMenuItem(view, "WeekStartsOnMonday1", QStringLiteral("Week Starts on Monday"));
    WeekStartsOnMonday1->setCheckable(true);
    connect(WeekStartsOnMonday1, &QAction::toggled, this, &TMainForm::WeekStartsOnMonday1Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* guide = AddMenuItem(help, "Help2", QStringLiteral("&Tallowin Help"));
    guide->setShortcut(QKeySequence::HelpContents);
    connect(guide, &QAction::triggered, this, &OpenUserGuide);
    AddMenuItem(help, "N5", QStringLiteral("-"));
    connect(AddMenuItem(help, "CheckforUpdate1", QStringLiteral("&Check for Update")),
        &QAction::triggered, this, &OpenProductPage);
    AddMenuItem(help, "N6", QStringLiteral("-"));
    connect(AddMenuItem(help, "About1", QStringLiteral("&About")), &QAction::triggered, this,
        &ShowAbout);
}

// The actions made here serve the popup menu, the grid's keys through RunCellCommand, and the
// month view's request that triggers ShowDay1. PopupMenu1Popup works out which are enabled before
// the menu opens and before a key's command runs.
void TMainForm::createCellMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NewTask1 = AddMenuItem(PopupMenu1, "NewTask1", QStringLiteral("New Task"));
    connect(NewTask1, &QAction::triggered, this, [this] { AddTaskOnSelectedDay(*this); });
    AddMenuItem(PopupMenu1, "N1", QStringLiteral("-"));
    ShowDay1 = AddMenuItem(PopupMenu1, "ShowDay1", QStringLiteral("View Day"));
    ViewselectedTask1
        = AddMenuItem(PopupMenu1, "ViewselectedTask1", QStringLiteral("View selected Task"));
    AddMenuItem(PopupMenu1, "N2", QStringLiteral("-"));
    ModifySelected1 = AddMenuItem(PopupMenu1, "ModifySelected1", QStringLiteral("Modify Selected"));
    DeleteSelected1 = AddMenuItem(PopupMenu1, "DeleteSelected1", QStringLiteral("Delete Selected"));
    SkipThisDay1 = AddMenuItem(PopupMenu1, "SkipThisDay1", QStringLiteral("Skip This Day"));
    connect(ViewselectedTask1, &QAction::triggered, this, [this] { ViewSelectedDay(*this); });
    connect(ModifySelected1, &QAction::triggered, this, [this] { ModifySelectedTask(*this); });
    connect(DeleteSelected1, &QAction::triggered, this, [this] { DeleteSelectedTask(*this); });
    connect(
        SkipThisDay1, &QAction::triggered, this, [this] { SkipSelectedTaskOnSelectedDay(*this); });
    // The same command as ViewselectedTask1; the two differ in when PopupMenu1Popup enables them,
    // this one needing a day and the other a selected task.
    connect(ShowDay1, &QAction::triggered, this, [this] { ViewSelectedDay(*this); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::PopupMenu1Popup);
    // The grid's own keys (MonthView::CellKey), shown in the menu; they act there too while
    // the menu is open.
    const auto keys = [](QAction* item, const QList<QKeySequence>& sequences) {
        item->setShortcuts(sequences);
        // The key is answered just while the menu has the focus, so it does not compete with the
        // grid's own handling of it.
        item->setShortcutContext(Qt::WidgetShortcut);
    };
    keys(NewTask1, { QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N) });
    keys(ShowDay1, { QKeySequence(Qt::Key_Return) });
    keys(DeleteSelected1, { QKeySequence(Qt::Key_Delete) });
}

// The order of start-up matters: the working folder gives the data its place, and the workspace
// must be taken before anything in it is loaded. If either step is refused, workspaceRefused_ is
// set and the rest is skipped; FormShow then draws nothing, FormClose lets the window go without
// saving, and FormDestroy leaves DayCell alone.
void TMainForm::FormCreate()
{
    if (const WorkingFolderResult here = SetProgramFolderToWorkingFolder(); !here) {
        workspaceRefused_ = true;
        ShowMessageBox(this,
            QStringLiteral("Tallowin cannot read the folder it was started in, which holds its "
                           "data:\n%1\n\nStart Tallowin again from its folder.")
                .arg(QString::fromStdString(here.reason)),
            QStringLiteral("Tallowin"), MessageIcon::Stop);
        return;
    }
    if (!TakeWorkspace())
        return;
    {
        TSplashForm splash(this);
        splash.exec();
    }
    CurrentCalendar = ResolveDefaultCalendar(ReadDefaultCalendarSetting());
    {
        // Without the blocker, ticking the item would emit toggled and write the setting just read
        // straight back.
        const QSignalBlocker keptAsItIs(WeekStartsOnMonday1);
        WeekStartsOnMonday1->setChecked(ReadWeekStartsOnMondaySetting());
    }
    // The blocked signal did not reach the grid, so it is told the week's start here, before the
    // month is first drawn.
    month_->SetWeekStart(WeekStartsOnMonday1->isChecked() ? WeekStart::Monday : WeekStart::Sunday);
    DisplayedMonth = Now();
    ShiftMonth(DisplayedMonth, 0);
    LoadCalendar();
    sync_->CalendarOpened();

    // Set up after loading, because both handlers save through SaveAll: run earlier, it would
    // write the task list as it stood before the file was read.
    quitSignals_ = std::make_unique<QuitSignals>([this](int) { QuitSignalled(); });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TMainForm::SessionEnding);
}

// Loads the calendar that CurrentCalendar names, so the caller sets that first. It does not draw:
// SwitchCalendar calls ShowMonth afterwards, and at start-up FormShow does the drawing.
void TMainForm::LoadCalendar()
{
    // The calendar's name is held in Windows-1252, while fromStdString expects UTF-8. An "é" is
    // the single byte E9 in the first and C3 A9 in the second, so without the conversion it would
    // be garbled in the title.
    setWindowTitle(
        QStringLiteral("Tallowin - ") + QString::fromStdString(Cp1252ToUtf8(CurrentCalendar)));
    LoadResult loaded;
    LoadTasks(DataPath(TaskFileName), &loaded);
    // Set anew on each load, so opening a readable calendar lifts the refusal of the one before.
    // The undo handler and SetReadOnly depend on it, hence its place before them.
    taskFileRefused_ = !loaded;
    history_.SwitchTo(CurrentCalendar); // what was done on it, while the program runs
    month_->Ticks().SetReadOnly(taskFileRefused_);
    // Leftover bytes at the end are reported but do not set the flag: the whole tasks before them
    // were read, so the calendar can still be changed and saved.
    if (taskFileRefused_)
        ReportUnreadableTaskFile(loaded.error);
    else if (loaded.droppedBytes != 0)
        ReportDroppedBytes(loaded.droppedBytes);
}

// Returns false when the tasks could not be written, after telling the user; the caller must then
// leave this calendar open, as the message promises. Ticks that fail to be written do not change
// the result.
bool TMainForm::SaveCalendar()
{
    sync_->StopForCalendarSwitch(); // a sync works on the open calendar
    SaveTicks(); // ticks that cannot be written stay in memory for the calendar's months
    // There is nothing of an unread file to save, and true still lets the user move on to another
    // calendar.
    if (taskFileRefused_)
        return true;
    const FileResult saved = SaveTasks(DataPath(TaskFileName));
    if (!saved)
        ShowMessageBox(this,
            QStringLiteral("The tasks of this calendar could not be saved:\n%1\n\n"
                           "The calendar stays open.")
                .arg(QString::fromStdString(saved.error)),
            QStringLiteral("Tallowin"), MessageIcon::Stop);
    return saved.ok;
}

// Shows the calendar that CurrentCalendar now names, at the month already displayed. Nothing of
// the calendar left behind is saved here, so what is to be kept must have been written before.
void TMainForm::SwitchCalendar()
{
    CloseSyncDialog(); // it shows the settings of the calendar that was open
    LoadCalendar();
    ShowMonth(DisplayedMonth);
    sync_->CalendarOpened();
}

// Drops what is held in memory under this calendar's name, ticks and undo steps, so that it cannot
// turn up in a later calendar of the same name.
void TMainForm::ForgetCalendar(const std::string& calendar)
{
    month_->Ticks().Forget(calendar);
    history_.Forget(calendar);
}

void TMainForm::ShowMonth(DateTime value)
{
    // Find follows the list before the grid frees the nodes taken out of it.
    if (find_)
        find_->TasksChanged();
    month_->ShowMonth(value);
}

// The Find window is made on first use and then reused, so find_ is null until then, and again
// once FormClose has deleted it.
void TMainForm::Find1Click()
{
    if (!find_) {
        find_ = new FindWindow(*this, this);
        // Ctrl+Z there takes back a deletion made there, as in the month.
        find_->AddEditMenu({ Undo1, Redo1 });
    }
    find_->Open();
}

// Goes to the day's month, selects its cell and then the row with the task's id. If no row has
// that id, the day is still shown and focused, and no row is selected here.
void TMainForm::ShowTaskOn(DayNumber day, std::int32_t taskId)
{
    // Must come before the month changes: the ticks in the grid belong to the month still shown.
    SaveTicks();
    DisplayedMonth = MakeDateTime(day);
    ShiftMonth(DisplayedMonth, 0);
    ShowMonth(DisplayedMonth);
    raise();
    activateWindow();
    // Looked up in the month just displayed, because the same day number falls in different cells
    // from month to month.
    const int cell = MonthLayout::Of(DisplayedMonth).CellOfDay(DecodeDate(day).day);
    SelectedCell = cell;
    CheckListBox* list = DayCell[static_cast<std::size_t>(cell)].list;
    list->setFocus(Qt::OtherFocusReason);
    for (int row = 0; row < list->Count(); ++row)
        if (list->TaskId(row) == taskId)
            list->SelectRow(row);
}

// Gives no result, so callers carry on even if writing fails; WriteTicks is for a caller that has
// to know.
void TMainForm::SaveTicks()
{
    month_->SaveTicks();
}

bool TMainForm::WriteTicks()
{
    return month_->WriteTicks();
}

// A key of the grid runs the cell menu's command as the menu would, when it would enable it.
void TMainForm::RunCellCommand(CellCommand command)
{
    // The enabled states may date from another selection, so they are worked out again for the
    // cell selected now.
    PopupMenu1Popup();
    QAction* item = command == CellCommand::NewTask ? NewTask1 : DeleteSelected1;
    if (item->isEnabled())
        item->trigger();
}

void TMainForm::PopupMenu1Popup()
{
    // A hidden cell has no day of the month shown: nothing may act on it.
    const bool dayShown = SelectedDate().has_value();
    // An index of -1 means that no row is selected. The day is tested first, so a row left
    // selected in a hidden cell does not count.
    const bool taskSelected = dayShown && SelectedItemIndex(SelectedCell) != -1;
    for (QAction* item : { NewTask1, ShowDay1 })
        item->setEnabled(dayShown);
    for (QAction* item : { ViewselectedTask1, ModifySelected1, DeleteSelected1 })
        item->setEnabled(taskSelected);
    // Skip This Day needs an unbroken chain: a selected row, an id for it, a task with that id,
    // and a record that recurs. If a link is missing, task is null or the last test fails, and the
    // item is disabled.
    const std::optional<std::int32_t> id
        = taskSelected ? SelectedTaskId(SelectedCell) : std::nullopt;
    const cTask* task = id ? FindTask(*id) : nullptr;
    SkipThisDay1->setEnabled(task && IsRecurring(task->record));
}

// Returns false when start-up must stop, with workspaceRefused_ set and the user told. Held and
// Unavailable both go on, but the second without tidying, since without a lock nothing shows that
// this is the one copy running.
bool TMainForm::TakeWorkspace()
{
    const std::filesystem::path data = ProgramFolder / "Data";
    // Kept in a member rather than a local, so that the lock object lives on after this call while
    // the data is in use.
    workspaceLock_ = std::make_unique<WorkspaceLock>(data);
    switch (workspaceLock_->GetOutcome()) {
    case WorkspaceLock::Outcome::HeldElsewhere:
        workspaceRefused_ = true;
        ShowMessageBox(this,
            QStringLiteral("Tallowin is already open on this workspace:\n%1\n\n"
                           "Use the window that is open. This copy closes without changing "
                           "anything.")
                .arg(QString::fromStdString(data.string())),
            QStringLiteral("Tallowin"), MessageIcon::Warning);
        return false;
    case WorkspaceLock::Outcome::Blocked:
        workspaceRefused_ = true;
        ShowMessageBox(this,
            QStringLiteral("Tallowin cannot make sure that it is the only copy open on this "
                           "workspace: in place of its lock file there is %1:\n%2\n\n"
                           "Remove it, then start Tallowin again. This copy closes without "
                           "changing anything.")
                .arg(QString::fromStdString(workspaceLock_->Error()),
                    QString::fromStdString(workspaceLock_->Path().string())),
            QStringLiteral("Tallowin"), MessageIcon::Stop);
        return false;
    case WorkspaceLock::Outcome::Held:
        // Only the holder may tidy: another copy could be in the middle of a save.
        RemoveSaveLeftovers(data);
        break;
    case WorkspaceLock::Outcome::Unavailable:
        break; // a folder that takes no lock file takes no other file either
    }
    return true;
}

void TMainForm::ReportDroppedBytes(std::size_t bytes)
{
    ShowMessageBox(this,
        QStringLiteral("The tasks of this calendar end with %1 bytes that are not a whole task:\n"
                       "%2\n\nThe tasks before them are loaded. The file is left as it is until "
                       "a task is changed; those bytes are then dropped.")
            .arg(bytes)
            .arg(QString::fromStdString(DataPath(TaskFileName).string())),
        QStringLiteral("Tallowin"), MessageIcon::Warning);
}

void TMainForm::ReportUnreadableTaskFile(const std::string& reason)
{
    ShowMessageBox(this,
        QStringLiteral("The tasks of this calendar could not be read:\n%1\n\n"
                       "The calendar opens empty. The file is left as it is, and nothing of "
                       "this calendar is saved until the program is started again.")
            .arg(QString::fromStdString(reason)),
        QStringLiteral("Tallowin"), MessageIcon::Warning);
}

// A window hidden and shown again by the program is not a spontaneous show either, so Drawn is
// what keeps the first-show work from being repeated.
void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring a minimised window is a spontaneous show, not the window being shown anew.
    if (!event->spontaneous() && !month_->Drawn())
        FormShow();
}

void TMainForm::FormShow()
{
    if (workspaceRefused_)
        return;
    // Subtracting the frame's centre and adding its position takes half the frame off the screen's
    // centre. With the screen's centre at (960, 540) and a frame at (100, 100) whose centre is
    // (500, 400), the window moves to (560, 240), and its centre lands on (960, 540). A maximised
    // window is left where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && !isMaximized())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    month_->ShowFirst(DisplayedMonth);
    // The timer of 0 ms starts the sync from the event loop, after this show event is done. If the
    // sync settings cannot be read, no sync is started here.
    if (const sync::SyncStateRead read = SyncControl::ReadSettings();
        read && read.state.atStartAndClose)
        QTimer::singleShot(0, this, [this] { sync_->StartFromSettings(); });
}

// Ignoring the event is what keeps the window open when FormClose returns false.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Returns whether the window may close. A refused workspace or an already finished close has
// nothing to save, so it passes at once. Otherwise everything is saved first, and if something
// fails the user decides; an answer other than Yes returns before anything is torn down, so work
// can go on and the save be tried again.
bool TMainForm::FormClose()
{
    if (workspaceRefused_ || closed_)
        return true;
    const QStringList failures = SaveAll();
    if (!failures.isEmpty()
        && ShowMessageBox(this,
               QStringLiteral("These could not be saved:\n\n%1\n\n"
                              "Close anyway? What was not saved is then lost.")
                   .arg(failures.join(QStringLiteral("\n\n"))),
               QStringLiteral("Tallowin"), MessageIcon::Stop, MessageButtons::YesNo,
               MessageResult::No)
            != MessageResult::Yes)
        return false;
    // Saved first: a sync that cannot end in time leaves the calendar as the user had it.
    sync_->SyncBeforeClosing();
    CloseSyncDialog();
    // Must be set before the tasks are freed: from here on QuitSignalled and SessionEnding no
    // longer save, which would otherwise write out a task list that is gone.
    closed_ = true;
    KeepWindowSetting();
    delete find_; // it shows tasks that are freed next
    find_ = nullptr;
    month_->Close();
    // The result is stored back, so that TaskList does not go on pointing at freed tasks.
    if (TaskList)
        TaskList = FreeTasks(TaskList);
    return true;
}

// Saves without showing a box and returns a text for each failure, so that FormClose can ask about
// them while the signal and session handlers print them. A failed ticks file does not stop the
// tasks from being written.
QStringList TMainForm::SaveAll()
{
    // A save still waiting for its time is dropped, as the writing is done now.
    month_->CancelPendingSave();
    QStringList failures;
    // The empty list here means that nothing was tried, not that everything was written.
    if (taskFileRefused_)
        return failures;
    for (const std::string& failed : month_->SaveTicksForClosing())
        failures << QStringLiteral("Ticks:\n") + QString::fromStdString(failed);
    if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved)
        failures << QStringLiteral("The tasks:\n") + QString::fromStdString(saved.error);
    return failures;
}

// No dialog and no last sync here: failures are printed, and the event loop ends with exit code 0
// either way. After a finished FormClose, just the exit is left to do.
void TMainForm::QuitSignalled()
{
    if (!closed_) {
        closed_ = true;
        month_->Close();
        KeepWindowSetting();
        for (const QString& failed : SaveAll())
            std::fprintf(stderr, "tallowin: not saved: %s\n", qPrintable(failed));
    }
    QCoreApplication::exit(0);
}

// Unlike FormClose, this frees nothing and leaves closed_ unset, so a later close saves again,
// with whatever was changed in between.
void TMainForm::SessionEnding()
{
    // The session may still be cancelled, so the window stays as it is.
    if (!closed_)
        for (const QString& failed : SaveAll())
            std::fprintf(stderr, "tallowin: not saved: %s\n", qPrintable(failed));
}

// The guard for commands that change tasks: true means that the user has been told and the caller
// must drop the change. The argument is the verb for the message, so "changed" gives "no task can
// be changed until the program is started again".
bool TMainForm::RefusedForUnreadableTaskFile(const QString& refused)
{
    if (!taskFileRefused_)
        return false;
    // Saving the change would replace the file that could not be read.
    ShowMessageBox(this,
        QStringLiteral("The tasks of this calendar could not be read, so no task can be %1 "
                       "until the program is started again.")
            .arg(refused),
        QStringLiteral("Tallowin"), MessageIcon::Warning);
    return true;
}

// A failed write does not take the change back out of the task list; false just reports that the
// file is behind. taskFileRefused_ is not tested here, so a caller must have passed
// RefusedForUnreadableTaskFile first.
bool TMainForm::WriteTaskFile()
{
    const FileResult saved = SaveTasks(DataPath(TaskFileName));
    if (!saved)
        ShowMessageBox(this,
            QStringLiteral("The task file could not be written:\n%1\n\nThe change is kept and "
                           "written again with the next change and when the program closes.")
                .arg(QString::fromStdString(saved.error)),
            QStringLiteral("Tallowin"), MessageIcon::Stop);
    return saved.ok;
}

void TMainForm::RedrawKeepingTicks()
{
    // Ticks that cannot be written are kept in memory, and the redraw shows them again.
    SaveTicks();
    ShowMonth(DisplayedMonth);
}

void TMainForm::FormDestroy()
{
    if (workspaceRefused_)
        return; // the process-wide state is the other window's
    // The entries point to lists of this window's grid, so they are emptied rather than left
    // pointing at widgets that are going away.
    DayCell = {};
}

} // namespace tallowin
