// Import: files in other programs' styles become the expected tasks and refusals; our own
// export comes back task for task; a file that is no iCalendar changes nothing.
#include "core/ical/IcalImport.h"

#include "core/ical/IcalExport.h"
#include "core/month/CheckMarks.h"
#include "core/store/Occurrence.h"
#include "ical/IcalTestSupport.h"
#include "support/TaskFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// Feeds iCalendar text to ReadIcs and checks the plan it gives, which holds the tasks to import
// and the refusals with their reasons; ApplyImport then carries a plan out where a test goes that
// far. The round trips list the fixture's tasks, export them and read the same text back.
// TaskList, CurrentCalendar and the Data folder are shared global state, so the order of opening,
// exporting, resetting and importing matters. MarkedFiles and Unmarked take the place of the memo
// converters in the two directions.
DayNumber D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// Read as binary so that the line ends, CR LF or bare LF, reach the reader as they stand in the
// file. A file that cannot be opened gives an empty text.
std::string FileText(const std::string& name)
{
    std::ifstream in(std::string(TALLOWIN_ICAL_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Memo "RTF" in these tests is the plain text itself, marked, so a test can tell it apart.
std::vector<std::vector<unsigned char>> MarkedFiles(const std::vector<std::string>& texts)
{
    std::vector<std::vector<unsigned char>> files;
    for (const std::string& text : texts) {
        // Seven characters go before the text and one after it; Unmarked counts on exactly these.
        const std::string rtf = "{\\rtf1 " + text + "}";
        files.emplace_back(rtf.begin(), rtf.end());
    }
    return files;
}

// Undoes MarkedFiles, one text for each file in the same order. A file under 8 bytes cannot hold
// the mark and gives an empty text, which keeps the positions matched.
std::vector<std::string> Unmarked(const std::vector<std::vector<unsigned char>>& files)
{
    std::vector<std::string> texts;
    for (const auto& file : files) {
        std::string text(file.begin(), file.end());
        // For "{\rtf1 hi}" the size is 10, so 2 characters are taken from position 7: "hi".
        texts.push_back(text.size() >= 8 ? text.substr(7, text.size() - 8) : std::string());
    }
    return texts;
}

// Looks for the stored name, in Windows-1252 and with any padding, so "Gym" has to be asked for as
// "Gym  ". The first match is given, or null; it points into the plan and must not outlive it.
const ical::ImportedTask* Named(const ical::ImportPlan& plan, std::string_view name)
{
    for (const ical::ImportedTask& t : plan.tasks)
        if (t.record.Name() == name)
            return &t;
    return nullptr;
}

// Looks for the summary as the file gives it, not for the name made from it. "(imported)" means
// only that no refusal has this summary, which is also the answer for one the file does not
// contain.
std::string ReasonFor(const ical::ImportPlan& plan, std::string_view summary)
{
    for (const ical::Refusal& r : plan.refused)
        if (r.summary == summary)
            return r.reason;
    return "(imported)";
}

TEST(IcalImport, ShouldReadAGoogleStyleFileWithZonesFoldsAndAlarms)
{
    const IcalFolder open;
    const ical::ImportPlan plan = ical::ReadIcs(FileText("google-style.ics"), TaskList);
    ASSERT_TRUE(plan) << plan.error;
    ASSERT_EQ(plan.tasks.size(), 4U);

    // 23:00 in New York; UNTIL 03:59:59 UTC is 22:59:59 there on the 28th, before the time of
    // day, so the 21st is the last; the 14th is excluded in the event's own zone.
    const ical::ImportedTask* review = Named(plan, "Late review");
    // Stops the test here when the task is absent, before the lines below follow a null pointer.
    ASSERT_TRUE(review);
    EXPECT_EQ(review->record.kind, static_cast<std::int8_t>(OccurrenceKind::Weekly));
    EXPECT_EQ(review->record.startDay, D(2026, 12, 7));
    // The end is set by UNTIL and not by the last occurrence: the 27th still lets in Monday the
    // 21st and keeps out Monday the 28th.
    EXPECT_EQ(review->record.endDay, D(2026, 12, 27));
    EXPECT_TRUE(IsSkippedDay(review->record, D(2026, 12, 14)));
    EXPECT_TRUE(OccursOnDay(review->record, D(2026, 12, 21)));
    EXPECT_FALSE(OccursOnDay(review->record, D(2026, 12, 28)));
    EXPECT_EQ(review->description.value_or(""),
        "Bring the slides, the notes; and a pen.\nSecond line with a long tail that goes on and "
        "on past the fold.");

    const ical::ImportedTask* call = Named(plan, "Call at three UTC");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->record.kind, static_cast<std::int8_t>(OccurrenceKind::Once));
    EXPECT_EQ(call->record.startDay, D(2026, 12, 10));

    const ical::ImportedTask* thanks = Named(plan, "Thanksgiving");
    ASSERT_TRUE(thanks);
    EXPECT_EQ(thanks->record.kind, static_cast<std::int8_t>(OccurrenceKind::OnThe));
    EXPECT_TRUE(OccursOnDay(thanks->record, D(2027, 11, 25)));
    // 28 October 2027 is a fourth Thursday too, so a yearly rule mistaken for a monthly one would
    // occur here.
    EXPECT_FALSE(OccursOnDay(thanks->record, D(2027, 10, 28)));
    EXPECT_TRUE(HasNoEnd(thanks->record));

    // COUNT=4 on the last day: 31 Dec, 31 Jan, 28 Feb, 31 Mar.
    const ical::ImportedTask* rent = Named(plan, "Rent due");
    ASSERT_TRUE(rent);
    EXPECT_EQ(rent->record.endDay, D(2027, 3, 31));
    // February 2027 has 28 days; a task tied to the 31st would pass it over, and the count of four
    // would then end later.
    EXPECT_TRUE(OccursOnDay(rent->record, D(2027, 2, 28)));

    // Refusals do not spoil the plan: these two events are left out while the other four are
    // taken.
    EXPECT_EQ(ReasonFor(plan, "Two Wednesdays"), "it falls on several weekdays of the month");
    EXPECT_EQ(ReasonFor(plan, "Every four hours"), "it repeats within a day");
}

TEST(IcalImport, ShouldReadAThunderbirdStyleFileWithLfEndsAndUtf8)
{
    const IcalFolder open;
    const ical::ImportPlan plan = ical::ReadIcs(FileText("thunderbird-style.ics"), TaskList);
    ASSERT_TRUE(plan) << plan.error;
    ASSERT_EQ(plan.tasks.size(), 4U);

    // Cut to 32 characters; the en dash is in Windows-1252, the cup is not.
    const ical::ImportedTask& berlin = plan.tasks[0];
    // The string is split because the e after 0xDF would be read as part of the hex escape. The
    // byte 0x96 is the en dash, and the cup, several octets in UTF-8, becomes a single question
    // mark.
    EXPECT_EQ(berlin.record.Name(),
        "Gr\xFC\xDF"
        "e an Zo\xEB \x96 Caf\xE9 ? mit Freund");
    EXPECT_EQ(berlin.record.kind, static_cast<std::int8_t>(OccurrenceKind::Daily));
    EXPECT_EQ(berlin.record.weekDays, 0x50); // Thursday and Saturday
    EXPECT_EQ(IntervalOf(berlin.record), 2);
    // Every second week: Saturday the 5th counts, Thursday the 10th lies in the week between, and
    // Thursday the 17th is in the next week that counts.
    EXPECT_TRUE(OccursOnDay(berlin.record, D(2026, 12, 5)));
    EXPECT_FALSE(OccursOnDay(berlin.record, D(2026, 12, 10)));
    EXPECT_TRUE(OccursOnDay(berlin.record, D(2026, 12, 17)));

    const ical::ImportedTask* tax = Named(plan, "Tax  ");
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->record.startDay, D(2026, 12, 15));
    // The plan holds ticks as days, not as the month cells that a CheckMarkRecord stores.
    EXPECT_EQ(tax->ticks, std::vector<DayNumber> { D(2026, 12, 15) });

    const ical::ImportedTask* thirtieth = Named(plan, "Thirtieth or last");
    ASSERT_TRUE(thirtieth);
    // The 30th where the month has one, else its last day: 28 February counts and so does 30
    // March. 31 March must not, or the rule was taken for plain last day of the month.
    EXPECT_TRUE(OccursOnDay(thirtieth->record, D(2026, 2, 28)));
    EXPECT_TRUE(OccursOnDay(thirtieth->record, D(2026, 3, 30)));
    EXPECT_FALSE(OccursOnDay(thirtieth->record, D(2026, 3, 31)));

    // Every 14 days, three times.
    const ical::ImportedTask* gym = Named(plan, "Gym  ");
    ASSERT_TRUE(gym);
    EXPECT_EQ(gym->record.kind, static_cast<std::int8_t>(OccurrenceKind::Weekly));
    // Three times at 14 days apart puts the last one 2 x 14 = 28 days after the first, and that
    // day becomes the end.
    EXPECT_EQ(gym->record.endDay, D(2027, 1, 4));

    EXPECT_EQ(
        ReasonFor(plan, "Second weekday"), "it picks days by their place in a set (BYSETPOS)");
    EXPECT_EQ(ReasonFor(plan, "Extra dates"), "it has dates of its own beside its rule (RDATE)");
    EXPECT_EQ(ReasonFor(plan, "Winter and summer"), "it falls in several months");
    EXPECT_EQ(ReasonFor(plan, "Fifth Monday"),
        "it falls on a weekday counted other than 1st to 4th or last");
    EXPECT_EQ(ReasonFor(plan, "Diary"), "it is a VJOURNAL, not an event or a to-do");
    // The five reasons checked above are all there are; the count would show a refusal nobody
    // expected.
    EXPECT_EQ(plan.refused.size(), 5U);

    // The result is made by hand, so the wording is tested without importing anything.
    const std::vector<std::string> summary = ical::ImportSummary(plan, { 4, 0, {}, {}, {} });
    EXPECT_EQ(summary.front(), "Imported 4 tasks.");
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                  "Not imported: \"Extra dates\": it has dates of its own beside its rule "
                  "(RDATE)."),
        summary.end());
    // The new name is quoted with its padding, so the two added spaces can be seen.
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                  "Renamed \"Gym\" to \"Gym  \": made 5 characters long."),
        summary.end());
}

