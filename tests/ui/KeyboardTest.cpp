// The month driven from the keyboard: arrows, Page Up and Down, Home and Ctrl+T move through the
// days (into the next or previous month at its edge), Enter opens the day, Space ticks, Delete,
// Insert and Ctrl+N run the cell menu's commands; cells and items tell a screen reader what
// they are.
#include "core/month/MonthLayout.h"
#include "ui/day/DayUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/tasks/NewTaskUnit.h"

#include <QApplication>
#include <QDateEdit>
#include <QLocale>
#include <QTest>

namespace tallowin::testing {
namespace {

    // Two tasks on every day; August 2007 starts on a Wednesday (cell 3).
    class KeyboardTest : public MainFormTest {
    protected:
        void SetUp() override
        {
            MainFormTest::SetUp();
            WriteTaskFile({ EveryDayTask("Walk the dog", 11), EveryDayTask("Read", 12) });
            OpenForm();
            ShowMonthOf(2007, 8);
        }

        // Gives the focus to the list of the day, as a click on its panel would.
        void FocusDay(int day)
        {
            form->activateWindow(); // back from a dialog
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            const int cell = MonthLayout::Of(DisplayedMonth).CellOfDay(day);
            Click(Panel(cell), Qt::LeftButton, { 60, 8 });
            List(cell)->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        }

        static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        }

        // The day whose list has the focus, its month and the selected row there.
        struct Where {
            int year, month, day, row;
            bool operator==(const Where&) const = default;
        };
        static Where Focused()
        {
            const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
            for (int cell = 0; cell < CellCount; ++cell)
                if (DayCell[static_cast<std::size_t>(cell)].list == QApplication::focusWidget()) {
                    EXPECT_EQ(SelectedCell, cell) << "the focused cell is the selected one";
                    return { layout.year, layout.month, layout.DayOfCell(cell),
                        SelectedItemIndex(cell) };
                }
            ADD_FAILURE() << "no day cell has the focus";
            return {};
        }
    };

    TEST_F(KeyboardTest, ShouldMoveThroughDaysAndTasksAndIntoTheNeighbouringMonths)
    {
        struct Step {
            Qt::Key key;
            Where then;
        };
        FocusDay(30);
        for (const Step step : {
                 Step { Qt::Key_Right, { 2007, 8, 31, 0 } },
                 Step { Qt::Key_Right, { 2007, 9, 1, 0 } }, // over the month's end
                 Step { Qt::Key_Left, { 2007, 8, 31, 0 } },
                 Step { Qt::Key_Down, { 2007, 8, 31, 1 } }, // the list's next task
                 Step { Qt::Key_Down, { 2007, 9, 7, 0 } }, // past the last: a week on
                 Step { Qt::Key_Up, { 2007, 8, 31, 1 } }, // past the first: back, last task
                 Step { Qt::Key_Up, { 2007, 8, 31, 0 } },
                 Step { Qt::Key_Up, { 2007, 8, 24, 1 } },
                 Step { Qt::Key_PageDown, { 2007, 9, 24, 0 } },
                 Step { Qt::Key_PageUp, { 2007, 8, 24, 0 } },
             }) {
            Press(step.key);
            EXPECT_EQ(Focused(), step.then) << "after key " << std::hex << step.key;
        }
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), "August - 2007");

        // The 31st has no day in the next month: its last day instead.
        FocusDay(31);
        Press(Qt::Key_PageDown);
        Press(Qt::Key_PageDown);
        EXPECT_EQ(Focused(), (Where { 2007, 10, 30, 0 }));
    }

    TEST_F(KeyboardTest, ShouldGoToTodayWithHomeOrCtrlT)
    {
        const CivilDate today = DecodeDate(Today());
        for (const auto modifiers : { Qt::NoModifier, Qt::ControlModifier }) {
            ShowMonthOf(2007, 8);
            FocusDay(15);
            Press(modifiers == Qt::NoModifier ? Qt::Key_Home : Qt::Key_T, modifiers);
            EXPECT_EQ(Focused(), (Where { today.year, today.month, today.day, 0 }));
        }
    }

    TEST_F(KeyboardTest, ShouldTickWithSpaceOpenTheDayWithEnterAndSayWhatACellHolds)
    {
        FocusDay(9);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        const int cell = MonthLayout::Of(DisplayedMonth).CellOfDay(9);
        ASSERT_EQ(SelectedItemIndex(cell), 1);
        const QModelIndex read = List(cell)->model()->index(1, 0);
        EXPECT_EQ(read.data(Qt::AccessibleTextRole).toString(), "Read, not ticked");
        Press(Qt::Key_Space);
        EXPECT_TRUE(List(cell)->IsChecked(1));
        EXPECT_EQ(read.data(Qt::AccessibleTextRole).toString(), "Read, ticked");
        EXPECT_EQ(List(cell)->accessibleName(),
            QLocale().toString(QDate(2007, 8, 9), QLocale::LongFormat));

        bool opened = false;
        {
            const BoxRecorder boxes; // the fixture's tasks have no memo file
            const ModalDriver<TDayForm> driver([&](TDayForm&) { opened = true; });
            Press(Qt::Key_Return);
        }
        EXPECT_TRUE(opened);
    }

    TEST_F(KeyboardTest, ShouldStartANewTaskOnTheDayWithInsertOrCtrlN)
    {
        // The menu last shown for a cell without a day left New Task disabled: the key asks
        // afresh for the focused day.
        SelectedCell = 0;
        form->PopupMenu1Popup();
        ASSERT_FALSE(Find<QAction>("NewTask1")->isEnabled());
        for (const auto modifiers : { Qt::NoModifier, Qt::ControlModifier }) {
            FocusDay(21);
            QDate start;
            {
                const ModalDriver<TNewTaskForm> driver([&](TNewTaskForm& dialog) {
                    start = FindControl<QDateEdit>(&dialog, "DateTimePicker1")->date();
                });
                Press(modifiers == Qt::NoModifier ? Qt::Key_Insert : Qt::Key_N, modifiers);
            }
            EXPECT_EQ(start, QDate(2007, 8, 21));
        }
    }

    TEST_F(KeyboardTest, ShouldDeleteTheSelectedTaskWithDeleteAfterTheQuestion)
    {
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes });
        FocusDay(14);
        Press(Qt::Key_Delete);
        EXPECT_TRUE(boxes.boxes.empty()) << "no task selected: nothing is asked or deleted";
        Press(Qt::Key_Down);
        Press(Qt::Key_Delete);
        ASSERT_FALSE(boxes.boxes.empty());
        const int cell = MonthLayout::Of(DisplayedMonth).CellOfDay(14);
        ASSERT_EQ(List(cell)->Count(), 1);
        EXPECT_EQ(List(cell)->TaskId(0), 12) << "Walk the dog, the selected task, is gone";
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 1U);
    }

} // namespace
} // namespace tallowin::testing
