#include "ui/month/MonthView.h"

#include "core/store/Calenderclasses.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/ThemeColours.h"
#include "ui/app/ClickLabel.h"
#include "ui/month/CellEvents.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/print/MonthPage.h"

#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace tallowin {

namespace {
    constexpr int GridTop = 48;
    constexpr int DayLabelHeight = 16; // the list lies below the day's number
    constexpr int TodayWidth = 65;
    constexpr int TodayHeight = 42;

    // Where the grid's columns and rows begin in a client area of `size`: at the designed size
    // (731 x 632) a pitch of 104 x 96 with cells of 105 x 97, neighbours overlapping by one
    // pixel; larger, the room is shared out evenly between the columns and between the rows.
    struct GridGeometry {
        QSize size;

        [[nodiscard]] int ColumnLeft(int column) const { return column * (size.width() - 3) / 7; }
        [[nodiscard]] int RowTop(int row) const
        {
            return GridTop + row * (size.height() - GridTop - 8) / 6;
        }
        [[nodiscard]] int Bottom() const { return RowTop(6) + 1; }
        [[nodiscard]] QRect Column(int column, int top, int height) const
        {
            return { ColumnLeft(column), top, ColumnLeft(column + 1) - ColumnLeft(column) + 1,
                height };
        }
        // The cell at `place` (row * 7 + column).
        [[nodiscard]] QRect Cell(int place) const
        {
            const int row = place / 7;
            return Column(place % 7, RowTop(row), RowTop(row + 1) - RowTop(row) + 1);
        }
    };
    // The classic system colour of an inactive title bar, behind the weekday names.
    const QColor InactiveCaptionColour(191, 205, 219);
    // Weekend day numbers are red, on white or on today's tint.
    const QColor WeekendRed(255, 0, 0);
    const char* const WeekdayLabelNames[] = { "SundayLabel", "MondayLabel", "TuesdayLabel",
        "WednesdayLabel", "ThursdayLabel", "FridayLabel", "SaturdayLabel" };

    QFont BoldFont(int pixelSize)
    {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(pixelSize);
        font.setBold(true);
        return font;
    }

    void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
    {
        if (widget->palette().color(role) == colour)
            return;
        QPalette palette = widget->palette();
        palette.setColor(role, colour);
        widget->setPalette(palette);
    }

    void SetBackground(QWidget* widget, const QColor& colour)
    {
        SetColour(widget, QPalette::Window, colour);
        widget->setAutoFillBackground(true);
    }

    bool IsWeekendColumn(int column)
    {
        return column == 0 || column == 6;
    }

    QString Name(const char* prefix, int number)
    {
        return QLatin1String(prefix) + QString::number(number);
    }

    // Today's whole cell is tinted, its list too; a weekend number is red on either.
    void ColourCell(
        const DayCellControls& cell, const GridColours& colours, bool isToday, bool weekend)
    {
        const QColor& background = isToday ? colours.tint : colours.base;
        SetBackground(cell.panel, background);
        SetColour(cell.list, QPalette::Base, background);
        const QColor& weekendNumber = isToday ? colours.weekendToday : colours.weekend;
        SetColour(cell.label, QPalette::WindowText, weekend ? weekendNumber : colours.number);
    }

    void FillCell(const DayCellControls& cell, int day, bool isToday, bool weekend,
        const GridColours& colours, std::vector<const cTask*> tasks)
    {
        if (day == 0) {
            cell.list->Assign(std::vector<const cTask*> {});
            cell.panel->hide();
            return;
        }
        if (cell.panel->isHidden()) {
            cell.panel->show();
            // Qt paints a widget it shows one pass of the event loop later; this paints it with
            // the rest of the month. The list is filled once shown, so that its new scroll bar
            // is painted with it too.
            cell.panel->update();
        }
        cell.list->Assign(std::move(tasks));
        cell.label->setText(QString::number(day));
        ColourCell(cell, colours, isToday, weekend);
    }

    // The weekday of the grid's first column, Sunday 0 or Monday 1.
    int FirstWeekday()
    {
        return ShownWeekStart == WeekStart::Monday ? 1 : 0;
    }