TEST(IcalImport, ShouldRefuseWhatIsNoWholeCalendar)
{
    const IcalFolder open;
    for (const char* name : { "truncated.ics", "not-ical.txt" }) {
        SCOPED_TRACE(name);
        const ical::ImportPlan plan = ical::ReadIcs(FileText(name), TaskList);
        EXPECT_FALSE(plan);
        // Both files get the same wording, whether the calendar breaks off or was never one.
        EXPECT_NE(plan.error.find("not an iCalendar file"), std::string::npos);
        EXPECT_TRUE(plan.tasks.empty());
    }
    // The length is given because a plain C string would end before the NUL: 15 letters and the
    // NUL make 16.
    EXPECT_FALSE(ical::ReadIcs(std::string("BEGIN:VCALENDAR\0", 16), TaskList));
}

TEST(IcalImport, ShouldMakeNamesStorable)
{
    // Summaries are UTF-8, as a file has them; names are Windows-1252, as they are stored. Lengths
    // count stored characters: the last row has 9 octets in UTF-8 but 5 characters when stored, so
    // it is not padded. The cut keeps 32 characters even when the last is a space. A symbol of
    // three octets becomes one question mark, while a tab becomes a space under the same wording.
    struct Row {
        const char* summary;
        const char* name;
        const char* how;
    } const rows[] = {
        { "Team sync", "Team sync", "" },
        { "Gym", "Gym  ", "made 5 characters long" },
        { "", "(no title)", "given a title" },
        { "   ", "(no title)", "given a title" },
        { "Tab\there", "Tab here", "characters Windows-1252 cannot hold replaced" },
        { "\xE2\x98\x95 Coffee", "? Coffee", "characters Windows-1252 cannot hold replaced" },
        { "Bad \xFF byte", "Bad ? byte", "characters Windows-1252 cannot hold replaced" },
        { "An event with a very long title indeed", "An event with a very long title ",
            "cut to 32 characters" },
        { "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xE9t\xE9 \x80", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.summary);
        // Fresh for each row, so that a name taken unchanged has to leave it empty and cannot pass
        // with the wording of the row before.
        std::string how;
        EXPECT_EQ(ical::ImportedName(row.summary, &how), row.name);
        EXPECT_EQ(how, row.how);
    }
}

