// A day cell's list at work: a crowded month shown and ticked item by item as the core
// evaluates it, and one list scrolled, painted, clicked and driven from the keyboard.
#include "bench/core/TaskMix.h"
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>

namespace tallowin::testing {
namespace {

    using MonthAtScaleTest = MainFormTest;

    // Every cell's list against the core's evaluation of the shown month: the same task
    // nodes in the same order, and for each item whether it is ticked.
    void ExpectCellsAsEvaluated(const std::vector<std::vector<bool>>& ticks)
    {
        const MonthCells expected = EvaluateMonth(TaskList, DisplayedMonth);
        for (int cell = 0; cell < CellCount; ++cell) {
            const auto at = static_cast<std::size_t>(cell);
            const CheckListBox* list = DayCell[at].list;
            ASSERT_EQ(static_cast<std::size_t>(list->Count()), expected[at].size()) << cell;
            for (int row = 0; row < list->Count(); ++row) {
                const auto r = static_cast<std::size_t>(row);
                ASSERT_EQ(list->Item(row).task, expected[at][r]) << cell << ":" << row;
                ASSERT_EQ(list->Item(row).Text().toStdString(), ItemText(expected[at][r]->record));
                ASSERT_EQ(list->IsChecked(row), !ticks.empty() && ticks[at][r])
                    << cell << ":" << row;
            }
        }
    }

    TEST_F(MonthAtScaleTest, ShouldShowAndTickEveryCellsTasksAsTheCoreEvaluatesThem)
    {
        WriteTaskFile(bench::TaskMix(400));
        OpenForm();
        for (const auto& [year, month] : { std::pair { 2007, 6 }, std::pair { 2008, 2 } }) {
            ShowMonthOf(year, month);
            ExpectCellsAsEvaluated({});
            // Every third item of every cell ticked, kept across a move away and back.
            std::vector<std::vector<bool>> ticks(CellCount);
            for (int cell = 0; cell < CellCount; ++cell) {
                CheckListBox* list = List(cell);
                for (int row = 0; row < list->Count(); ++row) {
                    ticks[static_cast<std::size_t>(cell)].push_back(row % 3 == cell % 3);
                    list->SetChecked(row, row % 3 == cell % 3);
                }
            }
            Click(Find<QPushButton>("MonthNextBT"));
            ExpectCellsAsEvaluated({});
            Click(Find<QPushButton>("MonthPrevBT"));
            ExpectCellsAsEvaluated(ticks);
        }
    }

    // The 1st of August 2007 (cell 3) with twenty tasks: more than the list shows at once.
    class ScrolledListTest : public MainFormTest {
    protected:
        static constexpr int Cell = 3;
        static constexpr int Tasks = 20;

        void SetUp() override
        {
            MainFormTest::SetUp();
            std::vector<TaskRecord> tasks;
            for (int i = 0; i < Tasks; ++i)
                tasks.push_back(MakeTask(100 + i, "Errand " + std::to_string(i),
                    EncodeDate(2007, 8, 1), 0, OccurrenceKind::Once));
            WriteTaskFile(tasks);
            OpenForm();
            ShowMonthOf(2007, 8);
            QApplication::processEvents();
            list = List(Cell);
        }

        // Whether the whole item lies in the list's viewport.
        bool Shown(int row) const { return list->viewport()->rect().contains(list->ItemRect(row)); }

        CheckListBox* list = nullptr;
    };

    TEST_F(ScrolledListTest, ShouldPaintClickAndTickTheRowsItIsScrolledTo)
    {
        ASSERT_TRUE(list->verticalScrollBar()->isVisible());
        list->verticalScrollBar()->setValue(5);
        EXPECT_EQ(list->ItemRect(5).top(), 0);
        EXPECT_EQ(list->indexAt(list->ItemRect(7).center()).row(), 7);
        const QImage scrolled = list->viewport()->grab().toImage();

        ClickTickBox(Cell, 7);
        ClickItem(Cell, 8);
        std::vector<bool> ticked;
        for (int row = 0; row < Tasks; ++row)
            ticked.push_back(list->IsChecked(row));
        std::vector<bool> expected(Tasks, false);
        expected[7] = true;
        EXPECT_EQ(ticked, expected);
        EXPECT_EQ(list->SelectedRow(), 8);

        // The rows from the 6th on, unscrolled, look as the list scrolled to them did.
        std::vector<CheckListItem> items = list->Items();
        items.erase(items.begin(), items.begin() + 5);
        items[2].checked = false;
        list->Assign(items);
        list->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        EXPECT_EQ(list->viewport()->grab().toImage(), scrolled);
    }