    std::optional<DateTime> Shifted(DateTime value, int months)
    {
        if (!ShiftMonth(value, months))
            return std::nullopt;
        return value;
    }
} // namespace

// The design's colours where they read on the window's palette, else the nearest readable ones
// of their hues: the band behind the weekday names and today's tint against the text on them,
// the weekend red against the cells. The design's pure red is below 4.5:1 even on white (4.0,
// and 3.4 on today's tint), so even the light theme shows the nearest red that reads.
GridColours GridColours::Of(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor windowText = palette.color(QPalette::WindowText);
    GridColours colours;
    colours.base = palette.color(QPalette::Base);
    colours.number = text;
    colours.header = Readable(InactiveCaptionColour, { windowText });
    colours.tint = Readable(TodayColour, { text, windowText });
    colours.weekend = Readable(WeekendRed, { colours.base });
    colours.weekendToday = Readable(WeekendRed, { colours.tint });
    return colours;
}

MonthView::MonthView(QWidget* client, Requests requests)
    : QObject(client)
    , client_(client)
    , requests_(std::move(requests))
{
    KeepRemovedTasks(true);
    createHeader();
    createDayCells();
    createNavigation();
    FollowPalette(client_, [this] { ApplyColours(); });
    client_->installEventFilter(this);
    Arrange();
}

MonthView::~MonthView()
{
    KeepRemovedTasks(false);
}

void MonthView::createHeader()
{
    static const char* const captions[]
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    // Behind the cells, showing where they are hidden.
    Image1 = new QLabel(client_);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    for (int weekday = 0; weekday < 7; ++weekday) {
        auto* label = new QLabel(QLatin1String(captions[weekday]), client_);
        label->setObjectName(QLatin1String(WeekdayLabelNames[weekday]));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(BoldFont(16));
        label->setAutoFillBackground(true);
        weekdayLabels_[static_cast<std::size_t>(weekday)] = label;
    }
    MonthYearLabel = new QLabel(client_);
    MonthYearLabel->setObjectName(QStringLiteral("MonthYearLabel"));
    MonthYearLabel->setAlignment(Qt::AlignCenter);
    MonthYearLabel->setFont(BoldFont(16));
}

// The design's families of 111 mouse-press and 37 exit handlers are CellMouseDown and
// CheckListBoxExit, connected here once per cell with the cell's index.
void MonthView::createDayCells()
{
    // A menu asked for from the keyboard comes without a mouse press: it is for the cell whose
    // list has the focus.
    const CellHandlers handlers { [](int cell) { SelectedCell = cell; },
        [this](int) { requests_.openDay(); },
        [this](
            int cell, QPoint at, bool fromKeyboard) { requests_.cellMenu(cell, at, fromKeyboard); },
        [this](int cell, const QKeyEvent& key) { return CellKey(cell, key); } };
    // A burst of ticks in one pass of the event loop shares one write.
    tickSaveTimer_ = new QTimer(this);
    tickSaveTimer_->setSingleShot(true);
    tickSaveTimer_->setInterval(0);
    connect(tickSaveTimer_, &QTimer::timeout, this, &MonthView::SaveTicks);
    for (int i = 0; i < CellCount; ++i) {
        auto* panel = new QFrame(client_);
        panel->setObjectName(Name("Panel", i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);

        auto* label = new QLabel(panel);
        label->setObjectName(Name("Label", i + 1));
        label->setGeometry(4, 2, 15, 13);
        label->setFont(BoldFont(11));

        // Leaving a list leaves it without a selected item; a burst of ticks shares one write.
        auto* list = new CheckListBox([i] { ClearCellSelection(i); }, panel);
        list->SetOnClickCheck([this, i](int row) {
            tickSaveTimer_->start();
            if (requests_.ticked)
                requests_.ticked(i, row);
        });
        list->setObjectName(Name("CheckListBox", i + 1));
        list->SetShowsMore(true);

        cells_[static_cast<std::size_t>(i)] = { panel, label, list };

        auto* events = new CellEvents(i, handlers, panel);
        events->Watch(panel, false);
        events->Watch(label, false);
        events->Watch(list, false);
        events->Watch(list->viewport(), true);
    }
}

void MonthView::createNavigation()
{
    auto arrowButton = [this](const char* name, const char* picture) {
        auto* button = new QPushButton(client_);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon(QLatin1String(picture)));
        button->setIconSize(QSize(40, 16));
        return button;
    };
    MonthPrevBT = arrowButton("MonthPrevBT", ":/pictures/arrow-left.png");
    MonthNextBT = arrowButton("MonthNextBT", ":/pictures/arrow-right.png");
    connect(MonthPrevBT, &QPushButton::clicked, this, &MonthView::MonthPrevBTClick);
    connect(MonthNextBT, &QPushButton::clicked, this, &MonthView::MonthNextBTClick);

    ToDay = new ClickLabel(
        QStringLiteral("Today"), [this] { ToDayClick(); }, client_);
    ToDay->setObjectName(QStringLiteral("ToDay"));
    ToDay->setCursor(Qt::PointingHandCursor);
    ToDay->setAlignment(Qt::AlignCenter);
    ToDay->setWordWrap(true);
    ToDay->setFont(BoldFont(16));
    ToDay->setAutoFillBackground(true);
}