// Tasks of every kind and extension, with memos and ticks, in an open calendar.
struct Fixture {
    // The order counts: Tasks sets extensions by index, and the round trip compares the list with
    // it place by place.
    std::vector<TaskRecord> tasks;
    // Keyed by task id, the bytes each memo file should hold.
    std::map<std::int32_t, std::vector<unsigned char>> memos;
};

Fixture Tasks()
{
    using K = OccurrenceKind;
    Fixture f;
    const DayNumber end = D(2031, 6, 30);
    // Each row is there for something an import can lose: the 31st, 29 February, a fourth weekday,
    // a task that occurs on no day, one that begins on a day it does not occur, and spaces around
    // a name. Indexes below count from zero, so tasks[6] is id 107.
    f.tasks = {
        MakeTask(101, "Dentist visit", D(2026, 3, 4), D(2027, 3, 4), K::Once),
        MakeTask(102, "Month end", D(2025, 1, 31), end, K::Monthly),
        MakeTask(103, "Leap day", D(2024, 2, 29), NoEndDay, K::Yearly),
        MakeTask(104, "Fourth Thu", D(2025, 11, 27), end, K::OnThe, 0, 4, 5),
        MakeTask(105, "Weekends", D(2025, 1, 1), end, K::Daily, 0x41),
        MakeTask(106, "Never ever", D(2025, 1, 6), end, K::Daily, 0),
        MakeTask(107, "Pay day", D(2025, 1, 31), end, K::Monthly),
        MakeTask(108, "Fortnight", D(2025, 12, 17), NoEndDay, K::Weekly),
        MakeTask(109, "Last Friday", D(2025, 10, 31), end, K::OnThe, 0, 4, 6),
        MakeTask(110, "Starts off", D(2025, 12, 20), end, K::Daily, 0x12),
        MakeTask(111, " Spaces around  ", D(2026, 5, 1), D(2027, 5, 1), K::Once),
    };
    // "Pay day" comes on the 31st or the month's last day, every third month.
    f.tasks[6].recurFlags = RecurFlag::OrLastDay;
    SetInterval(f.tasks[6], 3);
    // "Fortnight" counts every second week from Wednesday 17 December 2025. The skips are added
    // later day first, and one of them is the start day itself.
    SetInterval(f.tasks[7], 2);
    (void)SkipDay(f.tasks[7], D(2025, 12, 31));
    (void)SkipDay(f.tasks[7], D(2025, 12, 17));
    f.tasks[8].recurFlags = RecurFlag::LastWeekday;
    // "Starts off" begins on Saturday 20 December 2025, while 0x12 chooses Monday and Thursday, so
    // its first occurrence comes after its start day.
    SetInterval(f.tasks[9], 2);
    for (const TaskRecord& t : f.tasks) {
        // Each memo names its own task, so memos that changed places would be noticed.
        f.memos[t.id] = MarkedFiles({ "memo of " + std::to_string(t.id) })[0];
    }
    return f;
}

