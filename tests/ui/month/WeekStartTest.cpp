// Weeks from Monday: View > "Week Starts on Monday" shows the days in Monday-first columns under
// a header that follows, and the date pickers' weeks from Monday; the check-mark files keep the
// cells they have always had, so ticks made in either view show in the other; the keyboard
// moves by days and weeks as before, into the next or previous month.
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/tasks/NewTaskUnit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <map>

namespace tallowin::testing {
namespace {

    constexpr std::int32_t WalkId = 11;
    constexpr std::int32_t ReadId = 12;

    // Two tasks on every day; August 2007 starts on a Wednesday.
    class WeekStartTest : public MainFormTest {
    protected:
        void SetUp() override
        {
            MainFormTest::SetUp();
            WriteTaskFile({ EveryDayTask("Walk the dog", WalkId), EveryDayTask("Read", ReadId) });
            OpenForm();
            ShowMonthOf(2007, 8);
        }

        void SetMonday(bool monday)
        {
            auto* item = Find<QAction>("WeekStartsOnMonday1");
            if (item->isChecked() != monday)
                item->trigger();
            ASSERT_EQ(item->isChecked(), monday);
        }

        static int CellOf(int day) { return MonthLayout::Of(DisplayedMonth).CellOfDay(day); }

        // Where the day shows on the screen: the column and the row of its panel.
        struct Place {
            int column, row;
            bool operator==(const Place&) const = default;
        };
        static Place PlaceOfPanel(const QWidget* panel)
        {
            return { panel->x() / 104, (panel->y() - 48) / 96 };
        }
        Place PlaceOf(int day) const { return PlaceOfPanel(Panel(CellOf(day))); }

        // The ticks as the grid shows them: by the day number on each shown panel, the ids of
        // its ticked tasks.
        std::map<int, std::vector<std::int32_t>> ShownTicks() const
        {
            std::map<int, std::vector<std::int32_t>> ticks;
            for (const int cell : ShownCells())
                for (int row = 0; row < List(cell)->Count(); ++row)
                    if (List(cell)->IsChecked(row))
                        ticks[DayLabel(cell)->text().toInt()].push_back(List(cell)->TaskId(row));
            return ticks;
        }

        std::vector<unsigned char> AugustFile() const
        {
            QApplication::processEvents(); // the tick's write
            return ReadBytes(DataFile("Default-CK08012007.cks"));
        }

        void NextAndBack()
        {
            Click(Find<QPushButton>("MonthNextBT"));
            Click(Find<QPushButton>("MonthPrevBT"));
        }
    };

    TEST_F(WeekStartTest, ShouldShowTheDaysUnderTheirWeekdaysFromMondayAndThePickersWeeksToo)
    {
        EXPECT_EQ(Find<QLabel>("SundayLabel")->x(), 0);
        EXPECT_EQ(PlaceOf(1), (Place { 3, 0 }));
        SetMonday(true);
        EXPECT_EQ(Find<QLabel>("MondayLabel")->x(), 0);
        EXPECT_EQ(Find<QLabel>("SundayLabel")->geometry(), QRect(624, 24, 105, 20));

        struct Case {
            int year, month, day;
            Place place;
        };
        for (const Case c : {
                 Case { 2007, 8, 1, { 2, 0 } }, // a Wednesday
                 Case { 2007, 8, 5, { 6, 0 } }, // the first Sunday ends the first week
                 Case { 2007, 8, 6, { 0, 1 } }, Case { 2007, 8, 31, { 4, 4 } },
                 Case { 2009, 2, 1, { 6, 0 } }, // a Sunday
                 Case { 2009, 2, 28, { 5, 4 } },
                 Case { 2011, 5, 31, { 1, 5 } }, // the sixth row, as far as it goes
             }) {
            SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
            ShowMonthOf(c.year, c.month);
            EXPECT_EQ(PlaceOf(c.day), c.place);
            // Every day shown sits under its weekday's name, clear of Today; the weekend's
            // numbers are coloured apart from those of a working day.
            int wednesday = 1;
            while (QDate(c.year, c.month, wednesday).dayOfWeek() != Qt::Wednesday)
                ++wednesday;
            const QColor workingDay
                = DayLabel(CellOf(wednesday))->palette().color(QPalette::WindowText);
            for (const int cell : ShownCells()) {
                const QDate date(c.year, c.month, DayLabel(cell)->text().toInt());
                const QString weekday = QLocale().dayName(date.dayOfWeek());
                EXPECT_EQ(Find<QLabel>(weekday + "Label")->x(), Panel(cell)->x()) << cell;
                EXPECT_FALSE(Panel(cell)->geometry().intersects(Find<QLabel>("ToDay")->geometry()));
                const bool weekend = date.dayOfWeek() >= 6;
                EXPECT_EQ(
                    DayLabel(cell)->palette().color(QPalette::WindowText) != workingDay, weekend)
                    << cell;
            }
        }

        const auto pickersFirstDay = [this] {
            std::vector<Qt::DayOfWeek> first;
            const ModalDriver<TNewTaskForm> driver([&](TNewTaskForm& dialog) {
                for (const char* name : { "DateTimePicker1", "DateTimePicker2" })
                    first.push_back(
                        FindControl<QDateEdit>(&dialog, name)->calendarWidget()->firstDayOfWeek());
            });
            SelectedCell = CellOf(9);
            Find<QAction>("NewTask1")->trigger();
            return first;
        };
        ShowMonthOf(2007, 8);
        EXPECT_EQ(pickersFirstDay(), (std::vector { Qt::Monday, Qt::Monday }));
        SetMonday(false);
        EXPECT_EQ(pickersFirstDay(), (std::vector { Qt::Sunday, Qt::Sunday }));
        EXPECT_EQ(Find<QLabel>("SundayLabel")->x(), 0);
        EXPECT_EQ(PlaceOf(5), (Place { 0, 1 }));
    }