DayCellControls MonthView::Cell(int i) const
{
    return { client_->findChild<QFrame*>(Name("Panel", i + 1)),
        client_->findChild<QLabel*>(Name("Label", i + 1)),
        client_->findChild<CheckListBox*>(Name("CheckListBox", i + 1)) };
}

bool MonthView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        Arrange();
    return QObject::eventFilter(watched, event);
}

void MonthView::SetWeekStart(WeekStart start)
{
    ShownWeekStart = start;
    Arrange();
}

void MonthView::Arrange()
{
    const GridGeometry grid { client_->size() };
    const int width = grid.size.width();
    const QRect background(0, GridTop, width - 2, grid.size.height() - GridTop + 1);
    if (Image1->geometry() != background) {
        Image1->setGeometry(background);
        // Taken at its size on this screen, so that it stays sharp.
        Image1->setPixmap(
            ScreenPicture(QStringLiteral(":/pictures/background.png"), background.size(), client_));
    }
    for (int weekday = 0; weekday < 7; ++weekday)
        weekdayLabels_[static_cast<std::size_t>(weekday)]->setGeometry(
            grid.Column(ColumnOfWeekday(weekday, ShownWeekStart), 24, 20));
    MonthYearLabel->setGeometry(0, 0, width - 2, 25);
    MonthPrevBT->setGeometry(0, 0, 57, 20);
    MonthNextBT->setGeometry(width - 59, 0, 59, 20);
    // In the empty right part of the sixth row.
    ToDay->setGeometry(
        width - TodayWidth - 10, grid.Bottom() - TodayHeight, TodayWidth, TodayHeight);
    PlaceCells();
}

// A shown cell goes to its place in the weeks as they begin; a hidden one stays at its own.
void MonthView::PlaceCells()
{
    const GridGeometry grid { client_->size() };
    const MonthLayout layout = MonthLayout::Of(shownMonth_);
    for (int i = 0; i < CellCount; ++i) {
        const DayCellControls& cell = cells_[static_cast<std::size_t>(i)];
        const int place = layout.DayOfCell(i) != 0 ? layout.PlaceOfCell(i, ShownWeekStart) : i;
        const QRect rect = grid.Cell(place);
        cell.panel->setGeometry(rect);
        cell.list->setGeometry(1, DayLabelHeight, rect.width() - 1, rect.height() - DayLabelHeight);
    }
}

void MonthView::FillDayCellTable()
{
    for (int i = 0; i < CellCount; ++i)
        DayCell[static_cast<std::size_t>(i)] = Cell(i);
}