// Lists the tasks and writes their memo files. MemoPath puts the current calendar's name into the
// path, so CurrentCalendar must be set before the call.
void Open(const Fixture& f)
{
    for (const TaskRecord& t : f.tasks) {
        AppendTask(t);
        ASSERT_TRUE(WriteFileWhole(MemoPath(t.id), f.memos.at(t.id)));
    }
}

// Adds one tick to the file of the day's month. The records already there are read first and
// written back with the new one, so several ticks can share a month: 31 March 2025 goes into the
// March 2025 file under the cell of day 31.
void Tick(std::int32_t id, DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    const DateTime first = MakeDateTime(EncodeDate(c.year, c.month, 1), 1.0);
    std::vector<CheckMarkRecord> records = ReadCheckMarks(DataPath(CheckFileName(first)));
    records.push_back({ MonthLayout::Of(first).CellOfDay(c.day), id });
    ASSERT_TRUE(WriteCheckMarks(DataPath(CheckFileName(first)), records));
}

// Reads the ticks back from the month files for the tasks now listed and keeps those from the
// first day to the last, both included. A task without ticks gives a null list and so an empty
// answer.
std::vector<DayNumber> TicksOf(std::int32_t id, DayNumber from, DayNumber to)
{
    std::vector<DayNumber> days;
    const ical::TickedDays ticked = ical::ReadTickedDays(TaskList);
    if (const auto* list = ticked.Of(id))
        for (const DayNumber d : *list)
            if (d >= from && d <= to)
                days.push_back(d);
    return days;
}

