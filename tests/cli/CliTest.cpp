// Drives the built tallowin-cli on small program folders made by each test.
#include "cli/CliFixture.h"
#include "core/month/CheckMarks.h"
#include "core/store/Occurrence.h"
#include "platform/PlainSettings.h"
#include "platform/WorkspaceLock.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

using namespace tallowin;
using namespace tallowin::testing;

// Checks the whole path from stored files to printed lines: the task file and the month's tick
// file go in as Windows-1252 bytes and cell numbers, and come out as date, id, tick and name in
// UTF-8, split by tabs. Within a day the lines keep the order of the task file: 1187654321 comes
// before 1187000000 on the 28th although its id is larger.
TEST_F(Cli, MonthListsEveryOccurrenceWithItsTick)
{
    WriteTasks("Default",
        {
            MakeTask(1187654321, "Weekly review", D(2007, 8, 21), D(2007, 9, 30),
                OccurrenceKind::Weekly),
            MakeTask(1187000000, "Caf\xE9 with Ann", D(2007, 8, 28), D(2007, 8, 28),
                OccurrenceKind::Once),
        });
    // 28 August 2007 is in cell 3 + 27; tick the second task there.
    WriteBytes(folder / "Data" / "Default-CK08012007.cks",
        EncodeCheckMarks(std::vector<CheckMarkRecord> { { 30, 1187000000 } }));

    // The weekly task starts on Tuesday 21 August 2007, so August holds it on the 21st and 28th.
    // The tick belongs to one pair of cell and id, which is why the weekly task on the same 28th
    // still shows "-".
    const Outcome o = Run(InFolder() + "month 2007-08");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "2007-08-21\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187000000\tx\tCaf\xC3\xA9 with Ann\n");

    // The day command must give the same lines as the month's for that date, ticks included, so a
    // script can use either.
    EXPECT_EQ(Run(InFolder() + "day 2007-08-28").out,
        "2007-08-28\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187000000\tx\tCaf\xC3\xA9 with Ann\n");
    // A day without occurrences prints nothing at all, not even a blank line.
    EXPECT_EQ(Run(InFolder() + "day 2007-08-29").out, "");
}

// A month of a few hundred tasks of every kind, with intervals, flags, skipped days and ticks,
// against the rules asked day by day and task by task.
TEST_F(Cli, AFullMonthListsWhatTheRulesSayWithItsTicks)
{
    // Windows-1252 names and their UTF-8.
    const std::pair<std::string, std::string> names[] = {
        { "Plain task", "Plain task" },
        { "Caf\xE9 \x80 5", "Caf\xC3\xA9 \xE2\x82\xAC 5" },
        { "\x93Quoted\x94 \xFF", "\xE2\x80\x9CQuoted\xE2\x80\x9D \xC3\xBF" },
    };
    std::vector<TaskRecord> tasks;
    // The fields are computed from i with different moduli, so kinds, lengths, masks and names mix
    // without random numbers and a failure repeats exactly. Starts run from 1 November 2007 to 149
    // days later, 29 March 2008, so some tasks begin inside the month under test, and some last
    // only their first day because (i * 53) % 400 can be 0.
    for (int i = 0; i < 400; ++i) {
        const auto kind = static_cast<OccurrenceKind>(i % 6);
        const DayNumber start = D(2007, 11, 1) + (i * 37) % 150;
        // Every fifth id is lowered by 5000 and turns negative: i = 5 gives 1000 + 35 - 5000 =
        // -3965, while i = 6 gives 1042. The ids stay distinct, which the ticks need, as they name
        // a task by its id.
        TaskRecord r = MakeTask(1000 + i * 7 - (i % 5 == 0 ? 5000 : 0),
            names[i % 3].first + " " + std::to_string(i), start, start + (i * 53) % 400, kind,
            static_cast<std::uint8_t>((i * 29) % 128), static_cast<std::int8_t>(1 + i % 4),
            static_cast<std::int8_t>(1 + i % 7));
        // i % 4 == 1 makes i odd, so i % 6 is odd too and kind 0, the task that occurs once, gets
        // no interval here. The intervals are 1 to 3.
        if (i % 4 == 1) {
            ASSERT_TRUE(SetInterval(r, 1 + i % 3));
        }
        // i % 8 == 3 leaves 3 or 11 for i % 16: 3 sets LastDayOfMonth and 11 sets OrLastDay, so no
        // task carries both flags.
        if (kind == OccurrenceKind::Monthly && i % 8 == 3)
            r.recurFlags = i % 16 == 3 ? RecurFlag::LastDayOfMonth : RecurFlag::OrLastDay;
        // i % 7 == 2 also fixes the ordinal weekday given above at 1 + 2 = 3, so these tasks fall
        // on the last Tuesday, whatever their ordinal of 1 to 4 says.
        if (kind == OccurrenceKind::OnThe && i % 7 == 2)
            r.recurFlags = RecurFlag::LastWeekday;
        // The skipped day is 1 to 31 and so a real day of March: i = 32 gives 2 March. It may be a
        // day on which the task does not occur anyway.
        if (i % 5 == 2)
            SkipDay(r, D(2008, 3, 1 + i % 31));
        tasks.push_back(r);
    }
    WriteTasks("Default", tasks);

    // March 2008 begins on a Saturday, in cell 6. Every third occurrence is ticked.
    std::string expected;
    // Filled in the same pass as the expected text, so the tick file and the "x" marks cannot
    // disagree.
    std::vector<CheckMarkRecord> ticks;
    int occurrences = 0;
    // Days are the outer loop and tasks the inner one because the program lists by date and,
    // within a date, in file order. OccursOnDay is taken as given here: the test shows that the
    // month listing agrees with it, not that the rule itself is right.
    for (int day = 1; day <= 31; ++day)
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (OccursOnDay(tasks[i], D(2008, 3, day))) {
                // The counter goes up for each occurrence, ticked or not, so numbers 0, 3, 6 and
                // so on are ticked. The ticks thus spread over tasks and days instead of following
                // one task.
                const bool ticked = occurrences++ % 3 == 0;
                if (ticked)
                    ticks.push_back({ 6 + day - 1, tasks[i].id });
                expected += FormatDay(D(2008, 3, day)) + "\t" + std::to_string(tasks[i].id)
                    + (ticked ? "\tx\t" : "\t-\t") + names[i % 3].second + " " + std::to_string(i)
                    + "\n";
            }
    // Guards the test against its own data: if a change to the formulas left March nearly empty,
    // the comparison below would still pass but show little.
    ASSERT_GT(occurrences, 1000);
    // The tick file is named after the first day of its month, as month, day and year: 03012008
    // for March 2008.
    WriteBytes(folder / "Data" / "Default-CK03012008.cks", EncodeCheckMarks(ticks));

    const Outcome o = Run(InFolder() + "month 2008-03");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected);
}

