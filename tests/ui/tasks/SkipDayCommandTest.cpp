// "Skip This Day" of the cells' pop-up menu: one day of a recurring task left out, its tick for
// that day gone, everything else as it was; the task file rewritten, a full list of skipped days
// and a failed write told.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/CellCommandFixture.h"

namespace tallowin::testing {
namespace {

    // The tests write a task file, open the form on January 2008 and work the cell's pop-up menu
    // as a user would. They then compare what the cells show with what was written, reading the
    // task file and the month's tick file back from disk. The fixture's helpers build on each
    // other: a row is looked up by task id, clicked to select it, and only then is the menu opened
    // and the command chosen. Message boxes are caught by a BoxRecorder, which has to exist before
    // the command runs.
    constexpr std::int32_t WeeklyId = 401;
    constexpr std::int32_t DailyId = 402;
    constexpr std::int32_t OnceId = 403;
    // January 2008 begins on a Tuesday: the weekly task falls on the 1st, 8th, 15th, 22nd, 29th,
    // and on 5 February.
    const TaskRecord WeeklyTask = MakeTask(WeeklyId, "Weekly yoga", EncodeDate(2008, 1, 1),
        EncodeDate(2009, 1, 1), OccurrenceKind::Weekly, 0x7f);
    const TaskRecord DailyTask = EveryDayTask("Every day", DailyId);
    const TaskRecord OnceTask
        = MakeTask(OnceId, "Alpha once", EncodeDate(2008, 1, 15), 0, OccurrenceKind::Once);

    class SkipDayCommandTest : public CellCommandTest {
    protected:
        // The simulated write failure is set through a free function, not held by the fixture, so
        // it is cleared here even when an ASSERT ends a test early. Clearing it first lets the
        // base teardown run with writes working.
        void TearDown() override
        {
            SetWriteFailureAfterForTesting(std::nullopt);
            CellCommandTest::TearDown();
        }
        void OpenJanuary2008(const std::vector<TaskRecord>& tasks)
        {
            WriteTaskFile(tasks);
            OpenForm();
            ShowMonthOf(2008, 1);
        }
        // Several tasks can share a day, so the row is found by id. A missing item records a
        // failure without stopping the test, which goes on with row 0.
        int RowOf(int day, std::int32_t id) const
        {
            const int cell = CellOf(day);
            for (int row = 0; row < List(cell)->Count(); ++row)
                if (List(cell)->Item(row).taskId == id)
                    return row;
            ADD_FAILURE() << "no item of " << id << " on " << day;
            return 0;
        }
        // Selects the item of `id` on `day` and opens the cell's menu.
        void OpenMenuOn(int day, std::int32_t id)
        {
            // The command works on the selected item, so the click has to come before the menu.
            ClickItem(CellOf(day), RowOf(day, id));
            OpenCellMenu(day);
        }
        void SkipOn(int day, std::int32_t id)
        {
            OpenMenuOn(day, id);
            ChooseFromMenu("SkipThisDay1");
        }
        // Reads the file anew on each call, so the result is what reached the disk, not what the
        // form holds in memory.
        TaskRecord Stored(std::int32_t id) const
        {
            for (const TaskRecord& task : ReadTaskFile(DataFile("Default-tasks.tsk")))
                if (task.id == id)
                    return task;
            ADD_FAILURE() << "no task " << id << " in the file";
            return {};
        }
    };

    std::vector<DayNumber> Skipped(const TaskRecord& task)
    {
        // Only the first skipCount entries count as skipped days; the rest of the array is left
        // out.
        return { task.skipped.begin(), task.skipped.begin() + task.skipCount };
    }

