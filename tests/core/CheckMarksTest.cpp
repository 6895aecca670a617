#include "core/month/CheckMarks.h"

#include "core/month/TickBook.h"
#include "core/workspace/Workspace.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

class CheckMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramFolder = folder.Path();
        std::filesystem::create_directory(folder / "Data");
    }
    void TearDown() override
    {
        ResetTaskListForTesting();
        ResetWorkspaceForTesting();
    }

    // The lists as a redraw leaves them: every task on its days, nothing ticked.
    static CellLists Draw(DateTime month)
    {
        CellLists lists;
        const MonthCells cells = EvaluateMonth(TaskList, month);
        for (std::size_t c = 0; c < cells.size(); ++c)
            for (const cTask* t : cells[c])
                lists.cells[c].push_back({ ItemText(t->record), false });
        return lists;
    }

    static std::vector<std::pair<int, std::string>> Ticked(const CellLists& lists)
    {
        std::vector<std::pair<int, std::string>> ticked;
        for (int c = 0; c < CellCount; ++c)
            for (const auto& item : lists.cells[static_cast<std::size_t>(c)])
                if (item.checked)
                    ticked.emplace_back(c, item.text);
        return ticked;
    }

    static void Tick(CellLists& lists, int cell, int item) { lists.SetChecked(cell, item, true); }

    TempFolder folder;
    const DateTime march2008 = MakeDateTime(EncodeDate(2008, 3, 1), 1.0);
};

} // namespace

TEST_F(CheckMarks, FileNamesCarryMonthFirstDayAndFourDigitYear)
{
    EXPECT_EQ(CheckFileName(MakeDateTime(EncodeDate(2008, 3, 19), 13.0)), "CK03012008.cks");
    EXPECT_EQ(CheckFileName(EncodeDate(5, 11, 30)), "CK11010005.cks");
    EXPECT_EQ(CheckFileName(EncodeDate(9999, 12, 31)), "CK12019999.cks");
}

TEST_F(CheckMarks, TheSecondOfTwoTasksTickedIsOneRecordAndSurvivesAReorder)
{
    const DayNumber day = EncodeDate(2008, 3, 12); // March 2008 begins on a Saturday: cell 6 + 11
    AppendTask(MakeTask(100, "First task", day, day, OccurrenceKind::Once));
    AppendTask(MakeTask(200, "Second task", day, day, OccurrenceKind::Once));
    CellLists lists = Draw(march2008);
    Tick(lists, 17, 1);
    ASSERT_TRUE(SaveMonthChecks(lists, march2008));

    const auto path = folder / "Data" / "Default-CK03012008.cks";
    EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char> { 17, 0, 0, 0, 200, 0, 0, 0 }));

    // The day's tasks change order; the tick follows the id, not the position.
    cTask* second = FindTask(200);
    second->prev->next = nullptr;
    second->prev = nullptr;
    second->next = TaskList;
    TaskList->prev = second;
    TaskList = second;
    CellLists again = Draw(march2008);
    LoadMonthChecks(again, march2008);
    EXPECT_EQ(Ticked(again),
        (std::vector<std::pair<int, std::string>> { { 17, "Second task            id200" } }));
}

TEST_F(CheckMarks, ATickOnTheThirdOfAnEveryDayTaskStaysOnTheThird)
{
    AppendTask(MakeTask(7, "Every day", EncodeDate(2008, 1, 1), EncodeDate(2008, 12, 31),
        OccurrenceKind::Daily, 0x7F));
    CellLists lists = Draw(march2008);
    const int third = MonthLayout::Of(march2008).CellOfDay(3);
    Tick(lists, third, 0);
    ASSERT_TRUE(SaveMonthChecks(lists, march2008));

    DateTime april = march2008;
    ShiftMonth(april, +1);
    CellLists aprilLists = Draw(april);
    LoadMonthChecks(aprilLists, april);
    EXPECT_TRUE(Ticked(aprilLists).empty());

    CellLists back = Draw(march2008);
    LoadMonthChecks(back, march2008);
    EXPECT_EQ(Ticked(back),
        (std::vector<std::pair<int, std::string>> { { third, "Every day            id7" } }));
}