    TEST_F(WeekStartTest, ShouldReadTheTicksMadeInEitherViewBackInTheOther)
    {
        // Made from Monday: the 1st, the 5th (a Sunday, last in its row) and the 31st.
        SetMonday(true);
        ClickTickBox(CellOf(1), 0);
        ClickTickBox(CellOf(5), 1);
        ClickTickBox(CellOf(31), 0);
        const std::map<int, std::vector<std::int32_t>> made { { 1, { WalkId } }, { 5, { ReadId } },
            { 31, { WalkId } } };
        ASSERT_EQ(ShownTicks(), made);
        // The design's cells: day d of a month beginning on a Wednesday (3) is cell d + 2.
        const std::vector<unsigned char> file
            = EncodeCheckMarks({ { { 3, WalkId }, { 7, ReadId }, { 33, WalkId } } });
        EXPECT_EQ(AugustFile(), file);

        SetMonday(false);
        EXPECT_EQ(ShownTicks(), made);
        EXPECT_EQ(PlaceOf(5), (Place { 0, 1 }));
        NextAndBack();
        EXPECT_EQ(ShownTicks(), made);
        EXPECT_EQ(AugustFile(), file);

        // Changed from Sunday, read from Monday, also after a restart that keeps the choice.
        ClickTickBox(CellOf(2), 0);
        ClickTickBox(CellOf(5), 1);
        SetMonday(true);
        NextAndBack();
        const std::map<int, std::vector<std::int32_t>> changed { { 1, { WalkId } },
            { 2, { WalkId } }, { 31, { WalkId } } };
        EXPECT_EQ(ShownTicks(), changed);
        EXPECT_EQ(
            AugustFile(), EncodeCheckMarks({ { { 3, WalkId }, { 4, WalkId }, { 33, WalkId } } }));

        ASSERT_TRUE(CloseForm());
        form.reset();
        OpenForm();
        EXPECT_TRUE(Find<QAction>("WeekStartsOnMonday1")->isChecked());
        ShowMonthOf(2007, 8);
        EXPECT_EQ(Find<QLabel>("SundayLabel")->x(), 624);
        EXPECT_EQ(PlaceOf(5), (Place { 6, 0 }));
        EXPECT_EQ(ShownTicks(), changed);
    }

    TEST_F(WeekStartTest, ShouldMoveByDaysAndWeeksFromTheKeyboardWithWeeksFromMonday)
    {
        SetMonday(true);
        struct Where {
            int month, day, row;
            Place place;
            bool operator==(const Where&) const = default;
        };
        const auto focused = [this]() -> Where {
            const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
            for (const int cell : ShownCells())
                if (List(cell) == QApplication::focusWidget())
                    return { layout.month, layout.DayOfCell(cell), SelectedItemIndex(cell),
                        PlaceOfPanel(Panel(cell)) };
            ADD_FAILURE() << "no day cell has the focus";
            return {};
        };
        const int monday = CellOf(6);
        Click(Panel(monday), Qt::LeftButton, { 60, 8 });
        List(monday)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(List(monday), Qt::Key_Down);
        ASSERT_EQ(focused(), (Where { 8, 6, 0, { 0, 1 } }));
        struct Step {
            Qt::Key key;
            Where then;
        };
        for (const Step step :
            {
                Step { Qt::Key_Left, { 8, 5, 0, { 6, 0 } } }, // Sunday, at the end of the row above
                Step { Qt::Key_Right, { 8, 6, 0, { 0, 1 } } },
                Step { Qt::Key_Up, { 7, 30, 1, { 0, 5 } } }, // a week back, into July
                Step { Qt::Key_Down, { 8, 6, 0, { 0, 1 } } },
                Step { Qt::Key_Down, { 8, 6, 1, { 0, 1 } } },
                Step { Qt::Key_Down, { 8, 13, 0, { 0, 2 } } },
                Step { Qt::Key_PageDown, { 9, 13, 0, { 3, 2 } } },
                Step { Qt::Key_Left, { 9, 12, 0, { 2, 2 } } },
                Step { Qt::Key_PageUp, { 8, 12, 0, { 6, 1 } } },
                Step { Qt::Key_Right, { 8, 13, 0, { 0, 2 } } }, // Sunday to Monday: a row down
            }) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(focused(), step.then) << "after key " << std::hex << step.key;
        }
        // Over the month's end and back, from a Friday.
        ShowMonthOf(2007, 8);
        Click(Panel(CellOf(31)), Qt::LeftButton, { 60, 8 });
        List(CellOf(31))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (const Step step : {
                 Step { Qt::Key_Right, { 9, 1, 0, { 5, 0 } } },
                 Step { Qt::Key_Right, { 9, 2, 0, { 6, 0 } } },
                 Step { Qt::Key_Right, { 9, 3, 0, { 0, 1 } } },
                 Step { Qt::Key_Left, { 9, 2, 0, { 6, 0 } } },
                 Step { Qt::Key_Left, { 9, 1, 0, { 5, 0 } } },
                 Step { Qt::Key_Left, { 8, 31, 0, { 4, 4 } } },
             }) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(focused(), step.then) << "after key " << std::hex << step.key;
        }
    }

} // namespace
} // namespace tallowin::testing
