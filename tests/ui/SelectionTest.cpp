// Selecting cells and tasks in the grid, the cells' pop-up menu and its enabled commands,
// double-clicks, and Today clearing every selection.
#include "ui/day/DayUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace tallowin::testing {
namespace {

    // August 2007 with two every-day tasks; cells A and B are the 1st and the 9th.
    class SelectionTest : public MainFormTest {
    protected:
        // Cells count from Sunday and the month begins on a Wednesday: the 1st is cell 3, and the
        // 9th is 3 + 8 = 11.
        static constexpr int A = 3;
        static constexpr int B = 11;
        // A point of a panel outside its label and list.
        static constexpr QPoint PanelOnly { 60, 8 };

        void SetUp() override
        {
            MainFormTest::SetUp();
            // Two every-day tasks give both cells an item 0 and an item 1, so a test can select
            // one and click the other.
            WriteTaskFile({ EveryDayTask("Walk the dog", 11), EveryDayTask("Read", 12) });
            OpenForm();
            ShowMonthOf(2007, 8);
        }

        QMenu* Menu() const { return Find<QMenu>("PopupMenu1"); }

        // Right-clicks a control and reports which task commands the opened menu enables.
        std::vector<bool> TaskCommandsAfterRightClick(QWidget* control, QPoint at = {})
        {
            PressRight(control, at);
            EXPECT_TRUE(Menu()->isVisible());
            EXPECT_TRUE(Find<QAction>("NewTask1")->isEnabled());
            EXPECT_TRUE(Find<QAction>("ShowDay1")->isEnabled());
            std::vector<bool> enabled;
            for (const char* command :
                { "ViewselectedTask1", "ModifySelected1", "DeleteSelected1", "SkipThisDay1" })
                enabled.push_back(Find<QAction>(command)->isEnabled());
            // Closed again so that the next right-click starts without an open menu and its
            // visibility check means something.
            Menu()->hide();
            return enabled;
        }

        // One entry for each command listed in TaskCommandsAfterRightClick, in that order; a
        // command added there needs an entry in both vectors.
        const std::vector<bool> enabled { true, true, true, true };
        const std::vector<bool> disabled { false, false, false, false };
    };

    TEST_F(SelectionTest, ShouldDisableTheTaskCommandsWhenNoTaskOfTheCellIsSelected)
    {
        EXPECT_EQ(TaskCommandsAfterRightClick(Panel(A)), disabled);
        // The right-click selects the cell even though it finds no task to act on.
        EXPECT_EQ(SelectedCell, A);
        EXPECT_EQ(TaskCommandsAfterRightClick(List(B)->viewport()), disabled);
        EXPECT_EQ(SelectedCell, B);
    }

    TEST_F(SelectionTest, ShouldKeepTheSelectionWhenAPanelElsewhereIsClicked)
    {
        ClickItem(A, 1);
        ASSERT_EQ(SelectedItemIndex(A), 1);
        // The selected cell and the selected item are separate: the cell moves to B while the item
        // and the keyboard focus stay in A.
        Click(Panel(B), Qt::LeftButton, PanelOnly);
        EXPECT_EQ(SelectedCell, B);
        EXPECT_EQ(QApplication::focusWidget(), List(A));

        // The commands follow the cell under the pointer: enabled over A, which holds the selected
        // task, and disabled over B, though A's task is still selected.
        EXPECT_EQ(TaskCommandsAfterRightClick(DayLabel(A)), enabled);
        EXPECT_EQ(SelectedCell, A);
        EXPECT_EQ(SelectedItemIndex(A), 1) << "the pop-up menu must not clear the selection";
        EXPECT_EQ(TaskCommandsAfterRightClick(DayLabel(B)), disabled);
    }

    TEST_F(SelectionTest, ShouldLeaveTheSelectedItemAsItWasOnARightClick)
    {
        ClickItem(A, 0);
        // The click lands on item 1 while item 0 is selected. The commands are enabled for the
        // selected item, not for the one under the pointer.
        const QRect second = List(A)->ItemRect(1);
        EXPECT_EQ(TaskCommandsAfterRightClick(List(A)->viewport(), second.center()), enabled);
        EXPECT_EQ(SelectedItemIndex(A), 0);
    }

    TEST_F(SelectionTest, ShouldKeepOneSelectedTaskInTheWholeGrid)
    {
        ClickItem(A, 0);
        ClickItem(B, 1);
        // An index of -1 means that the list has no selected item; selecting in B has cleared A.
        EXPECT_EQ(SelectedItemIndex(A), -1);
        EXPECT_EQ(SelectedItemIndex(B), 1);
        EXPECT_EQ(SelectedCell, B);
        EXPECT_FALSE(List(A)->IsChecked(0)) << "selection is not a tick";
    }

    TEST_F(SelectionTest, ShouldSelectTheCellOnAPressOfAnyButton)
    {
        QTest::mousePress(DayLabel(B), Qt::MiddleButton);
        QTest::mouseRelease(DayLabel(B), Qt::MiddleButton);
        EXPECT_EQ(SelectedCell, B);
        // A list receives its mouse events on its viewport, so the press goes there and not to the
        // list itself.
        QTest::mousePress(List(A)->viewport(), Qt::MiddleButton);
        QTest::mouseRelease(List(A)->viewport(), Qt::MiddleButton);
        EXPECT_EQ(SelectedCell, A);
    }