TEST_F(CheckMarks, NothingTickedDeletesTheMonthsFile)
{
    const auto path = folder / "Data" / "Default-CK03012008.cks";
    WriteBytes(path, { 14, 0, 0, 0, 200, 0, 0, 0 });
    ASSERT_TRUE(SaveMonthChecks(Draw(march2008), march2008));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CheckMarks, ForeignAndStaleRecordsAreSkippedAndDroppedAtTheNextSave)
{
    const DayNumber day = EncodeDate(2008, 3, 1); // a Saturday: cell 6
    AppendTask(MakeTask(300, "Kept task", day, day, OccurrenceKind::Once));
    const auto path = folder / "Data" / "Default-CK03012008.cks";
    WriteBytes(path,
        EncodeCheckMarks(std::vector<CheckMarkRecord> {
            { 6, 999 }, // a deleted task
            { -1, 300 }, // cells outside the grid must not reach a list
            { 37, 300 },
            { 2147483647, 300 },
            { 6, 300 },
        }));
    auto bytes = ReadBytes(path);
    bytes.insert(bytes.end(), { 6, 0, 0, 0 }); // 8k + 4 bytes: the last piece is ignored
    WriteBytes(path, bytes);

    CellLists lists = Draw(march2008);
    LoadMonthChecks(lists, march2008);
    EXPECT_EQ(Ticked(lists),
        (std::vector<std::pair<int, std::string>> { { 6, "Kept task            id300" } }));
    ASSERT_TRUE(SaveMonthChecks(lists, march2008));
    EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char> { 6, 0, 0, 0, 0x2C, 1, 0, 0 }));
}

TEST_F(CheckMarks, EachCalendarKeepsItsOwnFileForTheSameMonth)
{
    const DayNumber day = EncodeDate(2008, 3, 1);
    AppendTask(MakeTask(300, "Shared task", day, day, OccurrenceKind::Once));
    CellLists lists = Draw(march2008);
    Tick(lists, 6, 0);
    CurrentCalendar = "Work";
    ASSERT_TRUE(SaveMonthChecks(lists, march2008));
    CurrentCalendar = "Workshop";
    CellLists other = Draw(march2008);
    LoadMonthChecks(other, march2008);
    EXPECT_TRUE(Ticked(other).empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "Work-CK03012008.cks"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "Workshop-CK03012008.cks"));
}

TEST_F(CheckMarks, EachRecordTicksTheFirstItemWithItsIdWhetherACellHasFewRecordsOrMany)
{
    // Twelve tasks on one day, two of them sharing id 5 under different names; records for a
    // deleted task (99) and for every id. A cell with a few records is searched item by item,
    // one with many is indexed; both must tick the same items, the earlier of the two 5s.
    const DayNumber day = EncodeDate(2008, 3, 1);
    AppendTask(MakeTask(5, "Task 5", day, day, OccurrenceKind::Once));
    AppendTask(MakeTask(5, "Later 5", day, day, OccurrenceKind::Once));
    for (const std::int32_t id : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 })
        AppendTask(MakeTask(id, "Task " + std::to_string(id), day, day, OccurrenceKind::Once));
    const std::vector<CheckMarkRecord> few { { 6, 5 }, { 6, 99 }, { 6, 5 }, { 6, 19 } };
    std::vector<CheckMarkRecord> many { { 6, 99 } };
    for (const std::int32_t id : { 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5 })
        many.push_back({ 6, id });

    ASSERT_LT(few.size(), static_cast<std::size_t>(CheckMarksIndexedFrom));
    ASSERT_GE(many.size(), static_cast<std::size_t>(CheckMarksIndexedFrom));

    CellLists fewTicked = Draw(march2008);
    ApplyCheckMarks(fewTicked, few);
    EXPECT_EQ(Ticked(fewTicked),
        (std::vector<std::pair<int, std::string>> {
            { 6, "Task 5            id5" }, { 6, "Task 19            id19" } }));

    CellLists manyTicked = Draw(march2008);
    ApplyCheckMarks(manyTicked, many);
    std::vector<std::pair<int, std::string>> expected { { 6, "Task 5            id5" } };
    for (int id = 10; id <= 19; ++id)
        expected.emplace_back(
            6, "Task " + std::to_string(id) + "            id" + std::to_string(id));
    EXPECT_EQ(Ticked(manyTicked), expected);
}

TEST_F(CheckMarks, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    const auto path = folder / "Data" / "Default-CK03012008.cks";
    WriteBytes(path, { 6, 0, 0, 0, 1, 0, 0, 0 });
    const DayNumber day = EncodeDate(2008, 3, 1);
    AppendTask(MakeTask(300, "Some task", day, day, OccurrenceKind::Once));
    CellLists lists = Draw(march2008);
    Tick(lists, 6, 0);
    SetWriteFailureAfterForTesting(4);
    const FileResult result = SaveMonthChecks(lists, march2008);
    SetWriteFailureAfterForTesting(std::nullopt);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char> { 6, 0, 0, 0, 1, 0, 0, 0 }));
}