// Exports whatever TaskList and CurrentCalendar hold at the moment, so it has to be called before
// a test resets or changes them. The stamp is fixed, not taken from the clock.
std::string ExportText()
{
    return ical::ExportCalendar(TaskList, Unmarked, "20261219T120000Z").ics;
}

TEST(IcalImport, ShouldBringBackOurExportTaskForTaskIntoAnEmptyCalendar)
{
    const IcalFolder open;
    const Fixture f = Tasks();
    Open(f);
    // All three days are occurrences of their tasks; the export leaves out a tick on any other
    // day, and it could not come back.
    Tick(102, D(2025, 3, 31));
    Tick(108, D(2026, 1, 14));
    Tick(101, D(2026, 3, 4));
    const std::string ics = ExportText();

    ResetTaskListForTesting();
    // The calendar's name is part of each UID, so under another name the tasks count as new and
    // are added. It also starts the file names, which keeps the imported memos and ticks apart
    // from the first calendar's.
    CurrentCalendar = "Another";
    ical::ImportPlan plan = ical::ReadIcs(ics, TaskList);
    ASSERT_TRUE(plan) << plan.error;
    EXPECT_TRUE(plan.refused.empty());
    const ical::ImportDone done = ical::ApplyImport(plan, MarkedFiles, 5000);
    EXPECT_EQ(done.added, f.tasks.size());
    EXPECT_TRUE(done.failures.empty());
    ASSERT_EQ(CountTasks(TaskList), f.tasks.size());
    std::size_t i = 0;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next, ++i) {
        // Only the id may differ: new ids count up from the 5000 given to ApplyImport, in the
        // order of the file.
        TaskRecord expected = f.tasks[i];
        SCOPED_TRACE(std::string(expected.Name()));
        expected.id = 5000 + static_cast<std::int32_t>(i);
        // Compared as encoded records, so flags, intervals, skipped days and the spaces in the
        // name all have to match, not just the days that result.
        EXPECT_EQ(EncodeTaskRecord(t->record), EncodeTaskRecord(expected));
        const ReadResult memo = ReadFileWhole(MemoPath(t->record.id), 1 << 20);
        EXPECT_EQ(memo.bytes, f.memos.at(f.tasks[i].id)); // byte for byte, the RTF kept
    }
    // Ids follow the position: task 102 was second and is now 5001, 108 was eighth and is 5007,
    // and 101 was first and is 5000.
    EXPECT_EQ(
        TicksOf(5001, D(2025, 1, 1), D(2031, 1, 1)), std::vector<DayNumber> { D(2025, 3, 31) });
    EXPECT_EQ(
        TicksOf(5007, D(2025, 1, 1), D(2031, 1, 1)), std::vector<DayNumber> { D(2026, 1, 14) });
    EXPECT_EQ(
        TicksOf(5000, D(2025, 1, 1), D(2031, 1, 1)), std::vector<DayNumber> { D(2026, 3, 4) });
}

