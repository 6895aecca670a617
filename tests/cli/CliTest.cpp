// Drives the built tallowin-cli on small program folders made by each test.
#include "core/month/CheckMarks.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder / "Data");
        std::filesystem::create_directory(config.Path() / "Orvane");
        ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1); // never the user's own setting
    }

    // Runs the program with its standard output into a file, or into `stdoutFile` when given.
    Outcome Run(const std::string& arguments, const std::string& stdoutFile = "") const
    {
        const std::string command = std::string("'") + TALLOWIN_CLI + "' " + arguments + " >'"
            + (stdoutFile.empty() ? (output / "out").string() : stdoutFile) + "' 2>'"
            + (output / "err").string() + "'";
        Outcome o;
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Text(output / "out");
        o.err = Text(output / "err");
        return o;
    }

    std::string InFolder() const { return "--folder '" + folder.Path().string() + "' "; }

    void WriteTasks(const std::string& calendar, const std::vector<TaskRecord>& tasks) const
    {
        WriteTaskFile(folder / "Data" / (calendar + "-tasks.tsk"), tasks);
    }

    void WriteSetting(const std::string& line) const
    {
        std::ofstream(config.Path() / "Orvane" / "Tallowin.conf") << "[General]\n" << line << "\n";
    }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder folder, config, output;
};

DayNumber D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

} // namespace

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

    const Outcome o = Run(InFolder() + "month 2007-08");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "2007-08-21\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187000000\tx\tCaf\xC3\xA9 with Ann\n");

    EXPECT_EQ(Run(InFolder() + "day 2007-08-28").out,
        "2007-08-28\t1187654321\t-\tWeekly review\n"
        "2007-08-28\t1187000000\tx\tCaf\xC3\xA9 with Ann\n");
    EXPECT_EQ(Run(InFolder() + "day 2007-08-29").out, "");
}

TEST_F(Cli, TasksListsEveryFieldInListOrder)
{
    TaskRecord strange
        = MakeTask(-5, "Foreign kind", D(1, 1, 1), D(9999, 12, 31), OccurrenceKind::Once);
    strange.kind = 9;
    WriteTasks("Default",
        {
            MakeTask(30, "On the second Tuesday", D(2008, 1, 15), D(2009, 1, 14),
                OccurrenceKind::OnThe, 127, 2, 3),
            MakeTask(10, "Weekends", D(2008, 1, 1), D(2008, 12, 31), OccurrenceKind::Daily, 65),
            strange,
        });
    const Outcome o = Run(InFolder() + "tasks");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "30\tonthe\t2008-01-15\t2009-01-14\t127\t2\t3\tOn the second Tuesday\n"
        "10\tweekdays\t2008-01-01\t2008-12-31\t65\t0\t0\tWeekends\n"
        "-5\t9\t0001-01-01\t9999-12-31\t0\t0\t0\tForeign kind\n");
}