// What this process has read from files so far, as the kernel counts it.
std::uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A month holds at most one tick per task and cell; of a file larger than that (here 2 GB,
// sparse) only records that can mark an item are kept, and no more than MaxCheckMarkRecords
// are read: bounded memory and work, and the ticks at its start still show.
TEST_F(CheckMarks, AHugeFileIsReadWithinBoundsKeepingTheTicksItHolds)
{
    const DayNumber third = EncodeDate(2008, 3, 3);
    AppendTask(EveryDayTask("Every day", 300));
    AppendTask(MakeTask(301, "Once", third, third, OccurrenceKind::Once));
    const auto path = folder / "Data" / "Default-CK03012008.cks";
    const std::vector<CheckMarkRecord> records { { 6, 300 }, { 8, 301 }, { 36, 300 } };
    WriteBytes(path, EncodeCheckMarks(records));
    std::filesystem::resize_file(path, std::uintmax_t { 2 } << 30);
    constexpr std::uint64_t Slack = 1024; // one byte to see the file goes on, and /proc itself

    const std::vector<std::pair<int, std::string>> expected { { 6, ItemText(TaskList->record) },
        { 8, ItemText(TaskList->next->record) }, { 36, ItemText(TaskList->record) } };
    for (const bool throughTickBook : { false, true }) {
        SCOPED_TRACE(throughTickBook ? "the window's TickBook" : "LoadMonthChecks");
        CellLists lists = Draw(march2008);
        const std::uint64_t before = BytesReadSoFar();
        if (throughTickBook)
            EXPECT_EQ(TickBook().Show(lists, march2008), std::nullopt);
        else
            LoadMonthChecks(lists, march2008);
        EXPECT_LE(BytesReadSoFar() - before, MaxCheckMarkRecords * CheckMarkRecordSize + Slack);
        EXPECT_EQ(Ticked(lists), expected);
    }
    EXPECT_EQ(MonthCheckMarkLimit(), 74u);

    // A smaller limit reads less.
    const std::uint64_t before = BytesReadSoFar();
    EXPECT_EQ(ReadCheckMarks(path, nullptr, 2),
        (std::vector<CheckMarkRecord>(records.begin(), records.begin() + 2)));
    EXPECT_LE(BytesReadSoFar() - before, 2 * CheckMarkRecordSize + Slack);
}

// Records of a task deleted since the file was written stay in it until the month's ticks
// change; they must not take the place of the ticks of the tasks that remain.
TEST_F(CheckMarks, TicksAfterThoseOfADeletedTaskAreStillRead)
{
    AppendTask(EveryDayTask("Stays", 401));
    std::vector<CheckMarkRecord> records;
    for (int cell = 0; cell < CellCount; ++cell) {
        records.push_back({ cell, 400 }); // the deleted task, before each of the other
        records.push_back({ cell, 401 });
    }
    WriteBytes(folder / "Data" / "Default-CK03012008.cks", EncodeCheckMarks(records));
    for (const bool throughTickBook : { false, true }) {
        SCOPED_TRACE(throughTickBook ? "the window's TickBook" : "LoadMonthChecks");
        CellLists lists = Draw(march2008);
        if (throughTickBook)
            EXPECT_EQ(TickBook().Show(lists, march2008), std::nullopt);
        else
            LoadMonthChecks(lists, march2008);
        EXPECT_EQ(Ticked(lists).size(), 31u) << "every day of March";
    }
}

// A file within MonthCheckMarkLimit is read whole, as written; one past it (by a record or a
// stray byte) only for the records that can mark an item, each once. Around the limits of a
// few tasks and of a hundred or more.
TEST_F(CheckMarks, AFileIsReadWholeUpToTheLimitOfTheTasksAndFilteredPastIt)
{
    struct Case {
        const char* title;
        int tasks;
        std::size_t records;
        bool strayByte;
        bool whole;
    };
    const Case cases[] = {
        { "at the limit", 2, 74, false, true },
        { "a byte past it", 2, 74, true, false },
        { "a record past it", 2, 75, false, false },
        { "a stray byte within the limit", 3, 75, true, true },
        { "many records within the limit", 110, 4000, false, true },
        { "many records past the limit", 108, 4000, false, false },
        { "more records than a first look takes", 120, 4400, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ResetTaskListForTesting();
        for (int id = 1; id <= c.tasks; ++id)
            AppendTask(EveryDayTask("Task", id));
        // Ids 1 and 2 in turn, with a record of no task and a repeated one now and then.
        std::vector<CheckMarkRecord> records;
        for (std::size_t i = 0; i < c.records; ++i)
            records.push_back({ static_cast<std::int32_t>(i % CellCount),
                i % 10 == 9 ? 999 : static_cast<std::int32_t>(1 + i / CellCount % 2) });
        std::vector<unsigned char> bytes = EncodeCheckMarks(records);
        if (c.strayByte)
            bytes.push_back(0);
        const auto path = folder / "Data" / "Default-CK03012008.cks";
        WriteBytes(path, bytes);

        std::vector<CheckMarkRecord> usable;
        for (const CheckMarkRecord& r : records)
            if (r.taskId != 999 && std::find(usable.begin(), usable.end(), r) == usable.end())
                usable.push_back(r);
        EXPECT_EQ(ReadMonthCheckMarks(path), c.whole ? records : usable);
    }
}
