// Drawing a month: which cells show which days, today's tint, the tasks of each day in list
// order, and the first and last months that can be reached.
#include "ui/month/MonthGrid.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Dates.h"
#include "core/store/Occurrence.h"
#include "ui/support/MainFormFixture.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <numeric>

namespace tallowin::testing {
namespace {

    using MonthGridTest = MainFormTest;

    // Cells count from 0 at the top left and lastCell is included: August 2007 uses 3 to 33, which
    // is 31 days.
    struct MonthCase {
        int year;
        int month;
        int firstCell;
        int lastCell;
        const char* title;
    };

    // GoogleTest finds this by the argument's type and prints the title for a failing case,
    // instead of the bytes of the struct.
    void PrintTo(const MonthCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class MonthLayoutTest : public MainFormTest,
                            public ::testing::WithParamInterface<MonthCase> { };

    TEST_P(MonthLayoutTest, ShouldShowTheMonthsDaysInOrderAndHideTheOtherCells)
    {
        const MonthCase c = GetParam();
        OpenForm();
        ShowMonthOf(c.year, c.month);
        // One entry for each day of the month, filled with consecutive cells: 0 to 27 for February
        // 2009.
        std::vector<int> expected(static_cast<std::size_t>(c.lastCell - c.firstCell + 1));
        std::iota(expected.begin(), expected.end(), c.firstCell);
        // Compares the whole list, so a cell shown outside the month fails as well as one missing
        // inside it.
        EXPECT_EQ(ShownCells(), expected);
        for (int cell = c.firstCell; cell <= c.lastCell; ++cell)
            EXPECT_EQ(DayLabel(cell)->text(), QString::number(cell - c.firstCell + 1));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QLatin1String(c.title));
    }

    // December 2007 reaches cell 36, the last there is, and February 2009 fills exactly four rows
    // from cell 0.
    INSTANTIATE_TEST_SUITE_P(Months, MonthLayoutTest,
        ::testing::Values(MonthCase { 2007, 8, 3, 33, "August - 2007" }, // starts on a Wednesday
            MonthCase { 2007, 12, 6, 36, "December - 2007" }, // Saturday, 31 days
            MonthCase { 2009, 2, 0, 27, "February - 2009" }), // Sunday, 28 days
        [](const ::testing::TestParamInfo<MonthCase>& info) {
            // Test names may hold only letters, digits and underscores, which rules out the
            // titles. Year and month also keep the names distinct, as in 2007_8.
            return std::to_string(info.param.year) + "_" + std::to_string(info.param.month);
        });

    // Goes by the panels' palette colour and keeps the order of the cells passed in.
    std::vector<int> TintedCells(const std::vector<int>& shown)
    {
        std::vector<int> tinted;
        for (const int cell : shown)
            if (DayCell[static_cast<std::size_t>(cell)].panel->palette().color(QPalette::Window)
                == TodayColour)
                tinted.push_back(cell);
        return tinted;
    }

    TEST_F(MonthGridTest, ShouldTintOnlyTodaysCellAndOnlyInTodaysMonth)
    {
        OpenForm(); // opens on the current month
        const MonthLayout layout = MonthLayout::Of(Now());
        const int todayCell = layout.CellOfDay(DecodeDate(Today()).day);
        // Comparing with a list of one cell checks both that today is tinted and that no other
        // shown cell is.
        EXPECT_EQ(TintedCells(ShownCells()), std::vector<int> { todayCell });
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_TRUE(TintedCells(ShownCells()).empty());
        Click(Find<QPushButton>("MonthPrevBT"));
        EXPECT_EQ(TintedCells(ShownCells()), std::vector<int> { todayCell });
    }