TEST_F(Cli, TheCalendarComesFromTheOptionOrTheSettingAsTheProgramOpensIt)
{
    WriteTasks("Default",
        { MakeTask(1, "From Default", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    WriteTasks(
        "Work", { MakeTask(2, "From Work", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    WriteTasks(
        "", { MakeTask(3, "From nameless", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });

    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t1\t-\tFrom Default\n");
    EXPECT_EQ(
        Run(InFolder() + "--calendar Work day 2008-03-01").out, "2008-03-01\t2\t-\tFrom Work\n");
    WriteSetting("DefaultCalendar=Work");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t2\t-\tFrom Work\n");
    WriteSetting("DefaultCalendar=");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t3\t-\tFrom nameless\n");
    WriteSetting("DefaultCalendar=../Default");
    EXPECT_EQ(Run(InFolder() + "day 2008-03-01").out, "2008-03-01\t1\t-\tFrom Default\n");
}

TEST_F(Cli, AMissingTaskFileIsAnEmptyCalendar)
{
    const Outcome o = Run(InFolder() + "--calendar Nothing month 2026-12");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
}

TEST_F(Cli, BadInputIsOneLineOnStderrAndStatusTwo)
{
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

    std::filesystem::create_directory(
        folder / "Data" / "Default-tasks.tsk"); // there, but unreadable
    const Outcome unreadable = Run(InFolder() + "tasks");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("Default-tasks.tsk"), std::string::npos) << unreadable.err;
}

TEST_F(Cli, AFolderWithoutDataIsToldAndNotReadAsEmpty)
{
    std::filesystem::remove(folder / "Data");
    const std::string told = "holds no Tallowin data (no Data folder in it)\n";
    for (const char* command : { "tasks", "month 2008-03", "day 2008-03-01", "memo 5" }) {
        const Outcome o = Run(InFolder() + command);
        EXPECT_EQ(o.status, 2) << command;
        EXPECT_EQ(o.out, "") << command;
        EXPECT_EQ(o.err, "tallowin-cli: the folder " + folder.Path().string() + " " + told)
            << command;
    }

    // The working folder, as the program would take it.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const Outcome here = Run("tasks");
    std::filesystem::current_path(before);
    EXPECT_EQ(here.status, 2);
    EXPECT_TRUE(here.err.ends_with(told)) << here.err;

    WriteBytes(folder / "Data", { 'x' }); // a file in the folder's place
    const Outcome file = Run(InFolder() + "tasks");
    EXPECT_EQ(file.status, 2);
    EXPECT_TRUE(file.err.ends_with(told)) << file.err;
}

TEST_F(Cli, AWorkingFolderThatIsGoneIsToldAndNotReadAsEmpty)
{
    const std::filesystem::path before = std::filesystem::current_path();
    Outcome o;
    {
        TempFolder gone;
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
    WriteBytes(memo, std::vector<unsigned char>(100'000, 'x'));
    // A month whose ticks cannot be read: not shown as a month without ticks.
    std::filesystem::create_directory(folder / "Data" / "Default-CK04012008.cks");
    struct Case {
        std::string arguments;
        std::string stdoutFile;
        std::string told;
    };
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
        const Outcome o = Run(c.arguments, c.stdoutFile);
        EXPECT_EQ(o.status, 2) << c.arguments;
        EXPECT_NE(o.err.find(c.told), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.arguments << ": " << o.err;
    }
}

TEST_F(Cli, HelpExplainsTheCommands)
{
    const Outcome o = Run("--help");
    EXPECT_EQ(o.status, 0);
    for (const char* word :
        { "--folder", "--calendar", "month YYYY-MM", "day YYYY-MM-DD", "tasks" })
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
    WriteBytes(
        folder / "Data" / "Work-1187654321", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    const std::string calendar = InFolder() + "--calendar Work ";

    const Outcome text = Run(calendar + "memo 1187654321");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Bring the x-rays, caf\xC3\xA9 after\nSecond line\n");
    EXPECT_EQ(text.err, "");

    const Outcome html = Run(calendar + "memo 1187654321 --format html");
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_NE(html.out.find("font-weight:700;\">x-rays</span>"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("align=\"center\""), std::string::npos) << html.out;

    const Outcome ours = Run(calendar + "memo 1187654321 --format rtf");
    EXPECT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << ours.out;
    WriteBytes(output / "again.rtf", std::vector<unsigned char>(ours.out.begin(), ours.out.end()));
    EXPECT_EQ(Run("memo-file '" + (output / "again.rtf").string() + "'").out, text.out)
        << "our RTF reads back the same";
}

TEST_F(Cli, MemoRefusesWhatItCannotShow)
{
    WriteTasks("Default",
        { MakeTask(5, "No memo file", D(2008, 3, 1), D(2008, 3, 1), OccurrenceKind::Once) });
    WriteBytes(output / "binary", { 'a', 0, 'b' });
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
    WriteBytes(output / "plain.txt", { 'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't' });
    EXPECT_EQ(Run("memo-file '" + (output / "plain.txt").string() + "'").out, "Just text\n")
        << "a file that is not RTF is its plain text";
}

TEST_F(Cli, MemoFileGivesTextWithoutAFontTheMemosDefaultFont)
{
    // Plain text, and RTF without a font table: "MS Sans Serif", as the windows show them;
    // plain text in 8 points, RTF in its own default size.
    WriteBytes(output / "plain.txt", { 'J', 'u', 's', 't' });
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