// Fixes the column order that scripts rely on: id, kind, start, end, weekday mask, ordinal,
// ordinal weekday, name, interval, words of the rule, skipped days. An empty list in the last two
// columns is "-", so each line keeps its eleven columns.
TEST_F(Cli, TasksListsEveryFieldInListOrder)
{
    TaskRecord strange
        = MakeTask(-5, "Foreign kind", D(1, 1, 1), D(9999, 12, 31), OccurrenceKind::Once);
    // A kind outside the known ones is still listed, with its number in place of a word. The end
    // day 9999-12-31 counts as no end here too, so the line says "no-end" although the record was
    // not made with NoEndDay.
    strange.kind = 9;
    // Ordinal weekdays count from Sunday as 1, so 6 is Friday. The ordinal 4 stays visible in its
    // column even though the flag set next makes the rule the last Friday.
    TaskRecord lastFriday = MakeTask(
        40, "Last Friday, every 2", D(2026, 1, 1), NoEndDay, OccurrenceKind::OnThe, 0, 4, 6);
    lastFriday.recurFlags = RecurFlag::LastWeekday;
    ASSERT_TRUE(SetInterval(lastFriday, 2));
    // The later day is skipped first on purpose: the output must give 2026-01-30 before
    // 2026-03-27, in date order and not in the order of the calls. Both are last Fridays in months
    // that the interval of 2 from January reaches.
    SkipDay(lastFriday, D(2026, 3, 27));
    SkipDay(lastFriday, D(2026, 1, 30));
    TaskRecord monthEnd
        = MakeTask(50, "Month end", D(2026, 1, 31), D(2027, 1, 31), OccurrenceKind::Monthly);
    monthEnd.recurFlags = RecurFlag::OrLastDay;
    // The ids 30, 10, -5, 40, 50 are neither rising nor falling, so a listing sorted by id would
    // fail. The mask 65 is 1 + 64, the bits of Sunday and Saturday, hence the name Weekends.
    WriteTasks("Default",
        {
            MakeTask(30, "On the second Tuesday", D(2008, 1, 15), D(2009, 1, 14),
                OccurrenceKind::OnThe, 127, 2, 3),
            MakeTask(10, "Weekends", D(2008, 1, 1), D(2008, 12, 31), OccurrenceKind::Daily, 65),
            strange,
            lastFriday,
            monthEnd,
        });
    const Outcome o = Run(InFolder() + "tasks");
    EXPECT_EQ(o.status, 0) << o.err;
    // The original columns first, then every N, the rule's words and the skipped days.
    EXPECT_EQ(o.out,
        "30\tonthe\t2008-01-15\t2009-01-14\t127\t2\t3\tOn the second Tuesday\t1\t-\t-\n"
        "10\tweekdays\t2008-01-01\t2008-12-31\t65\t0\t0\tWeekends\t1\t-\t-\n"
        "-5\t9\t0001-01-01\t9999-12-31\t0\t0\t0\tForeign kind\t1\tno-end\t-\n"
        "40\tonthe\t2026-01-01\t9999-12-31\t0\t4\t6\tLast Friday, every 2\t2\tno-end,last\t"
        "2026-01-30,2026-03-27\n"
        "50\tmonthly\t2026-01-31\t2027-01-31\t0\t0\t0\tMonth end\t1\tor-last-day\t-\n");
}

// Each calendar's task has its own id, so the id in the output tells which calendar was opened: 1
// Default, 2 Work, 3 the nameless one. The option is tried before a setting exists; then the
// setting alone decides.
TEST_F(Cli, TheCalendarComesFromTheOptionOrTheSettingAsTheProgramOpensIt)
{
    WriteCalendarsOfOneTask();

    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t1\t-\tFrom Default\n");
    EXPECT_EQ(
        Run(InFolder() + "--calendar Work day 2008-03-01").out, "2008-03-01\t2\t-\tFrom Work\n");
    WriteSetting("DefaultCalendar=Work");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t2\t-\tFrom Work\n");
    // A setting that is present but empty means the nameless calendar, id 3, and must not be mixed
    // up with a missing setting, which means Default.
    WriteSetting("DefaultCalendar=");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t3\t-\tFrom nameless\n");
    // A name with a path in it is not followed: the program falls back to Default and does not
    // look outside Data. The same kind of name given with --calendar is an error instead, as the
    // test of bad input shows.
    WriteSetting("DefaultCalendar=../Default");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t1\t-\tFrom Default\n");
}