TEST(IcalImport, ShouldReadTheSameDaysFromTheStandardPropertiesAlone)
{
    const IcalFolder open;
    const Fixture f = Tasks();
    Open(f);
    std::string ics = ExportText();
    // As another program would pass it on: our own properties gone.
    for (std::size_t at; (at = ics.find("X-TALLOWIN-")) != std::string::npos;) {
        std::size_t end = ics.find("\r\n", at);
        // A line that begins with a space continues the one before. It has to go as well, or what
        // is left of the value would be joined to the property above.
        while (ics.compare(end + 2, 1, " ") == 0)
            end = ics.find("\r\n", end + 2);
        ics.erase(at, end + 2 - at);
    }
    ResetTaskListForTesting();
    CurrentCalendar = "Another";
    const ical::ImportPlan plan = ical::ReadIcs(ics, TaskList);
    ASSERT_TRUE(plan) << plan.error;
    // Task 106 has no weekday chosen, which only our own property can carry; by its standard
    // properties it has no day at all. That is why the plan has one task fewer.
    EXPECT_EQ(ReasonFor(plan, "Never ever"), "it occurs on no day");
    ASSERT_EQ(plan.tasks.size(), f.tasks.size() - 1);
    for (const TaskRecord& original : f.tasks) {
        // Readers drop the spaces around a SUMMARY; only our own copy keeps them.
        const std::string_view name = original.Name();
        // For " Spaces around  " the first letter is at 1 and the last at 13, so 13 + 1 - 1 = 13
        // characters are looked for.
        const std::size_t first = name.find_first_not_of(' ');
        const ical::ImportedTask* imported
            = Named(plan, name.substr(first, name.find_last_not_of(' ') + 1 - first));
        // Refused above, so there is no imported task to compare.
        if (original.id == 106)
            continue;
        SCOPED_TRACE(std::string(original.Name()));
        ASSERT_TRUE(imported);
        // Compared by days and not by records, since a standard rule may be stored in another form
        // and still mean the same. The range takes in the earliest start, 29 February 2024, and
        // runs past the common end in June 2031.
        for (DayNumber day = D(2024, 1, 1); day <= D(2033, 12, 31); ++day)
            ASSERT_EQ(OccursOnDay(imported->record, day), OccursOnDay(original, day))
                << DecodeDate(day).year << "-" << DecodeDate(day).month << "-"
                << DecodeDate(day).day;
        // With our own copy of the memo removed, its text still arrives through the standard
        // description.
        EXPECT_EQ(imported->description.value_or(""), "memo of " + std::to_string(original.id));
    }
}

TEST(IcalImport, ShouldUpdateTheTasksItExportedFromThisCalendar)
{
    const IcalFolder open;
    const Fixture f = Tasks();
    Open(f);
    const std::string ics = ExportText();
    // Changed after the export, so there is something for the import to set right; otherwise an
    // update that did nothing would pass.
    TaskList->record.SetName("Renamed here");
    ical::ImportPlan plan = ical::ReadIcs(ics, TaskList);
    ASSERT_TRUE(plan);
    const ical::ImportDone done = ical::ApplyImport(plan, MarkedFiles, 5000);
    // The calendar is still the one named in the UIDs, so each event finds its task and none is
    // added a second time.
    EXPECT_EQ(done.updated, f.tasks.size());
    EXPECT_EQ(done.added, 0U);
    EXPECT_EQ(CountTasks(TaskList), f.tasks.size());
    EXPECT_EQ(FirstTask(TaskList)->record.Name(), "Dentist visit");
    // An updated task keeps its id; the 5000 is for new ones only.
    EXPECT_EQ(FirstTask(TaskList)->record.id, 101);
}

} // namespace

