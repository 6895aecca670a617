// "Delete Selected" of the cells' pop-up menu: the confirmation, and a task deleted whole with
// its memo and its record, while the month's ticks stay.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/CellCommandFixture.h"

#include <QAction>
#include <sys/stat.h>

namespace tallowin::testing {
namespace {

    // The ids also name the memo files: task 101 keeps its memo in "Default-101", so the tests
    // below that spell such names out depend on these numbers.
    constexpr std::int32_t OnceId = 101;
    constexpr std::int32_t WeeklyId = 102;
    constexpr std::int32_t DailyId = 103;
    // January 2008 begins on a Tuesday: the weekly task falls on the 1st, 8th, 15th, 22nd, 29th.
    const TaskRecord OnceTask
        = MakeTask(OnceId, "Alpha once", EncodeDate(2008, 1, 15), 0, OccurrenceKind::Once);
    const TaskRecord WeeklyTask = MakeTask(WeeklyId, "Weekly yoga", EncodeDate(2008, 1, 1),
        EncodeDate(2009, 1, 1), OccurrenceKind::Weekly, 0x7f);
    // On the 3rd of January this is the only task, so row 0 of that cell is its tick box; on the
    // 15th all three tasks meet in one cell.
    const TaskRecord DailyTask = EveryDayTask("Every day", DailyId);

    // Drives deletions through the real menu and then compares three places that must agree: the
    // files on disk, the task list in memory and the items in the grid. Message boxes have to be
    // given their answers before DeleteOn, because the question comes up inside it.
    class TaskDeletionTest : public CellCommandTest {
    protected:
        void OpenJanuary2008(const std::vector<TaskRecord>& tasks)
        {
            WriteTaskFile(tasks);
            // Each task gets a small memo, so a deletion that forgets the memo, or takes the wrong
            // one, shows as a file too many or too few.
            for (const TaskRecord& task : tasks)
                WriteBytes(DataFile("Default-" + std::to_string(task.id)), { '{', '}' });
            OpenForm();
            ShowMonthOf(2008, 1);
        }
        // Selects the item of `id` on `day` and chooses "Delete Selected".
        void DeleteOn(int day, std::int32_t id)
        {
            // The row is looked up by id, so callers need not know the order within a cell. An id
            // that is not on that day clicks nothing, and the assertion then stops the helper if
            // nothing was selected before. A failed assertion returns from this helper only; the
            // calling test runs on.
            const int cell = CellOf(day);
            for (int row = 0; row < List(cell)->Count(); ++row)
                if (List(cell)->Item(row).taskId == id)
                    ClickItem(cell, row);
            ASSERT_NE(SelectedItemIndex(cell), -1);
            OpenCellMenu(day);
            ChooseFromMenu("DeleteSelected1");
        }
        // Reads the records back from disk in file order, so it shows what was saved and not what
        // the form holds in memory.
        std::vector<std::int32_t> IdsInTaskFile() const
        {
            std::vector<std::int32_t> ids;
            for (const TaskRecord& task : ReadTaskFile(DataFile("Default-tasks.tsk")))
                ids.push_back(task.id);
            return ids;
        }
    };