// tallowin-cli reads the settings files of the plain shape itself and hands any other to
// tallowin-cli-qt, which reads them with QSettings: either way the same calendar opens.
TEST_F(Cli, TheSettingReadWithoutQtIsQSettingsAnswerOrLeftToIt)
{
    // The two extra calendars become places 4 and 5, after the three that are written by default,
    // which gives the task ids 4 and 5 used in the cases.
    WriteCalendarsOfOneTask({ "My plan 2", "Caf\xC3\xA9" }); // a file name in UTF-8
    // Pointing the system-wide search at an empty folder keeps settings of the machine that runs
    // the tests out of the result. The variable is set in this process, so both the direct call
    // below and the started programs see it.
    const TempFolder system; // the system-wide folders QSettings also reads
    ::setenv("XDG_CONFIG_DIRS", system.Path().c_str(), 1);

    // One settings file and the two answers expected for it: what the plain reader says on its
    // own, and which calendar opens in the end.
    struct Case {
        std::string file; // below the user's or the system's configuration folder
        std::string text;
        PlainSetting plain; // what tallowin-cli reads itself, or known false: left to Qt
        int task; // the task of the calendar that opens
    };
    // The first cases are plain lines that both readers must understand alike. Those with {} use
    // quotes, escapes, spaces, CR LF, comments, other sections, other letter case, non-ASCII
    // bytes, lists or a system-wide file; there the plain reader must say it does not know instead
    // of guessing. For example \x72 in the file is the letter r, so Wo\x72k opens Work, and a list
    // has no single name and opens the nameless calendar.
    const Case cases[] = {
        { "", "", { true, std::nullopt }, 1 }, // no settings file
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=Work\n", { true, "Work" }, 2 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=\n", { true, "" }, 3 },
        { "Orvane/Tallowin.conf", "DefaultCalendar=My plan 2", { true, "My plan 2" }, 4 },
        { "Orvane/Tallowin.conf", "[General]\nOther=x\n\nDefaultCalendar=../Default\n",
            { true, "../Default" }, 1 },
        { "Orvane/Tallowin.conf", "[General]\nOther=x\n", { true, std::nullopt }, 1 },
        { "Orvane.conf", "[General]\nDefaultCalendar=Work\n", { true, "Work" }, 2 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=\"Work\"\n", {}, 2 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=@String(Work)\n", {}, 2 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar= Work \n", {}, 2 },
        { "Orvane/Tallowin.conf", "[General]\r\nDefaultCalendar=Work\r\n", {}, 2 },
        { "Orvane/Tallowin.conf", "; note\nDefaultCalendar=Work\n", {}, 2 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=Wo\\x72k\n", {}, 2 },
        { "Orvane/Tallowin.conf", "[Other]\nDefaultCalendar=Work\n", {}, 1 },
        { "Orvane/Tallowin.conf", "[General]\ndefaultcalendar=Work\n", {}, 1 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=Caf\xC3\xA9\n", {}, 5 },
        { "Orvane/Tallowin.conf", "[General]\nDefaultCalendar=Work,Home\n", {}, 3 }, // a list
        { "system:Orvane.conf", "[General]\nDefaultCalendar=Work\n", {}, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.text);
        // Each case starts without any settings file of the one before, in either place and at
        // either level. A leftover file would be read as a fallback and could hide a wrong answer.
        std::filesystem::remove_all(config / "Orvane");
        std::filesystem::remove(config / "Orvane.conf");
        std::filesystem::remove_all(system / "Orvane");
        std::filesystem::remove(system / "Orvane.conf");
        if (!c.file.empty()) {
            // The prefix "system:" is 7 characters long; cutting it leaves the path below the
            // system-wide folder. Other cases use the whole text as a path below the user's
            // folder.
            const bool inSystem = c.file.starts_with("system:");
            const std::filesystem::path file
                = (inSystem ? system.Path() : config.Path()) / c.file.substr(inSystem ? 7 : 0);
            std::filesystem::create_directories(file.parent_path());
            WriteBytes(file, { c.text.begin(), c.text.end() });
        }
        // Called in the test's own process, so the answer of the plain reader is seen before any
        // hand-over to the Qt program could cover it.
        const PlainSetting plain = ReadDefaultCalendarPlainly();
        EXPECT_EQ(plain.known, c.plain.known);
        EXPECT_EQ(plain.value, c.plain.value);
        // Only the date, id and tick are compared with the case, as the id already identifies the
        // calendar.
        const std::string line = "2008-03-01\t" + std::to_string(c.task) + "\t-\t";
        // The Qt program is run directly to get the reference answer. The plain program is then
        // held to its complete output, so the two agree whether the plain one answered itself or
        // handed over.
        const Outcome withQt = Run(InFolder() + "day 2008-03-01", "", TALLOWIN_CLI_QT);
        EXPECT_TRUE(withQt.out.starts_with(line)) << withQt.out << withQt.err;
        EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, withQt.out);
    }
    ::unsetenv("XDG_CONFIG_DIRS");
}

TEST_F(Cli, AMissingTaskFileIsAnEmptyCalendar)
{
    // No such calendar was written, yet this is status 0 with no output: a calendar without a task
    // file simply has no tasks. Contrast a folder without Data, which is an error.
    const Outcome o = Run(InFolder() + "--calendar Nothing month 2026-12");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
}

// Usage errors share one contract: status 2, nothing on standard output and exactly one line on
// standard error, so a script never takes a message for data.
TEST_F(Cli, BadInputIsOneLineOnStderrAndStatusTwo)
{
    // The dates fail for different reasons: month 13, year 0, a month of one digit, and 29
    // February in 2007, which is not a leap year. The others are an unknown command, a surplus
    // argument, a calendar name with a path, an unknown option, no command, a folder that does not
    // exist and an option without its value.
    const std::string cases[] = {
        InFolder() + "month 2007-13",
        InFolder() + "month 0000-01",
        InFolder() + "month 2007-8",
        InFolder() + "day 2007-02-29",
        InFolder() + "week 2007-08",
        InFolder() + "tasks extra",
        InFolder() + "--calendar ../x tasks",
        InFolder() + "--bogus tasks",
        InFolder(),
        "--folder '" + (folder / "absent").string() + "' tasks",
        "--folder",
    };
    for (const std::string& arguments : cases) {
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_EQ(o.out, "") << arguments;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << arguments << ": " << o.err;
    }

    // A folder in the task file's place makes a path that exists but cannot be read as a file.
    // This must be reported with the file's name; treating it like a missing file would show a
    // full calendar as empty.
    std::filesystem::create_directory(
        folder / "Data" / "Default-tasks.tsk"); // there, but unreadable
    const Outcome unreadable = Run(InFolder() + "tasks");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("Default-tasks.tsk"), std::string::npos) << unreadable.err;
}

TEST_F(Cli, AFolderWithoutDataIsToldAndNotReadAsEmpty)
{
    // remove deletes a folder only when it is empty, which holds here because nothing has been
    // written to Data yet.
    std::filesystem::remove(folder / "Data");
    const std::string told = "holds no Tallowin data (no Data folder in it)\n";
    // Each reading command is tried, since a mistyped --folder would otherwise look like a
    // calendar without tasks, and the memo command would blame the task id.
    for (const char* command : { "tasks", "month 2008-03", "day 2008-03-01", "memo 5" }) {
        const Outcome o = Run(InFolder() + command);
        EXPECT_EQ(o.status, 2) << command;
        EXPECT_EQ(o.out, "") << command;
        EXPECT_EQ(o.err, "tallowin-cli: the folder " + folder.Path().string() + " " + told)
            << command;
    }

    // The working folder, as the program would take it.
    const std::filesystem::path before = std::filesystem::current_path();
    // The started program inherits the working folder of the test process, which is the only way
    // to test a run without --folder. It is put back directly after the run, before anything else
    // depends on it.
    std::filesystem::current_path(folder.Path());
    const Outcome here = Run("tasks");
    std::filesystem::current_path(before);
    EXPECT_EQ(here.status, 2);
    // Only the end of the message is compared, which leaves open how the program writes the path
    // of the working folder.
    EXPECT_TRUE(here.err.ends_with(told)) << here.err;

    // The name Data is free again since the folder was removed above, so a plain file can take it.
    // Existing is not enough: it has to be a folder.
    WriteBytes(folder / "Data", { 'x' }); // a file in the folder's place
    const Outcome file = Run(InFolder() + "tasks");
    EXPECT_EQ(file.status, 2);
    EXPECT_TRUE(file.err.ends_with(told)) << file.err;
}

