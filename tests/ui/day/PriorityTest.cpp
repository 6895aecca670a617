// The priority box of the day window: the selected task moved in the day's list and in
// TaskList, so that every cell, the task file and the next start show the new order.
#include "ui/day/DayWindowFixture.h"
#include "ui/support/BoxRecorder.h"

namespace tallowin::testing {
namespace {

    using PriorityTest = DayWindowTest;

    // The two numbers count differently: from is a zero-based row, level a one-based entry of the
    // box, so level 3 means row 2 and the checks use level - 1. The title also becomes part of the
    // test's name, so it must be unique and made of letters and digits.
    struct MoveCase {
        const char* title;
        int from; // the selected item
        int level; // the chosen entry
        QStringList dayOrder;
        std::vector<std::int32_t> taskOrder;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // MoveCase. Without it a failing case would be printed as raw bytes.
    void PrintTo(const MoveCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class PriorityMoveTest : public PriorityTest,
                             public ::testing::WithParamInterface<MoveCase> { };

    TEST_P(PriorityMoveTest, ShouldMoveTheTaskInTheDayAndInTaskListKeepingItsTick)
    {
        const MoveCase& c = GetParam();
        OpenWithABC();
        OnSelectedTask(15, c.from, [&](TDayForm& form) {
            TickDayItem(form, c.from);
            SelectDayItem(form, c.from);
            ChoosePriority(form, c.level);
            EXPECT_EQ(DayItems(form), c.dayOrder);
            // A completed move clears the selection, yet the box goes on showing the chosen level.
            EXPECT_EQ(DayList(form)->SelectedRow(), -1);
            EXPECT_TRUE(DayList(form)->IsChecked(c.level - 1)) << "the tick moves with the task";
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->currentIndex(), c.level - 1);
            EXPECT_EQ(TaskListIds(), c.taskOrder);

            // With nothing selected another entry moves nothing.
            ChoosePriority(form, c.level == 1 ? 2 : 1);
            // The entry just chosen differs from the one shown in both cases: 1 after level 3, 2
            // after level 1.
            EXPECT_EQ(DayItems(form), c.dayOrder);
            // Selecting the moved task must bring the box back to its level. In the first case
            // that is from index 0 to index 2.
            SelectDayItem(form, c.level - 1);
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->currentIndex(), c.level - 1);
        });
        EXPECT_EQ(Items(CellOf(9)).size(), 3);
        // Comparing the start of each item leaves room for text after the title.
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(Items(CellOf(9))[row].startsWith(c.dayOrder[row])) << "every cell";
        EXPECT_TRUE(List(CellOf(15))->IsChecked(c.level - 1));
    }

    // A move takes the task out and puts it in at row level - 1, and the others close up. Taking A
    // from row 0 leaves B, C, and putting it in at row 2 gives B, C, A.
    INSTANTIATE_TEST_SUITE_P(Moves, PriorityMoveTest,
        ::testing::Values(
            MoveCase { "FirstToLevel3", 0, 3, { "Task B", "Task C", "Task A" }, { IdB, IdC, IdA } },
            MoveCase { "LastToLevel1", 2, 1, { "Task C", "Task A", "Task B" }, { IdC, IdA, IdB } }),
        [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.title; });

    TEST_F(PriorityTest, ShouldChangeNothingWhenTheSelectedLevelIsChosenAgain)
    {
        OpenWithABC();
        OnSelectedTask(15, 1, [](TDayForm& form) {
            // Task B is at row 1, which already is level 2. The selection stays, unlike after a
            // real move, which ends with row -1.
            ChoosePriority(form, 2);
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task B", "Task C" }));
            EXPECT_EQ(DayList(form)->SelectedRow(), 1);
        });
        EXPECT_EQ(TaskListIds(), (std::vector<std::int32_t> { IdA, IdB, IdC }));
    }