namespace {

// The memos and ticks are written in one batch before any task is listed: when one cannot be
// written, nothing is imported; when the task file then fails, RestoreMemos takes them back.
TEST(IcalImport, ShouldImportNothingWhenItsMemosCannotBeWrittenAndTakeThemBack)
{
    const IcalFolder open;
    const Fixture f = Tasks();
    Open(f);
    Tick(102, D(2025, 3, 31));
    const std::string ics = ExportText();
    const std::filesystem::path data = ProgramFolder / "Data";
    // Takes a picture of the Data folder, name and bytes of each file. A map is used because a
    // directory is listed in no set order, and two pictures must compare equal when the files do.
    const auto files = [&] {
        std::map<std::string, std::vector<unsigned char>> all;
        for (const auto& entry : std::filesystem::directory_iterator(data))
            all[entry.path().filename().string()] = ReadBytes(entry.path());
        return all;
    };
    const std::size_t listed = CountTasks(TaskList);
    // The list holds the fixture's tasks in both rounds; only the calendar's name decides whether
    // the import adds to them or updates them.
    for (const bool update : { false, true }) {
        SCOPED_TRACE(update ? "updating this calendar's tasks" : "into another calendar");
        CurrentCalendar = update ? "Default" : "Another";
        if (update) { // changed since the export, so that the import changes it back
            // From here on memo 101 differs from the exported one, so taking the import back has
            // to bring this single byte back and not the fixture's memo.
            ASSERT_TRUE(WriteFileWhole(MemoPath(101), std::vector<unsigned char> { 'x' }));
        }
        // Taken after the change above and before anything is imported: the state both checks
        // below must find again.
        const auto before = files();
        ical::ImportPlan plan = ical::ReadIcs(ics, TaskList);
        ASSERT_TRUE(plan);
        // Set just around the import and lifted right after it; left on, it would make the second
        // import fail as well.
        SetWriteFailureAfterForTesting(0);
        const ical::ImportDone failed = ical::ApplyImport(plan, MarkedFiles, 5000);
        SetWriteFailureAfterForTesting(std::nullopt);
        EXPECT_NE(failed.error.find("No space left on device"), std::string::npos) << failed.error;
        // Both counts must be zero, since one round would add and the other update.
        EXPECT_EQ(failed.added + failed.updated, 0U);
        EXPECT_EQ(CountTasks(TaskList), listed);
        EXPECT_EQ(FirstTask(TaskList)->record.Name(), "Dentist visit");
        // Nothing may be left behind, neither a memo already written nor a partly written file.
        EXPECT_EQ(files(), before);

        // Written, then taken back as when the task file cannot be written.
        plan = ical::ReadIcs(ics, TaskList);
        const ical::ImportDone done = ical::ApplyImport(plan, MarkedFiles, 5000);
        ASSERT_TRUE(done.error.empty()) << done.error;
        // Makes sure the import did change files, without which the comparison after RestoreMemos
        // would prove nothing.
        EXPECT_NE(files(), before);
        ical::RestoreMemos(done);
        EXPECT_EQ(files(), before);
        // Sets the list up afresh for the next round, which expects just the fixture's tasks in
        // it. The calendar's name is put back before Open, because the memo paths are built from
        // it.
        ResetTaskListForTesting();
        CurrentCalendar = "Default";
        Open(f);
    }
}

} // namespace