    TEST_F(ScrolledListTest, ShouldMoveScrollAndTickFromTheKeyboard)
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->SelectedRow(), 0);
        for (int row = 1; row < 9; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            EXPECT_EQ(list->SelectedRow(), row);
            EXPECT_TRUE(Shown(row)) << row;
        }
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->SelectedRow(), Tasks - 1);
        EXPECT_TRUE(Shown(Tasks - 1));
        EXPECT_FALSE(Shown(0));
        // Page Up and Home belong to the grid (a month back, today); Up and Ctrl+Home stay
        // in the list.
        for (int row = Tasks - 2; row > Tasks - 12; --row) {
            QTest::keyClick(list, Qt::Key_Up);
            EXPECT_EQ(list->SelectedRow(), row);
            EXPECT_TRUE(Shown(row)) << row;
        }
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(list->SelectedRow(), 0);
        EXPECT_EQ(list->ItemRect(0).top(), 0);

        // Space ticks the current item, and the tick is saved as a click's would be.
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(list->IsChecked(0));
        QApplication::processEvents();
        std::ifstream file(DataFile("Default-CK08012007.cks"), std::ios::binary);
        const std::vector<unsigned char> bytes(
            (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(DecodeCheckMarks(bytes), (std::vector<CheckMarkRecord> { { Cell, 100 } }));
    }

    // The scroll bars are painted from pictures kept per look; each must look as the style
    // draws a scroll bar of its range, page and place, whatever was painted before it.
    TEST_F(ScrolledListTest, ShouldPaintItsScrollBarAsTheStyleDrawsOneOfTheSamePlace)
    {
        const std::vector<CheckListItem> all = list->Items();
        QScrollBar* bar = list->verticalScrollBar();
        QScrollBar drawn(Qt::Vertical, list->parentWidget()); // in the same window and palette
        drawn.hide();
        for (const int count : { 4000, 400, 20, 8, 7, 4000 }) {
            std::vector<CheckListItem> items;
            for (int i = 0; i < count; ++i)
                items.push_back(all[static_cast<std::size_t>(i % Tasks)]);
            list->Assign(items);
            QApplication::processEvents();
            for (const int place : { 0, 1, 2, count / 2, count - 8, count - 7, count }) {
                bar->setValue(place);
                drawn.setGeometry(bar->geometry());
                drawn.setRange(bar->minimum(), bar->maximum());
                drawn.setPageStep(bar->pageStep());
                drawn.setValue(bar->value());
                EXPECT_EQ(bar->grab().toImage(), drawn.grab().toImage())
                    << count << " items from " << bar->value();
            }
        }
    }

    TEST_F(ScrolledListTest, ShouldShowAScrollBarOnlyWhenTheItemsDoNotFit)
    {
        const int fit = list->viewport()->height() / CheckListBox::ItemHeight;
        const std::vector<CheckListItem> all = list->Items();
        for (const int count : { fit, fit + 1 }) {
            list->Assign(std::vector<CheckListItem>(all.begin(), all.begin() + count));
            QApplication::processEvents(); // one pass, as a month's drawing gets before its paint
            EXPECT_EQ(list->verticalScrollBar()->isVisible(), count > fit) << count;
            EXPECT_EQ(list->ItemRect(0).width(), list->viewport()->width());
        }
        // Below the last item there is none to select.
        list->Assign(std::vector<CheckListItem>(all.begin(), all.begin() + 2));
        Click(list->viewport(), Qt::LeftButton, QPoint(40, 3 * CheckListBox::ItemHeight));
        EXPECT_EQ(list->SelectedRow(), -1);
    }

} // namespace
} // namespace tallowin::testing
