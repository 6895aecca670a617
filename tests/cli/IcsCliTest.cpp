// export-ics and import-ics through the built tallowin-cli.
#include "cli/CliFixture.h"
#include "ical/IcalTestSupport.h"

#include <set>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// Checks calendar export and import from outside, by running the command-line program and
// comparing its output, exit status and data files. The fixture fills a calendar with ten tasks of
// different repeat kinds and strips ids from listings so that two calendars can be compared. One
// test expands the exported file with libical and sets the days against `month`; another imports
// the export into a second calendar, then back into the first. The remaining tests import
// ready-made files, for partial refusals and for runs that must leave the data unchanged.
class CliIcs : public CliWrites {
protected:
    // The lines of `tasks` without their ids, or of `month` for a range of months.
    std::vector<std::string> WithoutIds(const std::string& arguments) const
    {
        const Outcome o = Run(InFolder() + arguments);
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> lines;
        std::istringstream in(o.out);
        for (std::string line; std::getline(in, line);) {
            // `tasks` begins with the id; `month` has it second.
            const std::size_t tab = line.find('\t');
            // The tab after the id stays in both cases: "2026-12-16\t7\tGym" becomes
            // "2026-12-16\tGym". The command is told apart by the word "tasks" anywhere in the
            // arguments, so a calendar named there must not contain it.
            if (arguments.find("tasks") != std::string::npos)
                line.erase(0, tab);
            else
                line.erase(tab, line.find('\t', tab + 1) - tab);
            lines.push_back(line);
        }
        return lines;
    }

    void AddTasks() const
    {
        const std::filesystem::path notes = output / "notes.txt";
        // Comma, semicolon, backslash and line break are the characters iCalendar text has to
        // escape, and the last one takes several bytes in UTF-8, so this memo exercises both
        // escaping and encoding.
        std::ofstream(notes) << "Agenda, first; second\nand a line with \\ and \xE2\x82\xAC\n";
        const std::filesystem::path rich = output / "rich.rtf";
        std::ofstream(rich) << R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 plain {\b bold} )"
                               R"({\i italic}\par second\par})";
        // The start is a Wednesday, neither of the two weekdays asked for, so the start date
        // itself lies off the pattern.
        Add("--name 'Team sync' --start 2026-12-16 --kind weekdays --weekdays mon,thu --every 2 "
            "--no-end --memo-file '"
            + notes.string() + "'");
        Add("--name 'Pay day' --start 2026-01-31 --end 2028-12-31 --kind monthly --or-last-day "
            "--memo-file '"
            + rich.string() + "'");
        Add("--name 'Book club' --start 2026-12-25 --kind onthe --ordinal last --weekday fri "
            "--end 2028-06-30");
        Add("--name 'Leap day' --start 2028-02-29 --kind yearly --no-end");
        const std::int32_t weekly = Add("--name 'Fortnight' --start 2026-12-02 --kind weekly "
                                        "--every 2 --end 2028-01-01");
        // Every second week from 2 December gives 2, 16 and 30 December, so the skip and the tick
        // both hit real days of this task.
        ASSERT_EQ(Run(InFolder() + "skip 2026-12-30 " + std::to_string(weekly)).status, 0);
        ASSERT_EQ(Run(InFolder() + "tick 2026-12-16 " + std::to_string(weekly)).status, 0);
        Add("--name 'Dentist visit' --start 2027-03-04");
        Add("--name 'Month end' --start 2027-01-31 --kind monthly --end 2029-12-31");
        // This starts before the first month compared below. December 2026 has five Thursdays, so
        // the fourth (the 24th) differs from the last (the 31st).
        Add("--name 'Fourth Thu' --start 2026-11-26 --kind onthe --ordinal 4 --weekday thu "
            "--no-end");
        Add("--name 'Weekends' --start 2026-12-05 --kind weekdays --weekdays sat,sun "
            "--end 2027-12-31");
        // A task on no day: its one day skipped.
        const std::int32_t never
            = Add("--name 'Never ever' --start 2027-01-06 --kind weekly --end 2027-01-06");
        // The task still counts among the ten in `tasks`, though no month shows it.
        ASSERT_EQ(Run(InFolder() + "skip 2027-01-06 " + std::to_string(never)).status, 0);
    }
};