namespace {

// The file is read a component at a time: a zone given after the events that name it still
// counts, each VCALENDAR of the file is read, what lies outside them is not, and a file that
// ends inside one is refused.
TEST(IcalImport, ShouldReadEachCalendarWithItsZonesWhereverTheFileGivesThem)
{
    const IcalFolder open;
    // The event names its zone before the VTIMEZONE that defines it, so its times cannot be
    // settled until the whole calendar has been read.
    const std::string first = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                              "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Late call\r\n"
                              "DTSTART;TZID=Custom/Eastern:20261207T230000\r\n"
                              "RRULE:FREQ=WEEKLY;UNTIL=20261229T035959Z\r\nEND:VEVENT\r\n"
                              "BEGIN:VTIMEZONE\r\nTZID:Custom/Eastern\r\nBEGIN:STANDARD\r\n"
                              "DTSTART:19700101T000000\r\nTZOFFSETFROM:-0500\r\n"
                              "TZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                              "END:VCALENDAR\r\n";
    // A sound event, but placed between the two calendars and so belonging to neither.
    const std::string stray
        = "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:Stray\r\nDTSTART:20261203\r\nEND:VEVENT\r\n";
    // Left without its END line, so the same text can be closed for the first reading and cut
    // short for the second.
    const std::string second = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Second one"
                               "\r\nDTSTART;VALUE=DATE:20261201\r\nEND:VEVENT\r\n";
    const ical::ImportPlan plan
        = ical::ReadIcs(first + stray + second + "END:VCALENDAR\r\n", nullptr);
    ASSERT_TRUE(plan) << plan.error;
    // The stray event is passed over in silence: it gives no task and no refusal either.
    EXPECT_TRUE(plan.refused.empty());
    ASSERT_EQ(plan.tasks.size(), 2U);
    EXPECT_EQ(plan.tasks[0].record.Name(), "Late call");
    // 03:59:59 UTC on the 29th is 22:59:59 on the 28th in the zone, before the start's time.
    EXPECT_EQ(plan.tasks[0].record.endDay, D(2026, 12, 27));
    EXPECT_EQ(plan.tasks[1].record.Name(), "Second one");

    // The first calendar is complete, yet the cut in the second refuses the text as a whole.
    const ical::ImportPlan cut = ical::ReadIcs(first + second, nullptr);
    EXPECT_FALSE(cut);
    EXPECT_NE(cut.error.find("it ends inside a VCALENDAR"), std::string::npos) << cut.error;
}

} // namespace

namespace {

// A large file is read in pieces on several threads; the plan is the one a single reading
// gives: every task in the file's order, and a piece cut inside a component read whole.
TEST(IcalImport, ShouldReadALargeFileInPiecesAsOne)
{
    const IcalFolder open;
    std::string events;
    // Each event takes at least 190 octets, so 9000 of them come to more than 1.7 million.
    for (int i = 0; i < 9000; ++i)
        events += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "\r\nSUMMARY:Task "
            + std::to_string(i) + "\r\nDTSTART;VALUE=DATE:20261201\r\nDESCRIPTION:"
            + std::string(100, 'x') + "\r\nEND:VEVENT\r\n";
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const std::string end = "END:VCALENDAR\r\n";
    // Guards the size the test depends on, 1,048,576 octets: with shorter events it could pass
    // without the text being large at all.
    ASSERT_GT(events.size(), std::size_t { 1 } << 20);

    const ical::ImportPlan plan = ical::ReadIcs(head + events + end, nullptr);
    ASSERT_TRUE(plan) << plan.error;
    ASSERT_EQ(plan.tasks.size(), 9000U);
    // The number in each name matches its place, so a piece put back out of order, lost or read
    // twice shows at once. Even "Task 0" has 6 characters, so no name is padded.
    for (std::size_t i = 0; i < plan.tasks.size(); ++i)
        ASSERT_EQ(plan.tasks[i].record.Name(), "Task " + std::to_string(i)) << i;

    // The second half within one component of another kind: that one refused, not its events.
    const std::size_t half = events.find("BEGIN:VEVENT\r\nUID:4500\r\n");
    const ical::ImportPlan grouped = ical::ReadIcs(head + events.substr(0, half)
            + "BEGIN:X-GROUP\r\n" + events.substr(half) + "END:X-GROUP\r\n" + end,
        nullptr);
    ASSERT_TRUE(grouped) << grouped.error;
    // The 4500 events before the group are imported; the 4500 inside it are neither imported nor
    // refused one by one, but count as the single refusal of their group.
    EXPECT_EQ(grouped.tasks.size(), 4500U);
    EXPECT_EQ(grouped.refused.size(), 1U);

    // Cut short in its last piece: refused as a whole.
    EXPECT_FALSE(ical::ReadIcs(head + events, nullptr));
}

} // namespace