    TEST_F(SkipDayCommandTest, ShouldLeaveOutOnlyThatDayAndItsTickWritingTheTaskFile)
    {
        OpenJanuary2008({ WeeklyTask, DailyTask });
        // Three ticks tell apart the ways of clearing too much: the same day for another task, and
        // the same task on another day, must both survive.
        ClickTickBox(CellOf(15), RowOf(15, WeeklyId));
        ClickTickBox(CellOf(15), RowOf(15, DailyId));
        ClickTickBox(CellOf(22), RowOf(22, WeeklyId));
        BoxRecorder boxes;

        SkipOn(15, WeeklyId);

        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 8, 22, 29 }));
        EXPECT_EQ(Items(CellOf(15)).size(), 1) << "the other task stays on the day";
        // Comparing whole encoded records shows that no field besides the count and the first
        // skipped day has changed.
        TaskRecord expected = WeeklyTask;
        expected.skipCount = 1;
        expected.skipped.Change()[0] = EncodeDate(2008, 1, 15);
        EXPECT_EQ(EncodeTaskRecord(Stored(WeeklyId)), EncodeTaskRecord(expected));
        EXPECT_EQ(EncodeTaskRecord(Stored(DailyId)), EncodeTaskRecord(DailyTask));
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { { CellOf(15), DailyId }, { CellOf(22), WeeklyId } }));
        EXPECT_TRUE(List(CellOf(22))->IsChecked(RowOf(22, WeeklyId)));

        ShowMonthOf(2008, 2);
        // Leaving out the 15th does not shift the weekly rhythm: 29 January plus 7 days is still 5
        // February.
        EXPECT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 5, 12, 19, 26 }));
    }

    TEST_F(SkipDayCommandTest, ShouldOfferItOnlyForARecurringSelectedTask)
    {
        OpenJanuary2008({ OnceTask, WeeklyTask });
        // Reads the action's state while the menu is open, then hides the menu so that the next
        // one can be opened.
        const auto offered = [this] {
            const bool enabled = Find<QAction>(QStringLiteral("SkipThisDay1"))->isEnabled();
            Find<QMenu>(QStringLiteral("PopupMenu1"))->hide();
            return enabled;
        };
        // Both tasks fall on the 15th, so the selected item alone makes the difference between the
        // two answers.
        OpenMenuOn(15, OnceId);
        EXPECT_FALSE(offered()) << "a task of one day has no day to leave out";
        OpenMenuOn(15, WeeklyId);
        EXPECT_TRUE(offered());
        OpenCellMenu(16);
        EXPECT_FALSE(offered()) << "nothing selected";
    }

    TEST_F(SkipDayCommandTest, ShouldRefuseAnotherDayOnceTheListIsFullChangingNothing)
    {
        TaskRecord full = WeeklyTask;
        full.skipCount = static_cast<std::uint8_t>(MaxSkippedDays);
        // Fills the list with 96 consecutive days, 1 January to 6 April 2007. All lie before the
        // task's start in 2008, so January still shows its five occurrences.
        for (std::size_t i = 0; i < MaxSkippedDays; ++i)
            full.skipped.Change()[i] = EncodeDate(2007, 1, 1) + static_cast<DayNumber>(i);
        OpenJanuary2008({ full });
        ClickTickBox(CellOf(15), 0);
        form->SaveTicks(); // the tick in its file
        const auto taskFile = Bytes("Default-tasks.tsk");
        const auto ticks = Bytes("Default-CK01012008.cks");
        BoxRecorder boxes;

        SkipOn(15, WeeklyId);

        // Stops the test if no box came, since the lines below index the first one.
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("This task already skips 96 days, as many as it can keep; nothing was "
                           "changed.\n\nRestore some of them in Modify Selected to skip others."));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Skip This Day"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
        EXPECT_EQ(Bytes("Default-CK01012008.cks"), ticks);
        // The unchanged file alone would not reveal a change kept in memory for a later write, so
        // the form's own record is compared too.
        EXPECT_EQ(EncodeTaskRecord(FindTask(WeeklyId)->record), EncodeTaskRecord(full));
        EXPECT_EQ(
            DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 8, 15, 22, 29 }));
        EXPECT_TRUE(List(CellOf(15))->IsChecked(0));
    }

    TEST_F(SkipDayCommandTest, ShouldTellAFailedWriteAndKeepTheSkippedDayForTheNextWrite)
    {
        OpenJanuary2008({ WeeklyTask });
        const auto taskFile = Bytes("Default-tasks.tsk");
        BoxRecorder boxes;
        // Set only after the task file is written and the form is open, so that the failure meets
        // the command's write and not the setup.
        SetWriteFailureAfterForTesting(0);

        SkipOn(15, WeeklyId);

        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile) << "the old file stays whole";
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(
            boxes.boxes[0].text.startsWith(QStringLiteral("The task file could not be written:\n")))
            << boxes.boxes[0].text.toStdString();
        // The day is gone from the cells although the write failed: the change stays in memory.
        EXPECT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 8, 22, 29 }));

        // Writes must work again before the form closes, because closing is what brings the kept
        // day into the file.
        SetWriteFailureAfterForTesting(std::nullopt);
        ASSERT_TRUE(CloseForm());
        EXPECT_EQ(Skipped(Stored(WeeklyId)), (std::vector<DayNumber> { EncodeDate(2008, 1, 15) }));
    }

} // namespace
} // namespace tallowin::testing