    TEST_F(MonthGridTest, ShouldListTheTasksOfADayInTaskListOrder)
    {
        const TaskRecord dentist
            = MakeTask(42, "Dentist", EncodeDate(2007, 8, 21), 0, OccurrenceKind::Once);
        // The larger id comes first in the file, so a cell sorted by id would not pass for one in
        // list order.
        WriteTaskFile({ EveryDayTask("Walk the dog", 1187000000), dentist });
        OpenForm();
        ShowMonthOf(2007, 8);
        // The 1st is in cell 3, so the 21st is 20 further on, in cell 23.
        const int cell21 = 3 + 20;
        EXPECT_EQ(Items(cell21),
            (QStringList { QStringLiteral("Walk the dog            id1187000000"),
                QStringLiteral("Dentist            id42") }));
        // The day after has the daily task alone, as the Dentist occurs once.
        EXPECT_EQ(Items(cell21 + 1),
            QStringList { QStringLiteral("Walk the dog            id1187000000") });

        // Moving the Dentist to the front of the list changes the cell's order at the next drawing.
        cTask* first = FirstTask(TaskList);
        // Swaps the two nodes by hand. This works only for a list of exactly two: the old head
        // becomes the tail, so its next is cleared, and TaskList must then point to the new head.
        cTask* second = first->next;
        second->prev = nullptr;
        first->next = nullptr;
        second->next = first;
        first->prev = second;
        TaskList = second;
        ShowMonthOf(2007, 8);
        EXPECT_EQ(Items(cell21).front(), QStringLiteral("Dentist            id42"));
    }

    TEST_F(MonthGridTest, ShouldShowATasksNewNameAndIdAtTheNextDrawing)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", 1) });
        OpenForm();
        ShowMonthOf(2007, 8);
        // Changes the record in memory only; the month is then drawn again without reading the
        // file. An item text kept from the first drawing would show the old name.
        TaskList->record.SetName("Walk the cat");
        ShowMonthOf(2007, 8);
        // Cell 5 is 3 August 2007, as the month starts in cell 3.
        EXPECT_EQ(Items(5), QStringList { QStringLiteral("Walk the cat            id1") });
        TaskList->record.id = 2;
        ShowMonthOf(2007, 8);
        EXPECT_EQ(Items(5), QStringList { QStringLiteral("Walk the cat            id2") });
    }

    TEST_F(MonthGridTest, ShouldListEachTaskOnTheDaysItOccursOn)
    {
        const DayNumber from = EncodeDate(2007, 6, 1);
        const DayNumber to = EncodeDate(2009, 6, 1);
        // Chosen to differ within the two months drawn: the 31st is missing in February, the leap
        // day exists in 2008, and the last task stops on 10 February, so the cells change in
        // mid-month.
        const std::vector<TaskRecord> tasks {
            MakeTask(1, "Weekdays", from, to, OccurrenceKind::Daily, 0b0111110),
            MakeTask(2, "Weekly", EncodeDate(2007, 6, 7), to, OccurrenceKind::Weekly),
            MakeTask(3, "Monthly 31st", EncodeDate(2007, 1, 31), to, OccurrenceKind::Monthly),
            MakeTask(4, "Second Tuesday", from, to, OccurrenceKind::OnThe, 0, 2, 3),
            MakeTask(5, "Leap day", EncodeDate(2004, 2, 29), to, OccurrenceKind::Yearly),
            MakeTask(
                6, "Ends mid-month", from, EncodeDate(2008, 2, 10), OccurrenceKind::Daily, 0x7f),
        };
        WriteTaskFile(tasks);
        OpenForm();
        for (const auto& [year, month] : { std::pair { 2008, 2 }, std::pair { 2008, 3 } }) {
            ShowMonthOf(year, month);
            // Taken after ShowMonthOf, which sets DisplayedMonth.
            const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
            for (int day = 1; day <= layout.daysInMonth; ++day) {
                // The expected items come from OccursOn and ItemText in the order of the file, so
                // this checks that the grid agrees with them on each day, not the recurrence rules
                // themselves. A day without tasks expects an empty list.
                QStringList expected;
                for (const TaskRecord& t : tasks)
                    if (OccursOn(t, MakeDateTime(EncodeDate(year, month, day), 1.0)))
                        expected << QString::fromStdString(ItemText(t));
                EXPECT_EQ(Items(layout.CellOfDay(day)), expected)
                    << year << "-" << month << "-" << day;
            }
        }
    }