TEST_F(Cli, AWorkingFolderThatIsGoneIsToldAndNotReadAsEmpty)
{
    // Read before the folder is removed, because asking for the current folder fails once it is
    // gone.
    const std::filesystem::path before = std::filesystem::current_path();
    Outcome o;
    {
        TempFolder gone;
        // Linux lets a process stay in a folder that has been deleted, and the child inherits that
        // state; its own question for the working folder then fails with the reason expected
        // below. The test steps back to the old folder while the block is still open, so the
        // temporary folder is cleaned up from elsewhere.
        std::filesystem::current_path(gone.Path());
        std::filesystem::remove(gone.Path());
        o = Run("tasks");
        std::filesystem::current_path(before);
    }
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "tallowin-cli: cannot read the working folder: No such file or directory\n");
}

TEST_F(Cli, AFileOrFolderThatCannotBeReadOrOutputThatCannotBeWrittenIsToldWithItsReason)
{
    WriteTasks("Default", { EveryDayTask("Stretch", 7) });
    const auto memo = folder / "memo.rtf";
    // 100,000 bytes are more than an ordinary stream buffer holds, so the write can fail in the
    // middle of the output. The short listings in the cases fail only when the buffer is flushed,
    // and both moments must be noticed.
    WriteBytes(memo, std::vector<unsigned char>(100'000, 'x'));
    // A month whose ticks cannot be read: not shown as a month without ticks.
    std::filesystem::create_directory(folder / "Data" / "Default-CK04012008.cks");
    // An empty stdoutFile makes Run use its usual capture file.
    struct Case {
        std::string arguments;
        std::string stdoutFile;
        std::string told;
    };
    // /dev/full is a Linux device on which writing fails with "No space left on device". The
    // remaining cases are about reading: ticks that are a folder, a program folder that is absent,
    // and a file given as the program folder.
    const Case cases[] = {
        { InFolder() + "tasks", "/dev/full", "cannot write the output: No space left on device" },
        { InFolder() + "month 2008-03", "/dev/full", "cannot write the output: No space left" },
        { "--help", "/dev/full", "cannot write the output: No space left on device" },
        { "memo-file '" + memo.string() + "'", "/dev/full",
            "cannot write the output: No space left on device" },
        { InFolder() + "month 2008-04", "",
            "cannot read the ticks " + (folder / "Data" / "Default-CK04012008.cks").string()
                + ": Is a directory" },
        { "--folder '" + (folder / "absent").string() + "' tasks", "",
            "absent: No such file or directory" },
        { "--folder '" + (folder / "Data" / "Default-tasks.tsk").string() + "' tasks", "",
            "Default-tasks.tsk: not a folder" },
    };
    for (const Case& c : cases) {
        // Standard output is not checked here: with a stdoutFile given, Run still reads its own
        // capture file, which this run did not write.
        const Outcome o = Run(c.arguments, c.stdoutFile);
        EXPECT_EQ(o.status, 2) << c.arguments;
        EXPECT_NE(o.err.find(c.told), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.arguments << ": " << o.err;
    }
}

TEST_F(Cli, HelpExplainsTheCommands)
{
    // Help needs no --folder and is a success. The loop looks for the words of the commands and
    // options and leaves the wording between them free.
    const Outcome o = Run("--help");
    EXPECT_EQ(o.status, 0);
    for (const char* word :
        { "--folder", "--calendar", "month YYYY-MM", "day YYYY-MM-DD", "tasks", "find WORDS" })
        EXPECT_NE(o.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, MemoPrintsATasksMemoInEachFormat)
{
    WriteTasks("Work",
        { MakeTask(1187654321, "Dentist", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    // As the Windows rich-edit control writes a memo.
    const std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 MS "
          "Sans Serif;}}\r\n"
          "\\viewkind4\\uc1\\pard\\f0\\fs16 Bring the \\b x-rays\\b0 , caf\\'e9 after\\par\r\n"
          "\\pard\\qc Second line\\par\r\n}\r\n";
    // A memo lies beside the task file under the calendar's name and the task's id, without an
    // extension.
    WriteBytes(
        folder / "Data" / "Work-1187654321", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    const std::string calendar = InFolder() + "--calendar Work ";

    // The line breaks in the RTF source are not text; only \par ends a line, so two of them give
    // exactly two newlines. The escape \'e9 is a Windows-1252 byte and is printed as the UTF-8
    // bytes C3 A9.
    const Outcome text = Run(calendar + "memo 1187654321");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Bring the x-rays, caf\xC3\xA9 after\nSecond line\n");
    EXPECT_EQ(text.err, "");

    // Formatting that plain text drops has to survive here: \b becomes weight 700 around just
    // "x-rays", and \qc becomes a centred paragraph.
    const Outcome html = Run(calendar + "memo 1187654321 --format html");
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_NE(html.out.find("font-weight:700;\">x-rays</span>"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("align=\"center\""), std::string::npos) << html.out;

    const Outcome ours = Run(calendar + "memo 1187654321 --format rtf");
    EXPECT_EQ(ours.status, 0) << ours.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the header.
    EXPECT_EQ(ours.out.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << ours.out;
    // The written RTF goes through the reader once more and must give the same text as the first
    // memo. Comparing texts and not bytes leaves the writer free in how it spells the RTF.
    WriteBytes(output / "again.rtf", std::vector<unsigned char>(ours.out.begin(), ours.out.end()));
    EXPECT_EQ(Run("memo-file '" + (output / "again.rtf").string() + "'").out, text.out)
        << "our RTF reads back the same";
}

TEST_F(Cli, MemoRefusesWhatItCannotShow)
{
    WriteTasks("Default",
        { MakeTask(5, "No memo file", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    // The zero byte in the middle makes this file no text, so it is refused, unlike the plain text
    // file at the end of the test.
    WriteBytes(output / "binary", { 'a', 0, 'b' });
    // A missing memo and a missing task are both errors, not empty output. --format belongs to the
    // memo commands, so giving it to tasks is refused even though "text" is a valid format.
    const std::string cases[] = {
        InFolder() + "memo 5", // the task has no memo file
        InFolder() + "memo 6", // no such task
        InFolder() + "memo 5x",
        InFolder() + "memo 5 --format pdf",
        InFolder() + "--format text tasks",
        "memo-file '" + (output / "absent.rtf").string() + "'",
        "memo-file '" + (output / "binary").string() + "'",
    };
    for (const std::string& arguments : cases) {
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_EQ(o.out, "") << arguments;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << arguments << ": " << o.err;
    }
    // The file has no newline at its end, yet the output has one: each paragraph is printed as a
    // whole line.
    WriteBytes(output / "plain.txt", { 'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't' });
    EXPECT_EQ(Run("memo-file '" + (output / "plain.txt").string() + "'").out, "Just text\n")
        << "a file that is not RTF is its plain text";
}

TEST_F(Cli, MemoFileGivesTextWithoutAFontTheMemosDefaultFont)
{
    // Plain text, and RTF without a font table: "MS Sans Serif", as the windows show them;
    // plain text in 8 points, RTF in its own default size.
    WriteBytes(output / "plain.txt", { 'J', 'u', 's', 't' });
    // The smallest RTF with text but no font table and no size, so both the font and the size in
    // the output must come from defaults.
    const std::string rtf = "{\\rtf1 Bare}";
    WriteBytes(output / "bare.rtf", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    for (const char* file : { "plain.txt", "bare.rtf" }) {
        const Outcome o = Run("memo-file '" + (output / file).string() + "' --format rtf");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("{\\f0\\fnil\\fcharset0 MS Sans Serif;}"), std::string::npos)
            << file << ": " << o.out;
        // 8 points is \fs16; RTF's own default, 12 points, needs no \fs.
        EXPECT_EQ(o.out.find("\\fs16 ") != std::string::npos, file == std::string("plain.txt"))
            << file << ": " << o.out;
    }
}

TEST_F(Cli, FindPrintsTheTasksLinesOfTasksWhoseNameOrMemoHoldsEveryWord)
{
    // Each task stands for one way of matching: 11 by name, 12 by an accented name, 13 by name and
    // memo together, 14 although it occurs on no day, and 15 with a memo that cannot be read.
    WriteTasks("Default",
        { MakeTask(11, "Dentist appointment", D(2008, 3, 4), D(2008, 3, 4), OccurrenceKind::Once),
            MakeTask(12, "Caf\xE9 with Ana", D(2008, 3, 1), D(2009, 3, 1), OccurrenceKind::Weekly),
            MakeTask(13, "Pay rent", D(2008, 1, 1), D(2010, 1, 1), OccurrenceKind::Monthly),
            // Ends before it starts: on no day.
            MakeTask(14, "Broken dentist", D(2008, 5, 1), D(2008, 4, 1), OccurrenceKind::Weekly),
            MakeTask(15, "Unreadable memo", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    const std::string rtf = "{\\rtf1\\ansi Landlord Mr \\u332?tsuka, the CAF\\'c9 account\\par}";
    WriteBytes(folder / "Data" / "Default-13", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    // A memo that is no text at all is not searched and stops nothing.
    WriteBytes(folder / "Data" / "Default-15", { 'f', 'l', 'o', 'u', 'r', 0, 'x' });

    // The lines of the tasks command serve as the expected text, so find is held to the same
    // format without repeating it here.
    const Outcome all = Run(InFolder() + "tasks");
    ASSERT_EQ(all.status, 0) << all.err;
    std::map<std::string, std::string> lineOf; // by id
    std::istringstream lines(all.out);
    // getline removes the newline, which is added again so that the stored lines can be joined
    // into the expected output. The key is the text before the first tab, the id.
    for (std::string line; std::getline(lines, line);)
        lineOf[line.substr(0, line.find('\t'))] = line + "\n";
    // Quotes inside words are for the shell: '' and ' ' reach the program as two arguments, one
    // empty and one blank. Neither holds a word to look for, so every task matches, which differs
    // from giving no argument at all.
    const struct {
        const char* words;
        std::vector<const char*> ids;
    } cases[] = {
        { "DENTIST", { "11", "14" } }, // case; the task on no day too
        { "cafe", { "12", "13" } }, // an accent in a name, and one in a memo only
        { "Café", { "12", "13" } }, { "otsuka", { "13" } }, // a letter beyond Latin-1 in a memo
        { "rent landlord", { "13" } }, // one word in the name, one in the memo
        { "dentist appointment", { "11" } },
        { "'' ' '", { "11", "12", "13", "14", "15" } }, // no word at all: every task
    };
    for (const auto& c : cases) {
        // The ids of a case are in file order, so this also checks that results are not reordered,
        // for instance by how well they match.
        std::string expected;
        for (const char* id : c.ids)
            expected += lineOf[id];
        const Outcome found = Run(InFolder() + "find " + c.words);
        EXPECT_EQ(found.status, 0) << c.words << ": " << found.err;
        EXPECT_EQ(found.out, expected) << c.words;
    }
    // Nothing found is status 1 with no output, as grep has it; no word given is a usage error.
    for (const char* words : { "zebra", "flour", "dentist rent" }) {
        // "flour" stands only in the unreadable memo of task 15, and "dentist" and "rent" both
        // exist but in different tasks: the words have to meet in one task.
        const Outcome none = Run(InFolder() + "find " + words);
        EXPECT_EQ(none.status, 1) << words;
        EXPECT_EQ(none.out, "") << words;
        EXPECT_EQ(none.err, "") << words;
    }
    const Outcome noWords = Run(InFolder() + "find");
    EXPECT_EQ(noWords.status, 2);
    EXPECT_EQ(noWords.err, "tallowin-cli: find takes the words to look for\n");
}

TEST_F(CliWrites, AddTakesTheDialogsDefaultsWritesAnEmptyMemoAndPrintsTheId)
{
    const Outcome o = Run(InFolder() + "add --name 'Read the news' --start 2026-12-30");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(Tasks().size(), 1u);
    const TaskRecord r = Tasks()[0];
    EXPECT_EQ(o.out, std::to_string(r.id) + "\n");
    // A new id is taken from the clock in seconds since 1970; the 60 seconds leave room for a slow
    // run.
    EXPECT_NEAR(r.id, std::time(nullptr), 60);
    EXPECT_EQ(r.Name(), "Read the news");
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.startDay, D(2026, 12, 30));
    // Without --end a task ends 365 days after its start, here 30 December 2027.
    EXPECT_EQ(r.endDay, D(2026, 12, 30) + 365);
    // Bit 0 of the mask is Sunday, so Wednesday is bit 3, the value 8.
    EXPECT_EQ(r.weekDays, 1 << 3) << "Wednesday, the start's weekday";
    // 30 December 2026 is the fifth Wednesday of its month, after the 2nd, 9th, 16th and 23rd, and
    // is stored as 4. Weekdays count from Sunday as 1 in the next field, so Wednesday is 4 there
    // as well.
    EXPECT_EQ(r.weekOrdinal, 4);
    EXPECT_EQ(r.ordinalWeekday, 4);
    EXPECT_EQ(r.recurFlags, 0) << "a task once is stored as the original program stores it";
    const std::vector<unsigned char> memo = ReadBytes(Memo(r.id));
    EXPECT_EQ(std::string(memo.begin(), memo.begin() + 6), "{\\rtf1");
    // The empty memo exists as a file and prints as one empty line, whereas a task without a memo
    // file would give status 2.
    EXPECT_EQ(Run(InFolder() + "memo " + std::to_string(r.id)).out, "\n");

    // On the Nth weekday, the start's own place: the last Wednesday of December 2026.
    const std::int32_t onThe = Add("--name 'Team lunch' --start 2026-12-30 --kind onthe");
    // 16 December 2026 is the third Wednesday, so the same options give another rule only because
    // of the start day.
    const std::int32_t third = Add("--name 'Team lunch' --start 2026-12-16 --kind onthe");
    // Both tasks are usually added within the same second, so an id made from the clock alone
    // would be taken already.
    EXPECT_NE(onThe, third);
    // March 2027 has five Wednesdays, the 3rd to the 31st. The task shows on the 31st and not just
    // on the fourth one, the 24th, so the rule is really the last Wednesday.
    EXPECT_EQ(Run(InFolder() + "day 2027-03-31").out,
        "2027-03-31\t" + std::to_string(onThe) + "\t-\tTeam lunch\n");
    EXPECT_EQ(Run(InFolder() + "day 2027-03-17").out,
        "2027-03-17\t" + std::to_string(third) + "\t-\tTeam lunch\n");
}

TEST_F(CliWrites, EveryExtensionAddedShowsOnTheRightDaysYearsAhead)
{
    const std::int32_t fortnight = Add("--name 'Every other Monday' --start 2026-12-16 "
                                       "--kind weekdays --weekdays mon --every 2 --no-end");
    const std::int32_t lastFriday
        = Add("--name 'Last Friday' --start 2026-12-16 --kind onthe --ordinal last --weekday fri "
              "--no-end");
    const std::int32_t monthEnd
        = Add("--name 'Month end' --start 2026-12-16 --kind monthly --last-day --no-end");
    const std::int32_t birthday
        = Add("--name 'Birthday of Ann' --start 2028-02-29 --kind yearly --no-end");
    // Without --no-end this task gets the default end, 31 December 2027, so it is missing from
    // February 2032 below.
    const std::int32_t thirtyFirst
        = Add("--name 'On the 31st' --start 2026-12-31 --kind monthly --or-last-day --every 2");
    const std::int32_t twoWeekly = Add("--name 'Fortnightly sync' --start 2026-12-16 --kind "
                                       "weekdays --weekdays mon,thu --every 2 --end 2027-01-20");

    const auto line = [](const char* date, std::int32_t id, const char* name) {
        return std::string(date) + "\t" + std::to_string(id) + "\t-\t" + name + "\n";
    };
    // February 2032: 29 days, a leap year. The week of Sunday 13 December 2026 is the first;
    // 2 February 2032 is in week 268 after it.
    EXPECT_EQ(Run(InFolder() + "month 2032-02").out,
        line("2032-02-02", fortnight, "Every other Monday")
            + line("2032-02-16", fortnight, "Every other Monday")
            + line("2032-02-27", lastFriday, "Last Friday")
            + line("2032-02-29", monthEnd, "Month end")
            + line("2032-02-29", birthday, "Birthday of Ann"));
    // The 31st every two months from December: February 2027 falls back to the 28th.
    EXPECT_EQ(Run(InFolder() + "day 2027-02-28").out,
        line("2027-02-28", monthEnd, "Month end") + line("2027-02-28", thirtyFirst, "On the 31st"));
    // Counted from the week of 13 December 2026, the even weeks begin on 10 and 24 January, giving
    // the Mondays 11 and 25. The fortnightly task ends on 20 January and so lacks the 25th, and
    // the one on the 31st runs in December and February, so it has no line here.
    EXPECT_EQ(Run(InFolder() + "month 2027-01").out,
        line("2027-01-11", fortnight, "Every other Monday")
            + line("2027-01-11", twoWeekly, "Fortnightly sync")
            + line("2027-01-14", twoWeekly, "Fortnightly sync")
            + line("2027-01-25", fortnight, "Every other Monday")
            + line("2027-01-29", lastFriday, "Last Friday")
            + line("2027-01-31", monthEnd, "Month end"));

    // As stored: the original reader's neighbours, the extensions beside them.
    const std::vector<TaskRecord> tasks = Tasks();
    // Stops the test here if a task is missing, as the lines below index the list in the order of
    // the adds.
    ASSERT_EQ(tasks.size(), 6u);
    EXPECT_EQ(tasks[0].kind, 1);
    EXPECT_EQ(tasks[0].weekDays, 0b10);
    EXPECT_EQ(tasks[0].interval, 2);
    EXPECT_EQ(tasks[0].endDay, NoEndDay);
    // The last Friday is stored as ordinal 4 plus a flag, so a reader that knows only the ordinal
    // still finds a Friday near the end of the month.
    EXPECT_EQ(tasks[1].weekOrdinal, 4);
    EXPECT_EQ(tasks[1].ordinalWeekday, 6);
    EXPECT_EQ(tasks[1].recurFlags, RecurFlag::LastWeekday);
    EXPECT_EQ(tasks[2].recurFlags, RecurFlag::LastDayOfMonth);
    // Without --every the field stays 0, not 1.
    EXPECT_EQ(tasks[3].interval, 0);
    EXPECT_EQ(tasks[4].recurFlags, RecurFlag::OrLastDay);
}

TEST_F(CliWrites, ModifyChangesWhatIsGivenAndKeepsTheRest)
{
    const std::int32_t id = Add("--name 'Pay the rent' --start 2026-01-31 --kind monthly "
                                "--or-last-day --end 2026-12-31");
    // A skipped day is put into the record before it is modified, so the checks below also show
    // that the list of skipped days survives.
    ASSERT_EQ(Run(InFolder() + "skip 2026-03-31 " + std::to_string(id)).status, 0);
    const TaskRecord before = Tasks()[0];
    const std::vector<unsigned char> memo = ReadBytes(Memo(id));

    ASSERT_EQ(
        Run(InFolder() + "modify " + std::to_string(id) + " --name 'Pay the flat'").status, 0);
    // The expected record is the old one with just the name changed, and the comparison is over
    // the bytes of the whole file, so any other field that moved would show.
    TaskRecord expected = before;
    expected.SetName("Pay the flat");
    EXPECT_EQ(TaskFileBytes(Tasks()), TaskFileBytes({ expected }));
    EXPECT_EQ(ReadBytes(Memo(id)), memo) << "the memo stays";

    ASSERT_EQ(Run(InFolder() + "modify " + std::to_string(id) + " --every 3 --no-end").status, 0);
    EXPECT_EQ(Tasks()[0].interval, 3);
    EXPECT_EQ(Tasks()[0].recurFlags, RecurFlag::OrLastDay);
    EXPECT_TRUE(HasNoEnd(Tasks()[0]));
    // --kind restates the rule: without --or-last-day again, the fall-back goes.
    ASSERT_EQ(Run(InFolder() + "modify " + std::to_string(id) + " --kind monthly").status, 0);
    EXPECT_EQ(Tasks()[0].recurFlags, 0);
    // --kind replaces the flags of the rule but leaves the interval of 3 and the skipped 31 March
    // alone.
    EXPECT_EQ(Tasks()[0].interval, 3);
    EXPECT_EQ(SkippedDays(Tasks()[0]).size(), 1u);

    // The file is plain text, and reading the memo back gives the same text as a line. The check
    // of the name after it shows that changing only the memo does not disturb the record.
    WriteBytes(output / "memo.txt", { 'P', 'a', 'i', 'd', '!' });
    ASSERT_EQ(Run(InFolder() + "modify " + std::to_string(id) + " --memo-file '"
                  + (output / "memo.txt").string() + "'")
                  .status,
        0);
    EXPECT_EQ(Run(InFolder() + "memo " + std::to_string(id)).out, "Paid!\n");
    EXPECT_EQ(Tasks()[0].Name(), "Pay the flat");
}

TEST_F(CliWrites, DeleteRemovesTheTaskAndItsMemo)
{
    const std::int32_t keep = Add("--name 'Keep this one' --start 2026-05-01");
    const std::int32_t gone = Add("--name 'Delete this one' --start 2026-05-01");
    const Outcome o = Run(InFolder() + "delete " + std::to_string(gone));
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(Tasks().size(), 1u);
    EXPECT_EQ(Tasks()[0].id, keep);
    EXPECT_FALSE(std::filesystem::exists(Memo(gone)));
    EXPECT_TRUE(std::filesystem::exists(Memo(keep)));

    // Removing the last task also removes the task file. Reading goes on working, since a missing
    // task file is an empty calendar.
    EXPECT_EQ(Run(InFolder() + "delete " + std::to_string(keep)).status, 0);
    EXPECT_FALSE(std::filesystem::exists(TaskFile())) << "an empty calendar has no task file";
}

TEST_F(CliWrites, TickAndSkipChangeOnlyTheirDay)
{
    // Both tasks occur on Tuesday 8 September 2026, so ticking and unticking one shows whether the
    // other's tick on the same day is left alone.
    WriteTasks("Default",
        { MakeTask(7, "Weekly review", D(2026, 9, 1), D(2026, 12, 31), OccurrenceKind::Weekly),
            MakeTask(8, "Dentist visit", D(2026, 9, 8), D(2026, 9, 8), OccurrenceKind::Once) });
    const std::string in = InFolder();
    EXPECT_EQ(Run(in + "tick 2026-09-08 7").status, 0);
    EXPECT_EQ(Run(in + "tick 2026-09-08 8").status, 0);
    EXPECT_EQ(Run(in + "tick 2026-09-15 7").status, 0);
    EXPECT_EQ(Run(in + "untick 2026-09-08 8").status, 0);
    EXPECT_EQ(Run(in + "month 2026-09").out,
        "2026-09-01\t7\t-\tWeekly review\n"
        "2026-09-08\t7\tx\tWeekly review\n"
        "2026-09-08\t8\t-\tDentist visit\n"
        "2026-09-15\t7\tx\tWeekly review\n"
        "2026-09-22\t7\t-\tWeekly review\n"
        "2026-09-29\t7\t-\tWeekly review\n");

    // Skipping a ticked day takes the tick with it; unskipping brings the day, not the tick.
    EXPECT_EQ(Run(in + "skip 2026-09-15 7").status, 0);
    EXPECT_EQ(Run(in + "day 2026-09-15").out, "");
    // 1 September 2026 is a Tuesday, cell 2 counted from Sunday as 0, so the 8th is cell 2 + 7 =
    // 9. The record for the 15th, cell 16, must be gone from the file, not merely hidden by the
    // skip.
    EXPECT_EQ(DecodeCheckMarks(ReadBytes(folder / "Data" / "Default-CK09012026.cks")),
        (std::vector<CheckMarkRecord> { { 9, 7 } }));
    EXPECT_EQ(Run(in + "unskip 2026-09-15 7").status, 0);
    EXPECT_EQ(Run(in + "day 2026-09-15").out, "2026-09-15\t7\t-\tWeekly review\n");
    EXPECT_EQ(Run(in + "day 2026-09-08").out,
        "2026-09-08\t7\tx\tWeekly review\n2026-09-08\t8\t-\tDentist visit\n");
    EXPECT_EQ(SkippedDays(Tasks()[0]).size(), 0u);
    // The bytes are compared with a record that was never skipped, so unskipping the last day may
    // leave no trace of the list behind.
    EXPECT_EQ(TaskFileBytes({ Tasks()[0] }),
        TaskFileBytes({ MakeTask(
            7, "Weekly review", D(2026, 9, 1), D(2026, 12, 31), OccurrenceKind::Weekly) }))
        << "back to the original format's bytes";
}

TEST_F(CliWrites, SkippedDaysStopAtWhatTheRecordHolds)
{
    // The mask 0x7F has all seven weekday bits set and the task has no end, so each day skipped
    // below is a real occurrence and none is refused for another reason.
    WriteTasks("Default",
        { MakeTask(7, "Every day", D(2026, 1, 1), NoEndDay, OccurrenceKind::Daily, 0x7F) });
    // Skips the first 96 days one by one, from 1 January to 6 April 2026, which is 1 January plus
    // 95. Each run has to succeed, so the limit is not reached too early.
    for (std::size_t i = 0; i < MaxSkippedDays; ++i)
        ASSERT_EQ(Run(InFolder() + "skip " + FormatDay(D(2026, 1, 1) + int(i)) + " 7").status, 0)
            << i;
    const auto before = DataFiles();
    const Outcome full = Run(InFolder() + "skip 2027-01-01 7");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err,
        "tallowin-cli: task 7 already skips 96 days, as many as its record holds; "
        "unskip one first\n");
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(Run(InFolder() + "day 2026-04-06").out, "") << "the 96th skipped day";
    // The day after the last skipped one still shows, so the refused skip did not push out or
    // shift any entry.
    EXPECT_EQ(Run(InFolder() + "day 2026-04-07").out, "2026-04-07\t7\t-\tEvery day\n");
}

TEST_F(CliWrites, NothingIsWrittenWhileTheWindowHoldsTheWorkspace)
{
    const std::int32_t id = Add("--name 'Weekly review' --start 2026-09-01 --kind weekly");
    const auto before = DataFiles();
    // The test process plays the part of the window and keeps the lock until the end of the test.
    // Without the check on the next line, a lock that was not obtained would make the commands
    // succeed and the failures below misleading.
    const WorkspaceLock window(folder / "Data");
    ASSERT_EQ(window.GetOutcome(), WorkspaceLock::Outcome::Held);
    const std::string task = std::to_string(id);
    // 8 September is a day of the weekly task, so these commands are otherwise valid, except
    // unskip: that day is not skipped. It must still report the open folder, which shows that the
    // lock is asked before the task is looked at.
    for (const std::string& command :
        { std::string("add --name 'Another task'"), "modify " + task + " --name 'Renamed task'",
            "delete " + task, "tick 2026-09-08 " + task, "untick 2026-09-08 " + task,
            "skip 2026-09-08 " + task, "unskip 2026-09-08 " + task }) {
        const Outcome o = Run(InFolder() + command);
        EXPECT_EQ(o.status, 2) << command;
        EXPECT_EQ(o.err,
            "tallowin-cli: Tallowin has this folder open; close it first (nothing was written)\n")
            << command;
        EXPECT_EQ(DataFiles(), before) << command;
    }
    EXPECT_EQ(Run(InFolder() + "month 2026-09").status, 0) << "reading needs no lock";
}

TEST_F(CliWrites, BadValuesAreToldInOneLineAndNothingIsWritten)
{
    WriteTasks("Default",
        { MakeTask(7, "Weekly review", D(2026, 9, 1), D(2026, 12, 31), OccurrenceKind::Weekly),
            MakeTask(8, "Dentist visit", D(2026, 9, 8), D(2026, 9, 8), OccurrenceKind::Once) });
    // Plain text whose rich text would be larger than a memo may be: 7 MB of Chinese is
    // 18.5 MB as RTF, which the program could not read back.
    {
        std::string line;
        for (int i = 0; i < 100; ++i)
            line += "\xE4\xB8\xAD";
        // The stream lives in a block of its own so that it is closed, and its last bytes written,
        // before the program reads the file. The size is 24,000 lines of 301 bytes, 7,224,000
        // bytes in all.
        std::ofstream large(output / "large.txt", std::ios::binary);
        for (int i = 0; i < 24000; ++i)
            large << line << '\n';
    }
    const std::string largeMemo = " --memo-file '" + (output / "large.txt").string() + "'";
    // Taken after the tasks are written and before any command runs, so each later comparison
    // covers the complete Data folder, including memos that a refused add might have left.
    const auto before = DataFiles();
    struct Case {
        std::string arguments;
        std::string told;
    };
    // Many cases sit right at a limit: "Four" has 4 characters against a minimum of 5, the long
    // name has 33 against 32, and --every gets 0 and 100. Others are valid options that leave no
    // day: 16 to 20 December 2026 runs from Wednesday to Sunday and holds no Monday. 9 September
    // is a Wednesday, not a day of the Tuesday task, and 5 January 2027 is a Tuesday but lies
    // after its end.
    const Case cases[] = {
        { "add --name 'Valid name'" + largeMemo, "The memo is too large to be saved" },
        { "modify 7" + largeMemo, "The memo is too large to be saved" },
        { "add", "add needs --name" },
        { "add --name Four", "at least 5 characters" },
        { "add --name 'Thirty three characters are many!'", "at most 32 characters" },
        { "add --name \"$(printf 'Tab\\there')\"", "control character" },
        { "add --name 'Snowman \xE2\x98\x83'", "Windows-1252 cannot store" },
        { "add --name 'Valid name' --start 2026-02-30", "--start needs a YYYY-MM-DD date" },
        { "add --name 'Valid name' --end 2026-1-5", "--end needs a YYYY-MM-DD date" },
        { "add --name 'Valid name' --end 2026-01-05 --no-end", "exclude each other" },
        { "add --name 'Valid name' --kind daily", "--kind is once, weekdays" },
        { "add --name 'Valid name' --kind weekdays --weekdays mon,xyz", "--weekdays takes" },
        { "add --name 'Valid name' --kind weekdays --weekdays ''", "--weekdays takes" },
        { "add --name 'Valid name' --kind onthe --ordinal 5", "--ordinal is 1, 2, 3, 4 or last" },
        { "add --name 'Valid name' --kind onthe --weekday friday", "--weekday is one of" },
        { "add --name 'Valid name' --kind weekly --every 100", "--every is a number from 1 to 99" },
        { "add --name 'Valid name' --kind weekly --every 0", "--every is a number" },
        { "add --name 'Valid name' --every 2", "--every goes with --kind weekdays" },
        { "add --name 'Valid name' --kind weekly --last-day", "goes with --kind monthly" },
        { "add --name 'Valid name' --kind monthly --last-day --or-last-day", "exclude each other" },
        { "add --name 'Valid name' --kind weekly --ordinal 2", "goes with --kind onthe" },
        { "add --name 'Valid name' --kind weekdays --weekdays mon --start 2026-12-16 --end "
          "2026-12-20",
            "occurs on no day" },
        { "add --name 'Valid name' --name 'Other name'", "--name is given twice" },
        { "add --name 'Valid name' --memo-file '" + (output / "absent.rtf").string() + "'",
            "cannot read the memo" },
        { "add extra --name 'Valid name'", "add takes no arguments" },
        { "modify 9 --name 'Valid name'", "no task with id 9" },
        { "modify 7 --ordinal 2", "goes with --kind onthe" },
        { "modify 7 --end 2026-08-01", "occurs on no day" },
        { "modify 7x --name 'Valid name'", "not a task id" },
        { "delete", "delete takes one task id" },
        { "delete 9", "no task with id 9" },
        { "tick 2026-09-09 7", "task 7 does not occur on 2026-09-09" },
        { "tick 2026-09-32 7", "not a valid YYYY-MM-DD date" },
        { "tick 7", "tick takes a date and a task id" },
        { "untick 2026-09-09 8", "task 8 does not occur on 2026-09-09" },
        { "skip 2026-09-08 8", "task 8 occurs once" },
        { "skip 2026-09-09 7", "task 7 does not occur on 2026-09-09" },
        { "skip 2027-01-05 7", "task 7 does not occur on 2027-01-05" },
        { "unskip 2026-09-08 7", "2026-09-08 is not a skipped day of task 7" },
        { "tasks --name 'Valid name'", "task options go with add and modify" },
        { "delete 7 --no-end", "task options go with add and modify" },
    };
    for (const Case& c : cases) {
        const Outcome o = Run(InFolder() + c.arguments);
        EXPECT_EQ(o.status, 2) << c.arguments;
        EXPECT_EQ(o.out, "") << c.arguments;
        EXPECT_NE(o.err.find(c.told), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.arguments << ": " << o.err;
        // Compared after each case and not just at the end, so a command that wrote something is
        // named by its own arguments.
        EXPECT_EQ(DataFiles(), before) << c.arguments;
    }
}