void MonthView::ApplyColours()
{
    colours_ = GridColours::Of(client_->palette());
    for (const char* name : WeekdayLabelNames)
        SetBackground(client_->findChild<QLabel*>(QLatin1String(name)), colours_.header);
    SetBackground(ToDay, colours_.tint);
    for (int i = 0; i < CellCount; ++i)
        ColourCell(Cell(i), colours_, i == todayCell_, IsWeekendColumn(i % 7));
}

void MonthView::ShowFirst(DateTime value)
{
    FillDayCellTable();
    ShowMonth(value);
    drawn_ = true;
}

void MonthView::ShowMonth(DateTime value)
{
    const MonthLayout layout = MonthLayout::Of(value);
    shownMonth_ = value;
    // The month's name as it stands alone, not the form it takes in a date ("январь", not
    // "января").
    MonthYearLabel->setText(QStringLiteral("%1 - %2")
                                .arg(QLocale().standaloneMonthName(layout.month))
                                .arg(layout.year, 4, 10, QLatin1Char('0')));
    MonthCells cellTasks = EvaluateMonth(TaskList, value);
    const DayNumber today = Today();
    // Nothing is painted before the event loop's next pass, which paints only what changed:
    // the lists, the day numbers, the cells shown, hidden or tinted; the weekday names, the
    // buttons, the background picture and the cells' frames stay as they are on screen.
    todayCell_ = -1;
    for (int i = 0; i < CellCount; ++i) {
        const int day = layout.DayOfCell(i);
        const auto cell = static_cast<std::size_t>(i);
        const bool isToday = day != 0 && layout.firstDay + day - 1 == today;
        if (isToday)
            todayCell_ = i;
        FillCell(DayCell[cell], day, isToday, IsWeekendColumn(i % 7), colours_,
            std::move(cellTasks[cell]));
        if (day != 0) // what a screen reader says of the cell: its date
            DayCell[cell].list->setAccessibleName(
                QLocale().toString(QDate(layout.year, layout.month, day), QLocale::LongFormat));
    }
    PlaceCells();
    // No list shows a task taken out of TaskList any more.
    ReleaseRemovedTasks();
    GridLists lists;
    const std::optional<std::string> unreadable = ticks_.Show(lists, value);
    if (unreadable)
        ReportUnreadableTicks(*unreadable);
}

bool MonthView::CellKey(int cell, const QKeyEvent& key)
{
    SelectedCell = cell;
    const std::optional<DayNumber> day = SelectedDate();
    if (!day)
        return false;
    const CheckListBox* list = DayCell[static_cast<std::size_t>(cell)].list;
    const int row = list->SelectedRow();
    const auto move = [&](DayMove by, bool lastTask) {
        if (const std::optional<DayNumber> target = MoveDay(*day, by))
            SelectDay(*target, lastTask);
        return true;
    };
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        if (key.key() == Qt::Key_T) {
            SelectDay(Today(), false);
            return true;
        }
        if (key.key() == Qt::Key_N) {
            requests_.command(CellCommand::NewTask);
            return true;
        }
        return false;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Left:
        return move(DayMove::PreviousDay, false);
    case Qt::Key_Right:
        return move(DayMove::NextDay, false);
    case Qt::Key_Up:
        if (row > 0)
            return false; // the list's own move to the task above
        if (row < 0 && list->Count() > 0) {
            SelectDay(*day, true);
            return true;
        }
        return move(DayMove::PreviousWeek, true);
    case Qt::Key_Down:
        if (row >= 0 && row + 1 < list->Count())
            return false;
        if (row < 0 && list->Count() > 0) {
            SelectDay(*day, false);
            return true;
        }
        return move(DayMove::NextWeek, false);
    case Qt::Key_PageUp:
        return move(DayMove::PreviousMonth, false);
    case Qt::Key_PageDown:
        return move(DayMove::NextMonth, false);
    case Qt::Key_Home:
        SelectDay(Today(), false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        requests_.openDay();
        return true;
    case Qt::Key_Insert:
        requests_.command(CellCommand::NewTask);
        return true;
    case Qt::Key_Delete:
        requests_.command(CellCommand::DeleteTask);
        return true;
    default:
        return false;
    }
}