TEST_F(CliIcs, ExportExpandsInLibicalToTheDaysMonthPrints)
{
    AddTasks();
    const std::filesystem::path ics = output / "out.ics";
    const Outcome exported = Run(InFolder() + "export-ics --output '" + ics.string() + "'");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<unsigned char> bytes = ReadBytes(ics);
    const std::string text(bytes.begin(), bytes.end());
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_TRUE(root);
    // Day by day over two and a half years: libical's expansion against `month`.
    std::set<std::pair<std::string, DayNumber>> expanded, printed;
    // Both ends are month boundaries because `month` prints whole months; a partial month would
    // leave days in only one of the sets.
    const DayNumber from = D(2026, 12, 1), to = D(2029, 5, 31);
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        for (const DayNumber day : ExpandedDays(c, from, to))
            expanded.insert({ icalcomponent_get_summary(c), day });
    // The summaries were copied into strings in the set, so nothing there points into the freed
    // tree.
    icalcomponent_free(root);
    // Adding the length of the month moves from one first day to the next: 1 December plus 31 is 1
    // January. This holds only because the range begins on a first.
    for (DayNumber first = from; first <= to;) {
        const CivilDate c = DecodeDate(first);
        char month[8];
        std::snprintf(month, sizeof month, "%04d-%02d", c.year, c.month);
        std::istringstream in(Run(InFolder() + "month " + month).out);
        // The name is what follows the last tab, and the date is read from fixed columns at the
        // start of the line.
        for (std::string line; std::getline(in, line);)
            printed.insert({ line.substr(line.rfind('\t') + 1),
                EncodeDate(std::stoi(line.substr(0, 4)), std::stoi(line.substr(5, 2)),
                    std::stoi(line.substr(8, 2))) });
        first += DaysInMonth(c.year, c.month);
    }
    EXPECT_EQ(expanded, printed);
    // Two empty sets would also be equal, so this makes sure that there was something to compare.
    EXPECT_GT(printed.size(), 200U);
}

TEST_F(CliIcs, ExportThenImportGivesTheSameTasksTicksAndMemosInAnEmptyCalendar)
{
    AddTasks();
    const Outcome exported = Run(InFolder() + "export-ics");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    const std::filesystem::path ics = output / "standard-output.ics";
    // Binary mode keeps the CRLF line ends as the program wrote them, on platforms that translate
    // line ends too.
    std::ofstream(ics, std::ios::binary) << exported.out;

    const Outcome imported
        = Run(InFolder() + "--calendar Copied import-ics '" + ics.string() + "'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Imported 10 tasks.\n");
    EXPECT_EQ(WithoutIds("--calendar Copied tasks"), WithoutIds("tasks"));
    for (const char* month : { "2026-12", "2027-01", "2027-02", "2027-03", "2028-02" })
        EXPECT_EQ(WithoutIds(std::string("--calendar Copied month ") + month),
            WithoutIds(std::string("month ") + month))
            << month;
    // The memos byte for byte, task for task.
    const std::vector<TaskRecord> original = Tasks();
    const std::vector<TaskRecord> copied = ReadTaskFile(folder / "Data" / "Copied-tasks.tsk");
    // The loop below indexes both lists with one counter, so unequal lengths must stop the test
    // here. Pairing by position also requires the import to keep the task order.
    ASSERT_EQ(copied.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(ReadBytes(folder / "Data" / ("Copied-" + std::to_string(copied[i].id))),
            ReadBytes(Memo(original[i].id)))
            << original[i].Name();

    // Again into the calendar it came from: the same tasks, updated, none added.
    const Outcome again = Run(InFolder() + "import-ics '" + ics.string() + "'");
    EXPECT_EQ(again.out, "Imported 10 tasks (10 updated).\n");
    EXPECT_EQ(Tasks().size(), original.size());
}

TEST_F(CliIcs, ImportListsWhatItRefusedAndWhy)
{
    const Outcome o
        = Run(InFolder() + "import-ics '" + TALLOWIN_ICAL_DATA + "/thunderbird-style.ics'");
    // Refusing some entries is still a success; the refusals are reported on standard output.
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Imported 4 tasks.\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Not imported: \"Winter and summer\": it falls in several months.\n"),
        std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find("Renamed \"Gym\" to \"Gym  \": made 5 characters long.\n"), std::string::npos);
    EXPECT_EQ(Tasks().size(), 4U);
    // The to-do completed elsewhere is ticked on its day.
    EXPECT_EQ(Run(InFolder() + "day 2026-12-15").out.substr(0, 10), "2026-12-15");
    // The name is padded to five characters here as well, like the renamed one above.
    EXPECT_NE(Run(InFolder() + "day 2026-12-15").out.find("\tx\tTax  "), std::string::npos);
}

TEST_F(CliIcs, ADamagedOrForeignFileOrTheWindowsLockWritesNothing)
{
    Add("--name 'Weekly review' --start 2026-09-01 --kind weekly");
    // Taken after the task is added, so that each failed import is compared with a calendar that
    // has something to lose.
    const auto before = DataFiles();
    for (const char* file : { "truncated.ics", "not-ical.txt" }) {
        const Outcome o = Run(InFolder() + "import-ics '" + TALLOWIN_ICAL_DATA + "/" + file + "'");
        EXPECT_EQ(o.status, 2) << file;
        EXPECT_NE(o.err.find("not an iCalendar file"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(DataFiles(), before) << file;
    }
    // The test itself holds the lock until the end of its scope, so the import and the export
    // below both run against a locked folder.
    const WorkspaceLock window(folder / "Data");
    ASSERT_EQ(window.GetOutcome(), WorkspaceLock::Outcome::Held);
    const Outcome o = Run(InFolder() + "import-ics '" + TALLOWIN_ICAL_DATA + "/google-style.ics'");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
        "tallowin-cli: Tallowin has this folder open; close it first (nothing was written)\n");
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(Run(InFolder() + "export-ics").status, 0) << "exporting needs no lock";
}

} // namespace