    TEST_F(PriorityTest, ShouldPutTheMovedTaskBeforeATaskOfAnotherDayToo)
    {
        // X falls on the 16th only; A and B every day.
        WriteTaskFile({ EveryDayTask("Task A", IdA),
            MakeTask(IdC, "Task X", EncodeDate(2008, 1, 16), 0, OccurrenceKind::Once),
            EveryDayTask("Task B", IdB) });
        for (const std::int32_t id : { IdA, IdB, IdC })
            WriteMemo(id, "memo");
        OpenForm();
        ShowMonthOf(2008, 1);
        OnSelectedTask(15, 1, [](TDayForm& form) { ChoosePriority(form, 1); });
        // The file order is A, X, B, but the 15th lists just A and B. Level 1 there puts B
        // directly before A, giving B, A, X. Merely swapping A and B would give B, X, A and fail
        // here.
        EXPECT_EQ(TaskListIds(), (std::vector<std::int32_t> { IdB, IdA, IdC }));
        ASSERT_EQ(Items(CellOf(16)).size(), 3);
        EXPECT_TRUE(Items(CellOf(16))[0].startsWith(QStringLiteral("Task B")));
        EXPECT_TRUE(Items(CellOf(16))[2].startsWith(QStringLiteral("Task X")));
    }

    TEST_F(PriorityTest, ShouldLeaveTheDayAsItIsWhenTaskListCannotMoveTheTask)
    {
        // A task file holding one id twice: both items are the first task of that id, which
        // cannot be moved beside itself.
        WriteTaskFile({ EveryDayTask("Task A", IdA), EveryDayTask("Task D", IdA),
            EveryDayTask("Task C", IdC) });
        WriteMemo(IdA, "memo");
        WriteMemo(IdC, "memo");
        OpenForm();
        ShowMonthOf(2008, 1);
        // Row 1 is Task D, but a lookup by its id finds Task A, as does a lookup for the task at
        // row 0.
        OnSelectedTask(15, 1, [](TDayForm& form) {
            ChoosePriority(form, 1);
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task D", "Task C" }));
            EXPECT_EQ(DayList(form)->SelectedRow(), 1);
            // Entry 1 was chosen, which is index 0, so index 1 shows that the box was set back to
            // the task's real place.
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->currentIndex(), 1);
        });
        EXPECT_EQ(TaskListIds(), (std::vector<std::int32_t> { IdA, IdA, IdC }));
        // Tasks A and D share an id, so the list of ids cannot tell them apart; the title at row 1
        // can.
        EXPECT_TRUE(Items(CellOf(20))[1].startsWith(QStringLiteral("Task D")));
    }

    TEST_F(PriorityTest, ShouldWriteTheOrderAtOnceAndKeepItAfterARestart)
    {
        OpenWithABC();
        OnSelectedTask(15, 2, [this](TDayForm& form) {
            ChoosePriority(form, 1);
            // On disk before the day window or the program closes.
            const std::vector<TaskRecord> written = ReadTaskFile(DataFile("Default-tasks.tsk"));
            // A failed ASSERT leaves just this lambda, which is enough to protect the indexing
            // below; the test body still goes on.
            ASSERT_EQ(written.size(), 3U);
            EXPECT_EQ(written[0].id, IdC);
            EXPECT_EQ(written[1].id, IdA);
        });
        // The form is closed and destroyed before the next one opens, so the order seen afterwards
        // cannot come from the old form's state.
        ASSERT_TRUE(CloseForm());
        form.reset();
        // Closing must not write the earlier order back over the moved one.
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk"))[0].id, IdC);
        OpenForm();
        ShowMonthOf(2008, 1);
        EXPECT_TRUE(Items(CellOf(20))[0].startsWith(QStringLiteral("Task C")));
    }

    TEST_F(PriorityTest, ShouldSaveAMemoEditedAfterAMoveLeftNothingSelectedToItsTask)
    {
        OpenWithABC();
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Ok });
        OnSelectedTask(15, 0, [](TDayForm& form) {
            // Editing begins while Task A is at row 0. The move to level 2 gives B, A, C, so row 0
            // then holds Task B, and a save that went by the old row would hit the wrong memo.
            Press(form, "EditBT");
            ChoosePriority(form, 2);
            ASSERT_EQ(DayList(form)->SelectedRow(), -1);
            QTextEdit* memo = MemoOf(form);
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, QStringLiteral(" moved"));
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled()) << "the change is offered";
            Press(form, "CloseBT");
        });
        // ASSERT, because the next check reads the second box.
        ASSERT_EQ(boxes.boxes.size(), 3U) << "edit warning, save question, recurring question";
        EXPECT_EQ(boxes.boxes[1].caption, QStringLiteral("Save"));
        EXPECT_NE(Memo(IdA).find("memo of A moved"), std::string::npos);
        // The exact comparison shows that the typed text did not reach the task now at row 0.
        EXPECT_EQ(Memo(IdB), "memo of B");
    }

} // namespace
} // namespace tallowin::testing