    TEST_F(MonthGridTest, ShouldStayOnTheFirstAndLastMonthsThatCanBeShown)
    {
        OpenForm();
        ShowMonthOf(1, 1);
        const DateTime first = DisplayedMonth;
        Click(Find<QPushButton>("MonthPrevBT"));
        // The click changes nothing at the edge, while the next one, forward, still works.
        EXPECT_EQ(DisplayedMonth, first);
        // The year is padded to four digits.
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("January - 0001"));
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("February - 0001"));

        ShowMonthOf(9999, 12);
        const DateTime last = DisplayedMonth;
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_EQ(DisplayedMonth, last);
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("December - 9999"));
        // The last month is drawn to its end: its last visible cell is the 31st.
        EXPECT_EQ(DayLabel(ShownCells().back())->text(), QStringLiteral("31"));
    }

    TEST_F(MonthGridTest, ShouldGoFromJanuaryToThePreviousDecemberAndBack)
    {
        OpenForm();
        ShowMonthOf(2008, 1);
        Click(Find<QPushButton>("MonthPrevBT"));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("December - 2007"));
        // A move lands on the first day of the month; DayOf drops the time before the date is
        // compared.
        EXPECT_EQ(DecodeDate(DayOf(DisplayedMonth)), (CivilDate { 2007, 12, 1 }));
        Click(Find<QPushButton>("MonthNextBT"));
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("February - 2008"));
    }

    TEST_F(MonthGridTest, ShouldNameTheMonthAsItStandsAloneInLanguagesThatInflectIt)
    {
        OpenForm();
        // A QLocale made without arguments takes the current default, which is put back at the
        // end.
        const QLocale before;
        // Polish and Russian use another form of the month within a date, such as "stycznia" for
        // "styczeń"; a title without a day needs the standalone form.
        const std::pair<QLocale::Language, QString> cases[] = {
            { QLocale::Russian, QStringLiteral("\u044f\u043d\u0432\u0430\u0440\u044c - 2008") },
            { QLocale::Polish, QStringLiteral("stycze\u0144 - 2008") },
            { QLocale::English, QStringLiteral("January - 2008") },
        };
        for (const auto& [language, title] : cases) {
            // Must come before ShowMonthOf, since the title is made when the month is drawn.
            QLocale::setDefault(QLocale(language));
            ShowMonthOf(2008, 1);
            EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), title);
        }
        // The default locale belongs to the whole process, so later tests would otherwise run in
        // the last language set here.
        QLocale::setDefault(before);
    }

    TEST_F(MonthGridTest, ShouldPaintOnlyTheNameOfATaskAndShowItWholeWithKindAndDatesOnHover)
    {
        WriteTaskFile({ EveryDayTask("Piano", 1187654321) });
        OpenForm();
        ShowMonthOf(2008, 3);
        CheckListBox* list
            = List(MonthLayout::Of(MakeDateTime(EncodeDate(2008, 3, 1))).CellOfDay(4));
        ASSERT_EQ(list->Count(), 1);
        ASSERT_EQ(list->Item(0).Text(), QStringLiteral("Piano            id1187654321"));
        const QImage painted = list->grab().toImage();
        const std::vector<CheckListItem> shown = list->Items();
        // Has the same name but another id, so an id painted in the row would make the two
        // pictures differ.
        cTask* other = AppendTask(EveryDayTask("Piano", 7));
        other->record.id = 7;
        list->Assign(std::vector<const cTask*> { other });
        EXPECT_EQ(list->grab().toImage(), painted) << "nothing but the name is painted";
        // Puts the first task's row back before the hover.
        list->Assign(shown);

        QHelpEvent hover(QEvent::ToolTip, list->ItemRect(0).center(),
            list->viewport()->mapToGlobal(list->ItemRect(0).center()));
        // Delivered at once, so the tip's text can be read right after. It goes to the viewport,
        // in whose coordinates the row's centre is given.
        QApplication::sendEvent(list->viewport(), &hover);
        const auto date = [](int year, int month, int day) {
            return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
        };
        // The tip leaves out the id. Its dates are formatted by the same locale call as above, so
        // the test does not depend on the machine's date format.
        EXPECT_EQ(QToolTip::text(),
            QStringLiteral("Piano\nDaily: Sun, Mon, Tue, Wed, Thu, Fri, Sat\n%1 to %2")
                .arg(date(2000, 1, 1), date(2030, 12, 31)));
        QToolTip::hideText();
    }

    // What the window has on screen: on the offscreen platform, its backing store.
    QImage OnScreen(QWidget& window)
    {
        // Lets pending repaints finish first. grabWindow then takes what is already there, whereas
        // grab() would draw the widgets anew and hide a missed repaint.
        QApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    }

    // A month move repaints only what it changed; the screen must still show what a repaint
    // of the whole window shows: the new days, names, ticks, scroll bars, today's tint and
    // the cells shown or hidden.
    TEST_F(MonthGridTest, ShouldShowOnScreenAfterEachMoveWhatAWholeRepaintShows)
    {
        std::vector<TaskRecord> tasks;
        for (int i = 0; i < 9; ++i) // seven on Mondays, with a scroll bar, two on Tuesdays
            tasks.push_back(
                MakeTask(i + 1, "Weekly " + std::to_string(i), EncodeDate(2008, 12, i < 7 ? 1 : 2),
                    EncodeDate(2009, 2, 28), OccurrenceKind::Weekly));
        // A Thursday, free of weekly tasks: this name has to appear in January's cell and be gone
        // from it in February.
        tasks.push_back(MakeTask(20, "Once", EncodeDate(2009, 1, 15), 0, OccurrenceKind::Once));
        WriteTaskFile(tasks);
        OpenForm();
        ShowMonthOf(2008, 12);
        List(MonthLayout::Of(DisplayedMonth).CellOfDay(1))->SetChecked(0, true);
        // Repaints everything at once and takes the result. A picture of the screen after a move
        // has to be taken before this runs, or the repaint would cover up stale pixels.
        const auto repaintedWhole = [this] {
            form->repaint();
            return OnScreen(*form);
        };
        const QImage drawn = OnScreen(*form);
        // Makes sure the two ways of looking agree before any move, so that a later difference is
        // due to the move.
        ASSERT_EQ(drawn, repaintedWhole());
        ASSERT_TRUE(
            List(MonthLayout::Of(DisplayedMonth).CellOfDay(1))->verticalScrollBar()->isVisible());
        // Feb 2009 hides the last nine cells, Jan 2009 starts on a Thursday, Today tints a cell.
        const char* moves[] = { "MonthNextBT", "MonthNextBT", "MonthPrevBT", "MonthPrevBT", "ToDay",
            "MonthNextBT" };
        for (const char* move : moves) {
            // Looked up as plain widgets because ToDay is a label and the arrows are buttons.
            Click(Find<QWidget>(QLatin1String(move)));
            const QImage moved = OnScreen(*form);
            EXPECT_EQ(moved, repaintedWhole())
                << move << " to " << Find<QLabel>("MonthYearLabel")->text().toStdString();
        }
    }

    TEST(ShownItemName, ShouldShowTheNameAloneAndEndALongOneInAnEllipsis)
    {
        const QFontMetrics metrics(QFont(QStringLiteral("MS Sans Serif"), 8));
        const QString name = QStringLiteral("Rehearsal with the whole orchestra");
        // Just wide enough for the bare name, with a pixel to spare.
        const int wide = metrics.horizontalAdvance(name) + 1;
        EXPECT_EQ(ShownItemName(QStringLiteral("Piano            id42"), metrics, wide),
            QStringLiteral("Piano"));
        // The width would not hold the name with its suffix, so getting it back whole shows that
        // the suffix goes before anything is measured. A negative id is cut off too.
        EXPECT_EQ(ShownItemName(name + QStringLiteral("            id-7"), metrics, wide), name);
        EXPECT_EQ(
            ShownItemName(QStringLiteral("No suffix"), metrics, wide), QStringLiteral("No suffix"));
        const QString cut = ShownItemName(name + QStringLiteral("            id42"), metrics, 60);
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
        // The ellipsis is a single character; what is left without it must be the beginning of the
        // name.
        EXPECT_TRUE(name.startsWith(cut.chopped(1))) << cut.toStdString();
        // The limit holds for the shortened text with its ellipsis included.
        EXPECT_LE(metrics.horizontalAdvance(cut), 60);
    }

} // namespace
} // namespace tallowin::testing