    TEST_F(SelectionTest, ShouldSelectOnlyTheCellOnAMiddlePressOnAnItem)
    {
        ClickItem(A, 0);
        // Tried both ways: in A the middle press must not move an existing selection, and in B it
        // must not make a new one.
        ClickItem(A, 1, Qt::MiddleButton);
        EXPECT_EQ(SelectedItemIndex(A), 0);
        ClickItem(B, 1, Qt::MiddleButton);
        EXPECT_EQ(SelectedCell, B);
        EXPECT_EQ(SelectedItemIndex(B), -1);
    }

    TEST_F(SelectionTest, ShouldOpenTheDayOnlyOnALeftDoubleClick)
    {
        // The spy counts triggers of the menu's own action, since a double-click is expected to
        // run that same command.
        QSignalSpy dayCommand(Find<QAction>("ShowDay1"), &QAction::triggered);
        const QPoint item = List(B)->ItemRect(1).center();
        for (const Qt::MouseButton button : { Qt::MiddleButton, Qt::RightButton }) {
            QTest::mouseDClick(List(B)->viewport(), button, {}, item);
            QTest::mouseDClick(DayLabel(A), button);
            // The right button can leave the menu open; it is hidden before the left double-click
            // that follows the loop.
            Menu()->hide();
        }
        EXPECT_EQ(dayCommand.count(), 0);
        EXPECT_EQ(SelectedItemIndex(B), -1) << "nor does another button select the item";
        // The driver must exist before the double-click, because the day window is modal and holds
        // up the test until it is closed.
        const ModalDriver<TDayForm> dayWindow([](TDayForm&) {});
        QTest::mouseDClick(List(B)->viewport(), Qt::LeftButton, {}, item);
        EXPECT_EQ(dayCommand.count(), 1);
    }

    TEST_F(SelectionTest, ShouldShowWhichListHasTheKeyboardFocus)
    {
        // Renders the list as an image, so the test depends on a visible difference and not on how
        // the focus is drawn.
        const auto look = [this] {
            QApplication::processEvents(); // the list lays its items out
            return List(A)->grab().toImage();
        };
        List(B)->setFocus(Qt::TabFocusReason);
        const QImage unfocused = look();
        List(A)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(List(A)->hasFocus());
        EXPECT_NE(look(), unfocused);
        // Taking the focus away must bring back the first image exactly, which shows that the
        // difference came from the focus and not from a lasting change.
        List(B)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(look(), unfocused);
    }

    TEST_F(SelectionTest, ShouldAskForTheDayFromEveryPartOfACell)
    {
        QSignalSpy dayCommand(Find<QAction>("ShowDay1"), &QAction::triggered);
        const QRect item = List(B)->ItemRect(0);
        // Five pixels above the bottom of the viewport, for the free space under the items.
        const QPoint emptyArea(20, List(B)->viewport()->height() - 5);
        const std::vector<std::pair<QWidget*, QPoint>> places { { Panel(A), PanelOnly },
            { DayLabel(A), {} }, { List(B)->viewport(), emptyArea },
            { List(B)->viewport(), item.center() } };
        int expected = 0;
        for (const auto& [control, at] : places) {
            Click(Panel(35), Qt::LeftButton,
                PanelOnly); // another cell first, so the double-click must select its own
            const ModalDriver<TDayForm> dayWindow([](TDayForm&) {});
            // A null point stands for the control's centre, which is how the day label's entry is
            // given.
            QTest::mouseDClick(
                control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
            // The expected count grows by one for each place, so a double-click that ran the
            // command twice would fail as well as one that did not run it.
            EXPECT_EQ(dayCommand.count(), ++expected) << control->objectName().toStdString();
            // The first two places belong to cell A and the two in the list to cell B.
            EXPECT_EQ(SelectedCell, control == Panel(A) || control == DayLabel(A) ? A : B);
        }
    }

    TEST_F(SelectionTest, ShouldClearEverySelectionButKeepTheCellOnToday)
    {
        ClickItem(A, 1);
        Click(Find<QLabel>("ToDay"));
        // Taken from the current date, so the checks hold in whatever month the test runs.
        const MonthLayout now = MonthLayout::Of(Now());
        EXPECT_EQ(DayOf(DisplayedMonth), now.firstDay);
        // The selected cell is a position in the grid, not a date, so it stays at A although the
        // month shown has changed.
        EXPECT_EQ(SelectedCell, A);
        for (int cell = 0; cell < CellCount; ++cell)
            EXPECT_EQ(SelectedItemIndex(cell), -1) << cell;

        // Today again, on today's month: the month stays and the selection goes.
        ClickItem(now.CellOfDay(1), 0);
        Click(Find<QLabel>("ToDay"));
        // With the month already on display, the cleared item below can only come from Today
        // itself and not from a change of month.
        EXPECT_EQ(DayOf(DisplayedMonth), now.firstDay);
        EXPECT_EQ(SelectedItemIndex(now.CellOfDay(1)), -1);
    }

} // namespace
} // namespace tallowin::testing
