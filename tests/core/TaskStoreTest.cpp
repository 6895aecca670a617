/*
 * Checks the task list and its file together. Tests put records into the global list or write
 * their bytes to a file, then load, change and save, and compare the outcome with the encoding of
 * the records they expect. Saving depends on what was last loaded or saved: a list that hasn't
 * changed is not written, so a test that needs a real write changes the list first. The list, the
 * source of its nodes and the simulated write failure are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include "core/store/Calenderclasses.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

class TaskStore : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The list goes first, because UseNodePoolForTesting throws while nodes are live. A write
        // failure left set would make the saves of later tests fail.
        ResetTaskListForTesting();
        UseNodePoolForTesting(std::nullopt);
        SetWriteFailureAfterForTesting(std::nullopt);
    }

    static std::vector<std::int32_t> IdsInOrder()
    {
        std::vector<std::int32_t> ids;
        // Starts from FirstTask because TaskList may designate a node further on, and a walk from
        // there would miss the ones before it.
        for (const cTask* t = FirstTask(TaskList); t; t = t->next)
            ids.push_back(t->record.id);
        return ids;
    }

    TempFolder folder;
    std::filesystem::path file = folder / "Default-tasks.tsk";
};

} // namespace

TEST_F(TaskStore, RecordFieldsSitAtTheirOffsetsLittleEndian)
{
    // The values show the byte order: the id must come out as 4, 3, 2, 1, and 39315, which is
    // 0x9993, as 0x93, 0x99, 0, 0. The end day of -2 shows that a negative day is stored in two's
    // complement.
    TaskRecord r = MakeTask(0x01020304, "Dentist", 39315, -2, OccurrenceKind::OnThe, 0x41, 2, 7);
    r.reservedInt = -1;
    const TaskRecordBytes b = EncodeTaskRecord(r);
    EXPECT_EQ((std::vector<unsigned char>(b.begin(), b.begin() + 4)),
        (std::vector<unsigned char> { 4, 3, 2, 1 }));
    // Reads up to the first zero byte, so this also shows that the stored name is terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "Dentist");
    EXPECT_EQ(b[40] | b[41] << 8 | b[42] << 16 | b[43] << 24, 39315);
    EXPECT_EQ((std::vector<unsigned char>(b.begin() + 44, b.begin() + 48)),
        (std::vector<unsigned char> { 0xFE, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(b[48], 4);
    EXPECT_EQ(b[49], 0x41);
    EXPECT_EQ(b[50], 2);
    EXPECT_EQ(b[51], 7);
    EXPECT_EQ((std::vector<unsigned char>(b.begin() + 52, b.begin() + 56)),
        (std::vector<unsigned char> { 0xFF, 0xFF, 0xFF, 0xFF }));
}

TEST_F(TaskStore, LoadAndSaveKeepEveryFieldAndCleanTheNameField)
{
    TaskRecordBytes dirty = EncodeTaskRecord(
        MakeTask(1187654321, "Road trip", 39315, 39680, OccurrenceKind::Daily, 0x7F, 3, 5));
    dirty[52] = 0x78; // reservedInt is carried
    // "Road trip" takes bytes 4 to 12 and its terminator byte 13, so byte 20 belongs to the name
    // field but not to the name.
    dirty[20] = 'Z'; // bytes after the name's terminator are not
    WriteBytes(file, std::vector<unsigned char>(dirty.begin(), dirty.end()));

    ASSERT_NE(LoadTasks(file), nullptr);
    const auto copy = folder / "Copy-tasks.tsk";
    // The path differs from the one loaded, so the tasks are written although none of them
    // changed.
    ASSERT_TRUE(SaveTasks(copy));

    TaskRecordBytes expected = EncodeTaskRecord(
        MakeTask(1187654321, "Road trip", 39315, 39680, OccurrenceKind::Daily, 0x7F, 3, 5));
    expected[52] = 0x78;
    EXPECT_EQ(ReadBytes(copy), std::vector<unsigned char>(expected.begin(), expected.end()));
}

TEST_F(TaskStore, ExtensionsSitInTheZeroAreaAndEveryByteOfItIsKept)
{
    TaskRecord r = MakeTask(5, "Every other week", 39315, NoEndDay, OccurrenceKind::OnThe, 0, 4, 6);
    r.recurFlags = RecurFlag::LastWeekday | 0xA0; // and bits no version knows yet
    ASSERT_TRUE(SetInterval(r, 2));
    ASSERT_EQ(SkipDay(r, 39500), SkipChange::Done);
    ASSERT_EQ(SkipDay(r, 39400), SkipChange::Done);
    const TaskRecordBytes b = EncodeTaskRecord(r);
    // LastWeekday is the lowest bit, so with 0xA0 the byte is 0xA1: unknown bits are stored beside
    // the known one.
    EXPECT_EQ(b[37], 0xA1);
    EXPECT_EQ(b[38], 2);
    EXPECT_EQ(b[39], 2);
    EXPECT_EQ(b[56] | b[57] << 8 | b[58] << 16 | b[59] << 24, 39400) << "ascending";
    EXPECT_EQ(b[60] | b[61] << 8 | b[62] << 16 | b[63] << 24, 39500);
    EXPECT_EQ(b[44] | b[45] << 8 | b[46] << 16 | b[47] << 24, EncodeDate(9999, 12, 31));
    EXPECT_EQ(b[50], 4) << "the last is stored as the 4th";

    // Foreign bytes anywhere in the area, a count beyond what fits, a slot after the last one
    // in use: all written back as read, through a load, a change of another task and a save.
    TaskRecordBytes foreign = b;
    // Bytes 56 to 439 hold 96 days of four bytes each, so a count of 200 has to be capped when the
    // days are read, while the byte itself stays 200. The interval of 250 is above the 99 that
    // SetInterval accepts. Byte 300 starts slot 61 and byte 439 ends slot 95, both far behind the
    // two slots in use.
    foreign[38] = 250;
    foreign[39] = 200;
    foreign[300] = 0x5A;
    foreign[439] = 0xEE;
    std::vector<unsigned char> bytes(foreign.begin(), foreign.end());
    const TaskRecordBytes plain = EncodeTaskRecord(EveryDayTask("Plain", 6));
    bytes.insert(bytes.end(), plain.begin(), plain.end());
    WriteBytes(file, bytes);
    LoadTasks(file);
    EXPECT_EQ(SkippedDays(TaskList->record).size(), MaxSkippedDays);
    // Without a change the save would write nothing, and the test would only read back the bytes
    // it put there itself.
    AppendTask(MakeTask(7, "Added", 1, 1, OccurrenceKind::Once));
    ASSERT_TRUE(SaveTasks(file));
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 3 * TaskRecordSize);
    EXPECT_EQ(std::vector<unsigned char>(saved.begin(), saved.begin() + 2 * TaskRecordSize), bytes);
}

TEST_F(TaskStore, AFileWithEveryExtensionReadsBackEqual)
{
    std::vector<TaskRecord> tasks;
    // The six records reach from no extensions to full ones: intervals are 1, 20, 39, 58, 77 and
    // 96, and skipped days number 0, 3, 6, 9, 12 and the maximum. The weekday bits are 0x11, 0x22
    // and 0x44 in turn, which stay within seven bits.
    for (int i = 0; i < 6; ++i) {
        TaskRecord r = MakeTask(100 + i, "Extended " + std::to_string(i), 46000 + i, NoEndDay,
            static_cast<OccurrenceKind>(i), static_cast<std::uint8_t>(0x11 << (i % 3)), 4,
            static_cast<std::int8_t>(1 + i));
        ASSERT_TRUE(SetInterval(r, 1 + 19 * i));
        r.recurFlags = static_cast<std::uint8_t>(i);
        // Days are added from the latest backwards, so each new one has to be put in before those
        // already there to keep them ascending.
        for (std::size_t k = 0; k < (i == 5 ? MaxSkippedDays : std::size_t(i) * 3); ++k)
            ASSERT_EQ(SkipDay(r, 47000 - static_cast<DayNumber>(k * 7)), SkipChange::Done);
        tasks.push_back(r);
    }
    // Through the node built from a record (a new task) and through the file.
    for (const TaskRecord& r : tasks)
        AppendTask(r);
    ASSERT_TRUE(SaveTasks(file));
    const std::vector<unsigned char> written = ReadBytes(file);
    EXPECT_EQ(written, TaskFileBytes(tasks));
    LoadTasks(file);
    std::vector<TaskRecord> loaded;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        loaded.push_back(t->record);
    EXPECT_EQ(TaskFileBytes(loaded), written);
    EXPECT_EQ(SkippedDays(loaded[5]).size(), MaxSkippedDays);
    EXPECT_EQ(IntervalOf(loaded[5]), 96);
}

TEST_F(TaskStore, AFileOfTheOriginalFormatIsByteIdenticalAfterARoundTrip)
{
    // Records as the original program writes them, every field varied; a change elsewhere
    // makes the save write them all again.
    std::vector<TaskRecord> tasks;
    // The fixed seed lets a failure repeat with the same build. Another compiler or library may
    // give other records, since C++ leaves open the order in which the arguments below are
    // evaluated and how the distribution maps the numbers.
    std::mt19937 random(440);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 50; ++i) {
        // Kinds from -3 to 8 and days far before the calendar's start include values that no rule
        // covers. Loading has to carry them as they are, because correcting them would change the
        // file.
        TaskRecord r = MakeTask(pick(-2000000000, 2000000000),
            std::string(pick(5, 32), 'a' + i % 26), pick(-700000, 2958465), pick(-700000, 2958465),
            static_cast<OccurrenceKind>(pick(-3, 8)), static_cast<std::uint8_t>(pick(0, 127)),
            static_cast<std::int8_t>(pick(0, 5)), static_cast<std::int8_t>(pick(0, 8)));
        r.reservedInt = pick(-5, 5);
        tasks.push_back(r);
    }
    const std::vector<unsigned char> original = TaskFileBytes(tasks);
    WriteBytes(file, original);
    LoadTasks(file);
    AppendTask(MakeTask(1, "Added", 1, 1, OccurrenceKind::Once));
    ASSERT_TRUE(SaveTasks(file));
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), original.size() + TaskRecordSize);
    EXPECT_EQ(std::vector<unsigned char>(saved.begin(), saved.begin() + original.size()), original);
}

TEST(TaskRecordExtensions, IntervalAndSkippedDaysKeepTheirBounds)
{
    TaskRecord r;
    // A refused interval must leave the record alone, which the check after the loop shows for all
    // three at once.
    for (const int n : { 0, 100, -1 })
        EXPECT_FALSE(SetInterval(r, n)) << n;
    EXPECT_EQ(r.interval, 0);
    EXPECT_TRUE(SetInterval(r, 99));
    EXPECT_EQ(IntervalOf(r), 99);
    EXPECT_TRUE(SetInterval(r, 1));
    EXPECT_EQ(r.interval, 0) << "every one is the original format's zero";

    // With 96 slots this skips days 905 to 1000, so 950 and 951, used below, are both among them.
    for (std::size_t k = 0; k < MaxSkippedDays; ++k)
        ASSERT_EQ(SkipDay(r, 1000 - static_cast<DayNumber>(k)), SkipChange::Done);
    EXPECT_GE(MaxSkippedDays, 60u);
    // Full is for a new day only: a day already skipped gives Unchanged even when no slot is left,
    // so repeating a skip is not reported as a lack of room.
    EXPECT_EQ(SkipDay(r, 5000), SkipChange::Full);
    EXPECT_FALSE(IsSkippedDay(r, 5000));
    EXPECT_EQ(SkipDay(r, 1000), SkipChange::Unchanged);
    const std::span<const DayNumber> days = SkippedDays(r);
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
    // The days after 950 each move down one slot, so the last slot has to be cleared. A day left
    // there would go into the file, since the whole area is written, also beyond the count.
    EXPECT_EQ(RestoreDay(r, 950), SkipChange::Done);
    EXPECT_EQ(RestoreDay(r, 950), SkipChange::Unchanged);
    EXPECT_FALSE(IsSkippedDay(r, 950));
    EXPECT_TRUE(IsSkippedDay(r, 951));
    EXPECT_EQ(SkippedDays(r).size(), MaxSkippedDays - 1);
    EXPECT_EQ(r.skipped[MaxSkippedDays - 1], 0) << "the freed slot";
    EXPECT_EQ(SkipDay(r, 5000), SkipChange::Done);
    EXPECT_EQ(SkippedDays(r).back(), 5000);
}

TEST(TaskRecordExtensions, TheSkippedDayTailIsHeldOnlyWhileSomeOfItsBytesIsNotZero)
{
    TaskRecordBytes bytes = EncodeTaskRecord(EveryDayTask("Plain", 6));
    EXPECT_FALSE(DecodeTaskRecord(bytes).skipped.Held());

    // Whether the tail is held goes by its bytes and not by skipCount. Going by the count would
    // lose this byte at the next save.
    bytes[439] = 0xEE; // beyond skipCount, which is zero
    TaskRecord foreign = DecodeTaskRecord(bytes);
    EXPECT_TRUE(foreign.skipped.Held());
    EXPECT_EQ(EncodeTaskRecord(foreign), bytes);
    // Decoding into a record that holds a tail takes the new record's tail, zero or not.
    DecodeTaskRecordInto(EncodeTaskRecord(EveryDayTask("Plain", 6)), foreign);
    EXPECT_FALSE(foreign.skipped.Held());
    // Slots can be read from a record that holds no tail, and they give zero.
    EXPECT_EQ(foreign.skipped[95], 0);

    TaskRecord r = EveryDayTask("Skips", 7);
    ASSERT_EQ(SkipDay(r, 900), SkipChange::Done);
    EXPECT_TRUE(r.skipped.Held());
    // A copy holds days of its own.
    TaskRecord copy = r;
    ASSERT_EQ(SkipDay(copy, 800), SkipChange::Done);
    EXPECT_EQ(std::vector<DayNumber>(SkippedDays(r).begin(), SkippedDays(r).end()),
        std::vector<DayNumber> { 900 });
    // Assignment replaces the tail the target already has: the copy goes from days 800 and 900 to
    // 900 alone.
    copy = r;
    EXPECT_EQ(SkippedDays(copy).size(), 1u);
    // Taking out the only day clears its slot, and with no other byte set the tail is let go. The
    // copy made above keeps its day, as the last check shows.
    EXPECT_EQ(RestoreDay(r, 900), SkipChange::Done);
    EXPECT_FALSE(r.skipped.Held()) << "every byte zero again";
    EXPECT_EQ(SkippedDays(copy).front(), 900);
}

struct UnchangedCase {
    const char* title;
    std::vector<unsigned char> bytes; // the file as found; empty: no file
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// UnchangedCase. Without it, a failure would show the raw bytes of the struct instead of the
// title.
void PrintTo(const UnchangedCase& c, std::ostream* out)
{
    *out << c.title;
}

// Gives each case of the table the folder, the file and the resets of TaskStore.
class UnchangedTaskFile : public TaskStore, public ::testing::WithParamInterface<UnchangedCase> { };

// Saving the tasks as they were loaded writes nothing, whatever loading made of the bytes;
// the first real change writes the file as the program writes it.
TEST_P(UnchangedTaskFile, IsNotRewrittenUntilTheTasksChange)
{
    const std::vector<unsigned char>& found = GetParam().bytes;
    if (!found.empty()) {
        WriteBytes(file, found);
        // Puts the write time far into the past, so that a rewrite would show even if it stored
        // the same bytes. A fresh file could be rewritten within the same tick of the clock.
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }
    const auto timeFound = found.empty() ? std::filesystem::file_time_type {}
                                         : std::filesystem::last_write_time(file);
    LoadTasks(file);
    const std::vector<std::int32_t> ids = IdsInOrder();

    SetWriteFailureAfterForTesting(0); // would any write happen, it would fail
    EXPECT_TRUE(SaveTasks(file));
    // A piece shorter than one record loads as an empty list, and saving a list that was emptied
    // deletes the file. Here nothing was changed, so the piece has to stay.
    ASSERT_EQ(std::filesystem::exists(file), !found.empty());
    if (!found.empty()) {
        EXPECT_EQ(ReadBytes(file), found);
        EXPECT_EQ(std::filesystem::last_write_time(file), timeFound);
    }

    // A change that fails to be written leaves the file as it was: undone, it is nothing to
    // write again.
    AppendTask(MakeTask(99, "Added", 1, 1, OccurrenceKind::Once));
    EXPECT_FALSE(SaveTasks(file));
    RemoveTask(FindTask(99));
    // Writes are still set to fail, so success means that none was tried: the save compares the
    // tasks with those last loaded or saved, and an edit that was undone doesn't count.
    EXPECT_TRUE(SaveTasks(file));

    SetWriteFailureAfterForTesting(std::nullopt);
    AppendTask(MakeTask(99, "Added", 1, 1, OccurrenceKind::Once));
    ASSERT_TRUE(SaveTasks(file));
    // Taken from the loaded records and not from the bytes found, because loading may have dropped
    // some of those, such as a trailing piece.
    std::vector<TaskRecord> expected;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        expected.push_back(t->record);
    EXPECT_EQ(ReadBytes(file), TaskFileBytes(expected));
    EXPECT_EQ(IdsInOrder().size(), ids.size() + 1);

    // Written, the new state is what the file holds: saving again writes nothing.
    const auto timeWritten = std::filesystem::last_write_time(file);
    // The time alone could miss a rewrite within the same tick of the clock, but a save that tried
    // to write would now fail.
    SetWriteFailureAfterForTesting(0);
    EXPECT_TRUE(SaveTasks(file));
    EXPECT_EQ(std::filesystem::last_write_time(file), timeWritten);
}

std::vector<unsigned char> WithTail(std::vector<unsigned char> bytes, std::size_t extra)
{
    bytes.resize(bytes.size() + extra, 0x5A);
    return bytes;
}

std::vector<unsigned char> Normalised()
{
    TaskRecordBytes dirty = EncodeTaskRecord(MakeTask(1, "Dirty", 1, 1, OccurrenceKind::Once));
    // Loading drops this byte but keeps the one set next, which lies in the last skipped day slot.
    // The list in memory therefore encodes differently from the file although no task was changed.
    dirty[20] = 'Z'; // after the name's terminator
    dirty[439] = 0xEE; // in the unused tail
    const auto clean = TaskFileBytes({ MakeTask(2, "Clean", 1, 1, OccurrenceKind::Once) });
    // Sized once: GCC's optimiser misreads a growing copy of the record as out of bounds.
    std::vector<unsigned char> bytes(dirty.size() + clean.size());
    // The inner copy returns the position behind the first record, which is where the outer one
    // puts the second.
    std::copy(clean.begin(), clean.end(), std::copy(dirty.begin(), dirty.end(), bytes.begin()));
    return bytes;
}

const std::vector<unsigned char> twoTasks
    = TaskFileBytes({ MakeTask(1, "First", 1, 1, OccurrenceKind::Once),
        MakeTask(2, "Second", 1, 1, OccurrenceKind::Once) });

// The titles become parts of the test names, so each has to be unique and made of letters, digits
// or underscores only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Files, UnchangedTaskFile,
    ::testing::Values(UnchangedCase { "AsTheProgramWritesIt", twoTasks },
        UnchangedCase { "WithATrailingPiece", WithTail(twoTasks, 100) },
        UnchangedCase { "WithBytesThatLoadingNormalises", Normalised() },
        UnchangedCase { "OnlyAPieceOfARecord", WithTail({}, 439) },
        UnchangedCase { "NotThere", {} }),
    [](const ::testing::TestParamInfo<UnchangedCase>& info) { return info.param.title; });

TEST_F(TaskStore, AReorderIsAChangeToWrite)
{
    WriteBytes(file, twoTasks);
    LoadTasks(file);
    // Puts task 1 after task 2. Both records stay as they were, so the change is found only if the
    // save compares their order too.
    ASSERT_TRUE(MoveTaskBeside(1, 2, true));
    ASSERT_TRUE(SaveTasks(file));
    EXPECT_EQ(ReadBytes(file),
        TaskFileBytes({ MakeTask(2, "Second", 1, 1, OccurrenceKind::Once),
            MakeTask(1, "First", 1, 1, OccurrenceKind::Once) }));
}

TEST_F(TaskStore, AnotherSkippedDayInTheSameSlotIsAChangeToWrite)
{
    TaskRecord r = EveryDayTask("Skips", 7);
    ASSERT_EQ(SkipDay(r, 900), SkipChange::Done);
    WriteTaskFile(file, { r });
    LoadTasks(file);
    // Edits the loaded record in place. The count is 1 before and after, and the day sits in the
    // first slot both times, so the save has to compare the skipped days themselves to notice.
    ASSERT_EQ(RestoreDay(TaskList->record, 900), SkipChange::Done);
    ASSERT_EQ(SkipDay(TaskList->record, 901), SkipChange::Done);
    ASSERT_TRUE(SaveTasks(file));
    ASSERT_EQ(RestoreDay(r, 900), SkipChange::Done);
    ASSERT_EQ(SkipDay(r, 901), SkipChange::Done);
    EXPECT_EQ(ReadBytes(file), TaskFileBytes({ r })) << "only the skipped day differs";
}

TEST(TaskRecordKind, EveryKindButOnceRecursAlsoOneThisProgramDoesNotKnow)
{
    // The outcome depends only on whether the kind is zero, which is Once. Kinds 1 to 5 are known,
    // while 6 and -1 stand for those a file may carry from elsewhere.
    const std::pair<std::int8_t, bool> cases[] = { { 0, false }, { 1, true }, { 2, true },
        { 3, true }, { 4, true }, { 5, true }, { 6, true }, { -1, true } };
    for (const auto& [kind, recurring] : cases) {
        TaskRecord record;
        record.kind = kind;
        EXPECT_EQ(IsRecurring(record), recurring) << int(kind);
    }
}

TEST_F(TaskStore, ANameWithoutTerminatorIsCutTo32Characters)
{
    TaskRecordBytes b = EncodeTaskRecord(MakeTask(7, "x", 1, 1, OccurrenceKind::Once));
    // Fills the whole name field, bytes 4 to 36, so no zero byte ends it. Byte 36 gets the 33rd
    // letter, a G since 32 % 26 is 6, and the name has to stop before it, at F.
    for (int i = 4; i < 37; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<unsigned char>('A' + (i - 4) % 26);
    b[37] = 'Q'; // reservedByte: must not leak into the name
    const TaskRecord r = DecodeTaskRecord(b);
    EXPECT_EQ(r.Name(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
    EXPECT_EQ(r.Name().size(), 32u);
}

TEST_F(TaskStore, OnlyWholeRecordsLoadInFileOrder)
{
    const auto two = TaskFileBytes({ MakeTask(20, "Second", 1, 2, OccurrenceKind::Once),
        MakeTask(10, "First", 1, 2, OccurrenceKind::Once) });
    // Each extra is less than a record of 440 bytes: with 439 the file has 1319 bytes, which is
    // still two whole records. The ids descend, so sorting them on load would show.
    for (const std::size_t extra : { 0u, 120u, 439u }) {
        auto bytes = two;
        bytes.resize(bytes.size() + extra, 0x5A);
        WriteBytes(file, bytes);
        LoadTasks(file);
        EXPECT_EQ(IdsInOrder(), (std::vector<std::int32_t> { 20, 10 }))
            << "file of " << bytes.size() << " bytes";
    }
}

TEST_F(TaskStore, LoadReplacesTheListAlsoWhenTheFileIsMissing)
{
    // Gives the load something to replace. A missing file counts as an empty calendar and not as
    // an error, and the old task must go, or it would appear in the calendar just opened.
    AppendTask(MakeTask(1, "Old one", 1, 1, OccurrenceKind::Once));
    LoadResult result;
    EXPECT_EQ(LoadTasks(folder / "none.tsk", &result), nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(TaskList, nullptr);
}

TEST_F(TaskStore, AFileThatCannotBeReadIsReportedAndGivesAnEmptyList)
{
    std::filesystem::create_directory(file); // opens, but reading fails
    AppendTask(MakeTask(1, "Old one", 1, 1, OccurrenceKind::Once));
    LoadResult result;
    LoadTasks(file, &result);
    // An unreadable file and a missing one both leave an empty list, so a caller has to look at ok
    // to tell them apart.
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(file.string()), std::string::npos);
    EXPECT_EQ(TaskList, nullptr);
}

TEST_F(TaskStore, AFileOfMoreThanAMillionTasksIsRefusedNotCut)
{
    WriteBytes(file, TaskFileBytes({ MakeTask(1, "First task", 1, 1, OccurrenceKind::Once) }));
    // Makes the file one record longer than the limit, with the added bytes reading as zeros. It
    // is refused as a whole because a list cut at the limit would lose the remaining tasks at the
    // next save.
    std::filesystem::resize_file(
        file, (MaxTaskFileRecords + 1) * TaskRecordSize); // sparse: no disk used
    LoadResult result;
    LoadTasks(file, &result);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("not loaded"), std::string::npos) << result.error;
    EXPECT_EQ(TaskList, nullptr);
}

TEST_F(TaskStore, SavingAnEmptyListDeletesTheFile)
{
    WriteBytes(file, TaskFileBytes({ MakeTask(1, "Gone soon", 1, 1, OccurrenceKind::Once) }));
    LoadTasks(file);
    // The list was loaded with one task, so emptying it is a change. The file is then removed and
    // not left behind with no bytes.
    RemoveTask(TaskList);
    EXPECT_TRUE(SaveTasks(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(SaveTasks(file)) << "a missing file is no error";
    EXPECT_EQ(LoadTasks(file), nullptr);
}

TEST_F(TaskStore, AFailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    const auto old = TaskFileBytes({ MakeTask(1, "Keep me", 1, 1, OccurrenceKind::Once),
        MakeTask(2, "And me", 1, 1, OccurrenceKind::Once) });
    WriteBytes(file, old);
    LoadTasks(file);
    AppendTask(MakeTask(3, "New task", 1, 1, OccurrenceKind::Once));

    SetWriteFailureAfterForTesting(500); // the disk fills up inside the second record
    const FileResult result = SaveTasks(file);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(file.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(file), old);
    // Counts the entries of the folder, which must be the task file alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no temporary file is left";
    EXPECT_EQ(IdsInOrder(), (std::vector<std::int32_t> { 1, 2, 3 }))
        << "nothing in memory is dropped";

    // Saving doesn't create a missing folder but fails with the path in its message.
    const FileResult noFolder = SaveTasks(folder / "missing" / "x.tsk");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.error.find("missing"), std::string::npos);
}

// A large calendar is written in pieces: the file holds every record in order, and a disk that
// fills up in a later piece leaves the old file whole.
TEST_F(TaskStore, ASaveOfManyPiecesWritesEveryRecordOrKeepsTheOldFile)
{
    std::vector<TaskRecord> tasks;
    for (std::int32_t id = 1; id <= 1500; ++id) {
        tasks.push_back(MakeTask(id, "Task " + std::to_string(id), id, id + 400,
            static_cast<OccurrenceKind>(id % 6), static_cast<std::uint8_t>(id % 128)));
        // Every seventh task gets a skipped day, so records with and without a tail are mixed
        // throughout the pieces.
        if (id % 7 == 0) {
            ASSERT_EQ(SkipDay(tasks.back(), id + 14), SkipChange::Done);
        }
    }
    const std::vector<unsigned char> old = TaskFileBytes({ tasks.front() });
    WriteBytes(file, old);
    LoadTasks(file);
    // Takes out the one task that was loaded, so that after the appends the list holds exactly the
    // records of tasks, in their order.
    RemoveTask(TaskList);
    for (const TaskRecord& r : tasks)
        AppendTask(r);

    // That is 528003 bytes: 1200 whole records and three bytes of the next, out of 660000 for all
    // 1500.
    SetWriteFailureAfterForTesting(1200 * TaskRecordSize + 3);
    EXPECT_FALSE(SaveTasks(file).ok);
    EXPECT_EQ(ReadBytes(file), old);
    SetWriteFailureAfterForTesting(std::nullopt);
    ASSERT_TRUE(SaveTasks(file));
    EXPECT_EQ(ReadBytes(file), TaskFileBytes(tasks));
}

TEST_F(TaskStore, FindTaskTakesTheFirstOfTwoEqualIds)
{
    AppendTask(MakeTask(5, "Five", 1, 1, OccurrenceKind::Once));
    // AppendTask accepts an id that is already taken. The node itself is kept for the comparison,
    // because the id can't tell the two apart.
    cTask* first = AppendTask(MakeTask(9, "Nine A", 1, 1, OccurrenceKind::Once));
    AppendTask(MakeTask(9, "Nine B", 1, 1, OccurrenceKind::Once));
    EXPECT_EQ(FindTask(9), first);
    EXPECT_EQ(FindTask(4), nullptr);
}

TEST_F(TaskStore, RemovingTheDesignatedNodeMovesTaskListAndKeepsTheListWhole)
{
    struct Case {
        int designated; // index of the node TaskList designates, also the one removed
        int listSize;
        int expectedDesignated; // index in the original list, -1 for null
    };
    // The node after the removed one takes over: in a list of three, removing index 1 gives 2 and
    // removing 0 gives 1. Removing the last, 2, falls back to the one before it, 1, and removing
    // the only node leaves null.
    for (const Case c :
        { Case { 1, 3, 2 }, Case { 2, 3, 1 }, Case { 0, 3, 1 }, Case { 0, 1, -1 } }) {
        std::vector<cTask*> nodes;
        for (int i = 0; i < c.listSize; ++i)
            nodes.push_back(
                AppendTask(MakeTask(i, "Task " + std::to_string(i), 1, 1, OccurrenceKind::Once)));
        TaskList = nodes[static_cast<std::size_t>(c.designated)];
        RemoveTask(TaskList);
        EXPECT_EQ(TaskList,
            c.expectedDesignated < 0 ? nullptr
                                     : nodes[static_cast<std::size_t>(c.expectedDesignated)]);
        std::vector<std::int32_t> expected;
        for (int i = 0; i < c.listSize; ++i)
            if (i != c.designated)
                expected.push_back(i);
        EXPECT_EQ(IdsInOrder(), expected);
        if (TaskList) {
            // A walk along next can't reveal a broken prev link, so the list is also counted from
            // its tail back to its head.
            int backwards = 0;
            cTask* tail = FirstTask(TaskList);
            while (tail->next)
                tail = tail->next;
            for (; tail; tail = tail->prev)
                ++backwards;
            EXPECT_EQ(backwards, c.listSize - 1) << "prev links agree with next links";
        }
        // Each case appends to the same global list, so tasks left here would join those of the
        // next case.
        ResetTaskListForTesting();
    }
}

TEST_F(TaskStore, AMovedTaskStandsBesideItsTargetWithTheListWhole)
{
    struct Case {
        const char* title;
        std::vector<std::int32_t> list;
        std::int32_t moved;
        std::int32_t target;
        bool after;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        { "first down after the last", { 1, 2, 3 }, 1, 3, true, { 2, 3, 1 } },
        { "last up before the first", { 1, 2, 3 }, 3, 1, false, { 3, 1, 2 } },
        { "past a task of another day", { 1, 9, 2 }, 2, 1, false, { 2, 1, 9 } },
        { "down within the middle", { 1, 2, 3, 4 }, 2, 3, true, { 1, 3, 2, 4 } },
        { "target missing", { 1, 2, 3 }, 1, 7, true, { 1, 2, 3 } },
        { "moved missing", { 1, 2, 3 }, 7, 1, false, { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        for (const std::int32_t id : c.list)
            AppendTask(MakeTask(id, "Task " + std::to_string(id), 1, 1, OccurrenceKind::Once));
        // If the designated node moves, the head must still be reachable from its new place. When
        // no task has the moved id, TaskList stays as the appends left it.
        TaskList = FindTask(c.moved) ? FindTask(c.moved) : TaskList; // designating the moved node
        MoveTaskBeside(c.moved, c.target, c.after);
        EXPECT_EQ(IdsInOrder(), c.expected) << c.title;
        cTask* tail = FirstTask(TaskList);
        while (tail->next)
            tail = tail->next;
        std::vector<std::int32_t> backwards;
        // The walk runs from the tail, so putting each id in front gives list order again.
        for (; tail; tail = tail->prev)
            backwards.insert(backwards.begin(), tail->record.id);
        EXPECT_EQ(backwards, c.expected) << c.title << ": prev links agree with next links";
        ResetTaskListForTesting();
    }
}

TEST_F(TaskStore, ANewTaskGoesAfterAllOthersWhereverTaskListPoints)
{
    AppendTask(MakeTask(1, "One", 1, 1, OccurrenceKind::Once));
    cTask* second = AppendTask(MakeTask(2, "Two", 1, 1, OccurrenceKind::Once));
    AppendTask(MakeTask(3, "Three", 1, 1, OccurrenceKind::Once));
    // AppendTask has to find the end from a node in the middle. Linking the new task directly
    // behind this one would give 1, 2, 4, 3.
    TaskList = second;
    AppendTask(MakeTask(4, "Four", 1, 1, OccurrenceKind::Once));
    EXPECT_EQ(IdsInOrder(), (std::vector<std::int32_t> { 1, 2, 3, 4 }));
    ASSERT_TRUE(SaveTasks(file));
    LoadTasks(file);
    EXPECT_EQ(IdsInOrder(), (std::vector<std::int32_t> { 1, 2, 3, 4 }));
}

TEST_F(TaskStore, AFreeIdIsTheWantedOneOrTheNextNumberNoTaskCarries)
{
    EXPECT_EQ(FreeTaskId(1'200'000'000), 1'200'000'000) << "empty calendar";
    for (std::int32_t id : { 1'200'000'000, 1'200'000'001, 1'200'000'003, INT32_MAX })
        AppendTask(MakeTask(id, "Taken", 1, 1, OccurrenceKind::Once));
    EXPECT_EQ(FreeTaskId(1'199'999'999), 1'199'999'999);
    // The search goes up one number at a time: 1200000000 and 1200000001 are taken, so the next
    // one is free.
    EXPECT_EQ(FreeTaskId(1'200'000'000), 1'200'000'002);
    EXPECT_EQ(FreeTaskId(1'200'000'003), 1'200'000'004);
    // Adding one to INT32_MAX as a signed number is undefined in C++, so the step has to wrap on
    // purpose and go on from the lowest id.
    EXPECT_EQ(FreeTaskId(INT32_MAX), INT32_MIN) << "wraps instead of overflowing";
}

TEST_F(TaskStore, NodesFromThePoolOrTheHeapHoldTheSameCalendar)
{
    // Every build but the sanitizers' takes nodes from the pool; both sources run here, so the
    // sanitizers check the pool's code as well. Ten thousand tasks make the pool grow from small
    // blocks to one in huge pages.
    std::vector<TaskRecord> tasks;
    for (std::int32_t id = 1; id <= 10'000; ++id)
        tasks.push_back(MakeTask(id, "Task " + std::to_string(id), id, id + 7,
            static_cast<OccurrenceKind>(id % 6), static_cast<std::uint8_t>(id % 128)));
    std::vector<std::int32_t> expectedIds;
    for (std::int32_t id = 1; id <= 10'000; ++id)
        if (id != 1 && id != 5'000)
            expectedIds.push_back(id);
    expectedIds.push_back(20'000);

    for (const bool pool : { true, false }) {
        SCOPED_TRACE(pool ? "pool" : "heap");
        // Works only while no node is live, which is why each round ends by resetting the list.
        UseNodePoolForTesting(pool);
        // Written anew in each round, because the save below replaces the file with the changed
        // calendar.
        WriteTaskFile(file, tasks);
        ASSERT_EQ(LoadTasks(file), TaskList);
        RemoveTask(FindTask(5'000));
        RemoveTask(FindTask(1));
        AppendTask(MakeTask(20'000, "Appended after two left", 3, 3, OccurrenceKind::Once));
        EXPECT_EQ(IdsInOrder(), expectedIds);
        ASSERT_TRUE(SaveTasks(file));
        const std::vector<TaskRecord> saved = ReadTaskFile(file);
        ASSERT_EQ(saved.size(), expectedIds.size());
        // With task 1 gone, task 2 is at index 0 and task 4999 at 4997. Task 5000 is gone too, so
        // 5001 follows directly at 4998.
        EXPECT_EQ(saved[4'997].Name(), "Task 4999");
        EXPECT_EQ(saved[4'998].Name(), "Task 5001");
        EXPECT_EQ(saved.back().Name(), "Appended after two left");
        // Changing the source now would have nodes from one source released through the other, so
        // the call must refuse and leave the list as it is.
        EXPECT_THROW(UseNodePoolForTesting(!pool), std::logic_error) << "nodes live";
        ResetTaskListForTesting();
    }
}