void MonthView::SelectDay(DayNumber day, bool lastTask)
{
    const MonthLayout shown = MonthLayout::Of(DisplayedMonth);
    if (day < shown.firstDay || day >= shown.firstDay + shown.daysInMonth)
        GoToMonth(Shifted(MakeDateTime(day), 0));
    const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
    SelectedCell = layout.CellOfDay(day - layout.firstDay + 1);
    CheckListBox* list = DayCell[static_cast<std::size_t>(SelectedCell)].list;
    list->setFocus(Qt::OtherFocusReason);
    if (list->Count() > 0)
        list->SelectRow(lastTask ? list->Count() - 1 : 0);
}

void MonthView::ReportUnreadableTicks(const std::string& reason)
{
    ShowMessageBox(client_->window(),
        QStringLiteral("The ticks of %1 could not be read:\n%2\n\n"
                       "The month shows without ticks. The file is left as it is, and no ticks "
                       "of this month are saved until the program is started again.")
            .arg(MonthYearLabel->text(), QString::fromStdString(reason)),
        QStringLiteral("Tallowin"), MessageIcon::Warning);
}

void MonthView::MonthPrevBTClick()
{
    GoToMonth(Shifted(DisplayedMonth, -1));
}

void MonthView::MonthNextBTClick()
{
    GoToMonth(Shifted(DisplayedMonth, +1));
}

void MonthView::ToDayClick()
{
    GoToMonth(Shifted(MakeDateTime(Today()), 0));
}

void MonthView::GoToMonth(std::optional<DateTime> target)
{
    if (!target)
        return;
    SaveTicks();
    DisplayedMonth = *target;
    ShowMonth(DisplayedMonth);
}

void MonthView::SaveTicks()
{
    tickSaveTimer_->stop();
    if (!drawn_ || closed_)
        return;
    ReportUnsavedTicks(ticks_.Store(GridLists(), DisplayedMonth));
}

bool MonthView::WriteTicks()
{
    tickSaveTimer_->stop();
    if (!drawn_ || closed_)
        return true;
    std::vector<std::string> failures = ticks_.Store(GridLists(), DisplayedMonth);
    const std::optional<std::string> unwritten = ticks_.Unwritten(DisplayedMonth);
    if (unwritten && std::find(failures.begin(), failures.end(), *unwritten) == failures.end())
        failures.insert(failures.begin(), *unwritten);
    ReportUnsavedTicks(failures);
    return !unwritten;
}

void MonthView::ReportUnsavedTicks(const std::vector<std::string>& failures)
{
    if (failures.empty())
        return;
    QStringList reasons;
    for (const std::string& failed : failures)
        reasons << QString::fromStdString(failed);
    ShowMessageBox(client_->window(),
        QStringLiteral("Ticks could not be saved:\n%1\n\n"
                       "They are kept while Tallowin runs and saved at the next chance: when "
                       "ticks change, when the month changes and when Tallowin closes.")
            .arg(reasons.join(QLatin1Char('\n'))),
        QStringLiteral("Tallowin"), MessageIcon::Stop);
}

std::vector<std::string> MonthView::SaveTicksForClosing()
{
    tickSaveTimer_->stop();
    if (drawn_)
        ticks_.Store(GridLists(), DisplayedMonth);
    return ticks_.Flush();
}

void MonthView::CancelPendingSave()
{
    tickSaveTimer_->stop();
}

PrintJob MonthView::PrintJobOfShownMonth(const QString& title)
{
    // The ticks as the screen shows them: those made in this pass of the event loop too.
    SaveTicks();
    return MonthPrintJob(MonthToPrint(TaskList, DisplayedMonth, FirstWeekday(),
                             [this](CellListsView& lists) { ticks_.Show(lists, DisplayedMonth); }),
        title);
}

void MonthView::Print1Click(const QString& title)
{
    PrintPagesOnDefaultPrinter(client_->window(), PrintJobOfShownMonth(title));
}

void MonthView::PrintPreview1Click(const QString& title)
{
    PreviewPages(client_->window(), PrintJobOfShownMonth(title));
}

} // namespace tallowin