    // The title becomes part of the test's name, so it may hold only letters, digits and
    // underscores; the text has to match the box exactly, line breaks included.
    struct QuestionCase {
        const char* title;
        std::int32_t id;
        const char* text;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // QuestionCase; without it a failure would print the raw bytes of the struct.
    void PrintTo(const QuestionCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class DeleteQuestionTest : public TaskDeletionTest,
                               public ::testing::WithParamInterface<QuestionCase> { };

    TEST_P(DeleteQuestionTest, ShouldAskByKindAndChangeNothingOnNo)
    {
        const QuestionCase& c = GetParam();
        OpenJanuary2008({ OnceTask, WeeklyTask, DailyTask });
        // Taken before the question, so that equal bytes afterwards show that "No" rewrote
        // nothing.
        const auto taskFile = Bytes("Default-tasks.tsk");
        ClickTickBox(CellOf(3), 0);
        BoxRecorder boxes({ MessageResult::No });

        DeleteOn(15, c.id);

        // Asserted rather than expected, since the lines below index the first box.
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].text, QLatin1String(c.text));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Delete"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Question);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-" + std::to_string(c.id))));
        EXPECT_NE(FindTask(c.id), nullptr);
        // Drawing the month again clears the selection, as the deletion test below checks with -1,
        // so a selection still there means the grid was left alone.
        EXPECT_NE(SelectedItemIndex(CellOf(15)), -1) << "no redraw";
        EXPECT_TRUE(List(CellOf(3))->IsChecked(0)) << "the tick stays";
    }

    INSTANTIATE_TEST_SUITE_P(Kinds, DeleteQuestionTest,
        ::testing::Values(QuestionCase { "Once", OnceId, "Delete this task?" },
            QuestionCase { "Weekly", WeeklyId,
                "This is a reoccurring task, if you continue\nall occurrences will be "
                "deleted.\n\nDelete all occurrences of this task?" }),
        [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.title; });

    // The once-only task is first in the list, so its deletion also has to move the head on to the
    // weekly task.
    TEST_F(TaskDeletionTest, ShouldDeleteTheHeadWithItsMemoKeepingTheOthersInOrderAndTheTicks)
    {
        OpenJanuary2008({ OnceTask, WeeklyTask, DailyTask });
        ClickTickBox(CellOf(3), 0);
        BoxRecorder boxes({ MessageResult::Yes });

        DeleteOn(15, OnceId);

        EXPECT_EQ(IdsInTaskFile(), (std::vector<std::int32_t> { WeeklyId, DailyId }));
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-101")));
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-102")));
        EXPECT_EQ(FirstTask(TaskList)->record.id, WeeklyId);
        EXPECT_TRUE(DaysListing(QStringLiteral("Alpha")).empty());
        EXPECT_EQ(SelectedItemIndex(CellOf(15)), -1) << "redrawn";
        EXPECT_TRUE(List(CellOf(3))->IsChecked(0)) << "the tick survives the redraw";
        // A record pairs a cell with a task id. January 2008 begins on a Tuesday, so day d sits in
        // cell d + 1 and the tick on the 3rd is kept under cell 4.
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { { CellOf(3), DailyId } }));
    }

    // Edit > Undo puts a deleted task back in its place with its id and its memo as they were;
    // Redo deletes it again; many steps go back in order.
    TEST_F(TaskDeletionTest, ShouldUndoAndRedoDeletionsWithTheFilesAsTheyWere)
    {
        OpenJanuary2008({ OnceTask, WeeklyTask, DailyTask });
        const std::vector<unsigned char> memo { '{', '\\', 'r', 't', 'f', '1', ' ', 'y', '}' };
        // Replaces the plain memo with different bytes, so the undo must bring back this content;
        // a fresh default memo would not pass.
        WriteBytes(DataFile("Default-102"), memo);
        const auto original = Bytes("Default-tasks.tsk");
        auto* undo = Find<QAction>("Undo1");
        auto* redo = Find<QAction>("Redo1");
        EXPECT_FALSE(undo->isEnabled());
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes, MessageResult::Yes });

        DeleteOn(15, WeeklyId);
        // The state between the two deletions, with tasks 101 and 103. The first undo and the
        // first redo must both arrive at exactly these bytes.
        const auto withoutWeekly = Bytes("Default-tasks.tsk");
        DeleteOn(15, OnceId);
        EXPECT_EQ(IdsInTaskFile(), (std::vector<std::int32_t> { DailyId }));
        EXPECT_EQ(undo->text(), "&Undo Delete 'Alpha once'");
        EXPECT_FALSE(redo->isEnabled());

        // The latest deletion goes back first: the file goes from 103 alone to 101, 103, and the
        // weekly task becomes the next one to undo.
        undo->trigger();
        EXPECT_EQ(Bytes("Default-tasks.tsk"), withoutWeekly);
        EXPECT_EQ(undo->text(), "&Undo Delete 'Weekly yoga'");
        EXPECT_EQ(redo->text(), "&Redo Delete 'Alpha once'");
        // The weekly task belongs between 101 and 103; put back at the end it would have the same
        // records but not the same bytes.
        undo->trigger();
        EXPECT_EQ(Bytes("Default-tasks.tsk"), original) << "back in its place in the order";
        EXPECT_EQ(ReadBytes(DataFile("Default-102")), memo) << "the memo as it was";
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_EQ(
            DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 8, 15, 22, 29 }))
            << "shown again";

        // Redo takes the step undone last, here the weekly deletion, which leaves "Alpha once" as
        // the next to redo.
        redo->trigger();
        EXPECT_EQ(Bytes("Default-tasks.tsk"), withoutWeekly);
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-102")));
        EXPECT_TRUE(DaysListing(QStringLiteral("Weekly yoga")).empty());
        EXPECT_EQ(redo->text(), "&Redo Delete 'Alpha once'");
        EXPECT_EQ(boxes.boxes.size(), 2U) << "only the two questions of the deletions";
    }

    // An undo whose write fails says so and leaves the history, the list and the files as
    // they were; the next try can succeed.
    TEST_F(TaskDeletionTest, ShouldKeepTheHistoryWhenAnUndoCannotBeWritten)
    {
        OpenJanuary2008({ OnceTask, WeeklyTask });
        BoxRecorder boxes({ MessageResult::Yes });
        DeleteOn(15, OnceId);
        const auto deleted = Bytes("Default-tasks.tsk");
        auto* undo = Find<QAction>("Undo1");

        // With 0 the very first write fails. The setting outlives the call, so it is cleared right
        // after the trigger; otherwise the second try would fail as well.
        SetWriteFailureAfterForTesting(0);
        undo->trigger();
        SetWriteFailureAfterForTesting(std::nullopt);
        // One box is the question of the deletion, the other reports the failed undo.
        EXPECT_EQ(boxes.boxes.size(), 2U) << "the failure is told";
        EXPECT_EQ(Bytes("Default-tasks.tsk"), deleted);
        EXPECT_FALSE(FindTask(OnceId)) << "not back in memory either";
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-101")));
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(Find<QAction>("Redo1")->isEnabled());

        // The same history entry is used again, and the task returns to the head, before the
        // weekly one.
        undo->trigger();
        EXPECT_EQ(IdsInTaskFile(), (std::vector<std::int32_t> { OnceId, WeeklyId }));
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-101")));
    }

    // A memo left behind would become the memo of a later task given the same number.
    TEST_F(TaskDeletionTest, ShouldTellAMemoThatCouldNotBeDeletedWithItsPath)
    {
        OpenJanuary2008({ OnceTask, WeeklyTask });
        // On POSIX, removing a file depends on the rights to its folder, not on the file's own
        // mode. The folder is still writable here, as the rewritten task file shows, so the
        // refusal comes from how the program treats a read-only memo.
        ASSERT_EQ(::chmod(DataFile("Default-101").c_str(), 0444), 0); // made read-only
        BoxRecorder boxes({ MessageResult::Yes });

        DeleteOn(15, OnceId);

        // The failed memo does not take the deletion back: the record is gone from the file, and
        // the user gets a warning after the question.
        EXPECT_EQ(IdsInTaskFile(), (std::vector<std::int32_t> { WeeklyId }));
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[1].text.contains(
            QString::fromStdString(DataFile("Default-101").string() + ": Permission denied")))
            << boxes.boxes[1].text.toStdString();
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-101")));
    }

    TEST_F(TaskDeletionTest, ShouldRemoveAWeeklyTaskFromEveryMonth)
    {
        OpenJanuary2008({ WeeklyTask, DailyTask });
        ASSERT_EQ(DaysListing(QStringLiteral("Weekly")), (std::vector<int> { 1, 8, 15, 22, 29 }));
        BoxRecorder boxes({ MessageResult::Yes });

        // Chosen on the 22nd, a later occurrence, to show that the whole task goes and not just
        // that day or the days after it.
        DeleteOn(22, WeeklyId);

        EXPECT_TRUE(DaysListing(QStringLiteral("Weekly")).empty());
        // June 2008 lies before the weekly task's end in 2009, so a surviving record would be
        // listed here. The daily task on all 30 days proves that the month was really filled.
        ShowMonthOf(2008, 6);
        EXPECT_TRUE(DaysListing(QStringLiteral("Weekly")).empty());
        EXPECT_EQ(DaysListing(QStringLiteral("Every")).size(), 30U);
        EXPECT_EQ(IdsInTaskFile(), std::vector<std::int32_t> { DailyId });
    }

    TEST_F(TaskDeletionTest, ShouldDeleteTheTaskFileWithTheOnlyTask)
    {
        OpenJanuary2008({ OnceTask });
        BoxRecorder boxes({ MessageResult::Yes });

        DeleteOn(15, OnceId);

        EXPECT_EQ(TaskList, nullptr);
        // With no records left the task file is removed, not written empty.
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-tasks.tsk")));
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-101")));
    }

    TEST_F(TaskDeletionTest, ShouldTellATaskFileThatCannotBeWrittenAndKeepTheDeletionInMemory)
    {
        OpenJanuary2008({ OnceTask, DailyTask });
        const auto taskFile = Bytes("Default-tasks.tsk");
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes });
        SetWriteFailureAfterForTesting(0);

        DeleteOn(15, OnceId);

        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile) << "the old file stays whole";
        // The first box is the question, the second the failed write.
        ASSERT_GE(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Stop);
        EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("Default-tasks.tsk")))
            << boxes.boxes[1].text.toStdString();
        // Unlike a failed undo, which changes nothing, a failed save after a deletion leaves the
        // task deleted in memory while the file still holds it.
        EXPECT_EQ(FindTask(OnceId), nullptr);
        EXPECT_TRUE(DaysListing(QStringLiteral("Alpha")).empty());
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-101"))) << "the memo stays";

        // Closed anyway before any write succeeded: the task is still in the file, with its memo.
        ASSERT_TRUE(CloseForm());
        // Cleared only after the form has closed, so that nothing saved on closing can succeed and
        // the old file and memo are what remains.
        SetWriteFailureAfterForTesting(std::nullopt);
        EXPECT_EQ(boxes.boxes.size(), 3U);
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
        EXPECT_EQ(Bytes("Default-101"), (std::vector<unsigned char> { '{', '}' }));
    }

    TEST_F(TaskDeletionTest, ShouldShowAndSaveTheGridWhileABoxWaitsBetweenDeletionAndRedraw)
    {
        // The grid shows tasks by their nodes: a deleted task's node must outlive the boxes
        // shown before the month is drawn again (a sanitizer build catches a read of a freed
        // one), also when the month's ticks are saved before it is drawn again.
        OpenJanuary2008({ OnceTask, DailyTask });
        const int cell = CellOf(15);
        // Row 0 is the once-only task and row 1 the daily one; both are ticked so that the saved
        // file can show whether either tick is lost.
        ClickTickBox(cell, 0);
        ClickTickBox(cell, 1);
        form->SaveTicks();
        QStringList shownDuringBox;
        // A responder of its own is needed because the grid must be looked at while the box is up.
        // The YesNo box is the question; any other box is the report that comes before the redraw.
        SetMessageBoxResponderForTesting([&](const MessageBoxRequest& box) {
            if (box.buttons == MessageButtons::YesNo)
                return MessageResult::Yes;
            // Grabbing makes the list paint itself, which reads the items whose task has just been
            // deleted.
            List(cell)->grab();
            shownDuringBox = Items(cell);
            return MessageResult::Ok;
        });
        SetWriteFailureAfterForTesting(0); // the task file cannot be written: a box
        DeleteOn(15, OnceId);
        SetWriteFailureAfterForTesting(std::nullopt);
        // The responder holds references to locals of this test, so it has to be taken out before
        // they go.
        SetMessageBoxResponderForTesting({});

        ASSERT_EQ(shownDuringBox.size(), 2);
        EXPECT_TRUE(shownDuringBox[0].startsWith(QStringLiteral("Alpha once"))) << "as drawn";
        ASSERT_EQ(Items(cell), (QStringList { QStringLiteral("Every day            id103") }));
        // The daily task has moved up from row 1 to row 0 and its tick has moved with it.
        EXPECT_TRUE(List(cell)->IsChecked(0));
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { { cell, OnceId }, { cell, DailyId } }))
            << "the ticks saved with the deleted task's item still shown";
    }

    TEST_F(TaskDeletionTest, ShouldDeleteNothingFromACalendarWhoseTaskFileCouldNotBeRead)
    {
        WriteTaskFile({ OnceTask });
        const auto taskFile = DataFile("Default-tasks.tsk");
        // One record more than the limit, so the file is refused on opening; its size alone makes
        // it so, whatever the added bytes hold.
        std::filesystem::resize_file(taskFile, (MaxTaskFileRecords + 1) * TaskRecordSize);
        // Set up before the form opens, because the refused file already brings up a box.
        BoxRecorder boxes;
        OpenForm();
        ShowMonthOf(2008, 1);
        // The calendar opens empty; a task appears only through a later load, so give the grid
        // one by hand to select.
        AppendTask(OnceTask);
        // Drawn a second time so that the task added in memory gets an item in the grid to select.
        ShowMonthOf(2008, 1);

        DeleteOn(15, OnceId);

        // The first box came from opening the form. The second is already the refusal, a warning,
        // so no question was asked.
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("deleted")));
        EXPECT_NE(FindTask(OnceId), nullptr);
        EXPECT_EQ(std::filesystem::file_size(taskFile), (MaxTaskFileRecords + 1) * TaskRecordSize);
    }

} // namespace
} // namespace tallowin::testing
