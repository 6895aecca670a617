// tallowin-cli: the terminal companion. Reads the calendar files the program keeps below its
// folder and prints a month's or a day's agenda, or the task list. It only reads, so it needs no
// lock: every save replaces a file whole. A command that writes must first hold the workspace's
// WorkspaceLock, as the window does, or refuse to run while the window is open.
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace tallowin;

namespace {

constexpr std::string_view Usage = R"(Usage: tallowin-cli [--folder DIR] [--calendar NAME] COMMAND

Prints what a Tallowin calendar holds, from the same files the program uses.

Options:
  --folder DIR      the program folder, the one holding Data/ (default: the working folder)
  --calendar NAME   the calendar to read (default: the "DefaultCalendar" setting, else Default)
  --help            show this text

Commands:
  month YYYY-MM     one line per task occurrence in the month, days ascending, tasks in list order:
                    DATE<TAB>ID<TAB>TICK<TAB>NAME   (TICK is x when ticked that day, else -)
  day YYYY-MM-DD    the same lines for one day
  tasks             one line per task, in list order:
                    ID<TAB>KIND<TAB>START<TAB>END<TAB>WEEKDAYS<TAB>ORDINAL<TAB>WEEKDAY<TAB>NAME
                    KIND is once, weekdays, weekly, monthly, onthe, yearly, or the number stored
  memo ID [--format text|html|rtf]
                    the memo of the calendar's task with that id: its plain text (UTF-8, the
                    default), Qt's HTML of it, or the RTF Tallowin writes for it
  memo-file PATH [--format text|html|rtf]
                    the same for any RTF file

Dates are YYYY-MM-DD, years 0001 to 9999. A calendar without a task file is empty.
Exit status: 0 on success, 2 on bad arguments, an unknown task, a folder without Data/, a
folder or file that cannot be read, or output that cannot be written.
)";

// Bad arguments: the command line asked for something that cannot be done.
struct UsageError {
    std::string message;
};

// The command line was fine, but what it names could not be read or found, or the output could
// not be written.
struct RunError {
    std::string message;
};

enum class Command { Help, Month, Day, Tasks, Memo, MemoFile };

// What the command line asks for, filled in by Parse and completed by Check.
struct Options {
    std::optional<std::string> folder;
    std::optional<std::string> calendar;
    std::optional<std::string> format;
    std::vector<std::string_view> words; // the command and its arguments, as typed

    Command command = Command::Help;
    CivilDate date; // Month (day 1) and Day
    std::int32_t taskId = 0; // Memo
    std::string file; // MemoFile
};

std::optional<int> ParseNumber(std::string_view text, std::size_t digits)
{
    if (text.size() != digits)
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc {} || end != text.data() + text.size() || text.front() == '-'
        || text.front() == '+')
        return std::nullopt;
    return value;
}

// "YYYY-MM" (withDay false) or "YYYY-MM-DD".
std::optional<CivilDate> ParseDate(std::string_view text, bool withDay)
{
    if (text.size() != (withDay ? 10u : 7u) || text[4] != '-' || (withDay && text[7] != '-'))
        return std::nullopt;
    const auto year = ParseNumber(text.substr(0, 4), 4);
    const auto month = ParseNumber(text.substr(5, 2), 2);
    const auto day = withDay ? ParseNumber(text.substr(8, 2), 2) : std::optional<int>(1);
    if (!year || !month || !day || !IsValidDate(*year, *month, *day))
        return std::nullopt;
    return CivilDate { *year, *month, *day };
}

std::string FormatDate(DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

// The month's lists seen as the check-mark file sees them; item texts are made on demand.
template <typename T> auto& At(T& array, int cell)
{
    return array[static_cast<std::size_t>(cell)];
}

class MonthView final : public CellListsView {
public:
    explicit MonthView(const MonthCells& cells)
        : cells_(cells)
    {
        for (std::size_t c = 0; c < cells.size(); ++c)
            ticks_[c].assign(cells[c].size(), false);
    }
    int ItemCount(int cell) const override { return static_cast<int>(At(cells_, cell).size()); }
    std::string Text(int cell, int item) const override
    {
        return ItemText(Item(cell, item)->record);
    }
    bool IsChecked(int cell, int item) const override
    {
        return At(ticks_, cell)[static_cast<std::size_t>(item)];
    }
    void SetChecked(int cell, int item, bool checked) override
    {
        At(ticks_, cell)[static_cast<std::size_t>(item)] = checked;
    }
    const cTask* Item(int cell, int item) const
    {
        return At(cells_, cell)[static_cast<std::size_t>(item)];
    }

private:
    const MonthCells& cells_;
    std::array<std::vector<bool>, CellCount> ticks_;
};

// Buffered standard output; lines are built in place, without temporary strings.
class Output {
public:
    Output& operator<<(std::string_view text)
    {
        buffer_ += text;
        return Check();
    }
    Output& operator<<(char c)
    {
        buffer_ += c;
        return Check();
    }
    Output& Number(long value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_.append(digits, end);
        return Check();
    }
    Output& Name(std::string_view cp1252)
    {
        AppendCp1252AsUtf8(buffer_, cp1252);
        return Check();
    }
    // Writes what is left; throws when any of the output did not reach standard output.
    void Finish()
    {
        Flush();
        if (std::fflush(stdout) != 0 && error_ == 0)
            error_ = errno;
        if (error_ != 0)
            throw RunError { std::string("cannot write the output: ") + std::strerror(error_) };
    }

private:
    Output& Check()
    {
        if (buffer_.size() > (1 << 16))
            Flush();
        return *this;
    }
    void Flush()
    {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() && error_ == 0)
            error_ = errno;
        buffer_.clear();
    }
    int error_ = 0; // the first write's failure
    std::string buffer_;
};

void PrintAgenda(const CivilDate& month, std::optional<int> onlyDay)
{
    const DateTime first = MakeDateTime(EncodeDate(month.year, month.month, 1), 1.0);
    const MonthLayout layout = MonthLayout::Of(first);
    const MonthCells cells = EvaluateMonth(TaskList, first);
    MonthView view(cells);
    // A month whose ticks cannot be read is not shown as a month without ticks.
    std::string unreadable;
    const std::vector<CheckMarkRecord> ticks
        = ReadMonthCheckMarks(DataPath(CheckFileName(first)), &unreadable);
    if (!unreadable.empty())
        throw RunError { "cannot read the ticks " + unreadable };
    ApplyCheckMarks(view, ticks);

    Output out;
    for (int day = onlyDay.value_or(1), last = onlyDay.value_or(layout.daysInMonth); day <= last;
         ++day) {
        const int cell = layout.CellOfDay(day);
        const std::string date = FormatDate(layout.firstDay + day - 1);
        for (int item = 0, n = view.ItemCount(cell); item < n; ++item) {
            const TaskRecord& r = view.Item(cell, item)->record;
            (out << date << '\t').Number(r.id)
                << '\t' << (view.IsChecked(cell, item) ? 'x' : '-') << '\t';
            out.Name(r.Name()) << '\n';
        }
    }
    out.Finish();
}

std::string KindName(std::int8_t kind)
{
    static constexpr std::string_view names[]
        = { "once", "weekdays", "weekly", "monthly", "onthe", "yearly" };
    return kind >= 0 && kind < 6 ? std::string(names[kind]) : std::to_string(kind);
}

void PrintTasks()
{
    Output out;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
        const TaskRecord& r = t->record;
        out.Number(r.id) << '\t' << KindName(r.kind) << '\t' << FormatDate(r.startDay) << '\t'
                         << FormatDate(r.endDay) << '\t';
        out.Number(r.weekDays) << '\t';
        out.Number(r.weekOrdinal) << '\t';
        out.Number(r.ordinalWeekday) << '\t';
        out.Name(r.Name()) << '\n';
    }
    out.Finish();
}

// Memos need the GUI libraries; a separate program reads them so that the agenda never loads them.
int PrintMemo(const std::filesystem::path& file, const std::string& format)
{
    std::error_code ec;
    const std::filesystem::path self
        = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (const std::filesystem::path& tool :
        { self / "tallowin-memo", self / "../libexec/tallowin/tallowin-memo" }) {
        if (::access(tool.c_str(), X_OK) == 0) {
            std::fflush(stdout);
            const char* argv[] = { tool.c_str(), format.c_str(), file.c_str(), nullptr };
            ::execv(tool.c_str(), const_cast<char**>(argv));
            throw RunError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
        }
    }
    throw RunError { "tallowin-memo is not installed beside tallowin-cli" };
}

// Sorts the command line into options and words; says nothing yet about what they mean.
Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            options.words.clear();
            return options;
        }
        if (arg == "--folder" || arg == "--calendar" || arg == "--format") {
            if (i + 1 >= argc)
                throw UsageError { std::string(arg) + " needs a value" };
            (arg == "--folder"            ? options.folder
                    : arg == "--calendar" ? options.calendar
                                          : options.format)
                = argv[++i];
        } else if (arg.starts_with("--")) {
            throw UsageError { "unknown option " + std::string(arg) };
        } else {
            options.words.push_back(arg);
        }
    }
    if (options.words.empty())
        throw UsageError { "no command given (try --help)" };
    return options;
}

// Gives the words their meaning: the command, its argument and the options it accepts.
// Touches no file.
void Check(Options& options)
{
    if (options.words.empty())
        return; // --help
    const std::string_view command = options.words[0];
    const std::size_t arguments = options.words.size() - 1;
    if (command == "month" || command == "day") {
        const bool day = command == "day";
        if (arguments != 1)
            throw UsageError { std::string(command) + " takes one date" };
        const auto date = ParseDate(options.words[1], day);
        if (!date)
            throw UsageError { "not a valid " + std::string(day ? "YYYY-MM-DD" : "YYYY-MM")
                + " date: " + std::string(options.words[1]) };
        options.command = day ? Command::Day : Command::Month;
        options.date = *date;
    } else if (command == "tasks") {
        if (arguments != 0)
            throw UsageError { "tasks takes no arguments" };
        options.command = Command::Tasks;
    } else if (command == "memo" || command == "memo-file") {
        const bool ofTask = command == "memo";
        if (arguments != 1)
            throw UsageError { std::string(command)
                + (ofTask ? " takes one task id" : " takes one file") };
        if (options.format && *options.format != "text" && *options.format != "html"
            && *options.format != "rtf")
            throw UsageError { "the format is text, html or rtf, not " + *options.format };
        options.command = ofTask ? Command::Memo : Command::MemoFile;
        const std::string_view text = options.words[1];
        if (ofTask) {
            const auto [end, ec]
                = std::from_chars(text.data(), text.data() + text.size(), options.taskId);
            if (ec != std::errc {} || end != text.data() + text.size())
                throw UsageError { "not a task id: " + std::string(text) };
        } else {
            options.file = text;
        }
    } else {
        throw UsageError { "unknown command " + std::string(command) + " (try --help)" };
    }
    if (options.format && options.command != Command::Memo && options.command != Command::MemoFile)
        throw UsageError { "--format goes with memo and memo-file" };
    if (options.calendar) {
        const auto bytes = Utf8ToCp1252(*options.calendar);
        if (!bytes || ResolveDefaultCalendar(bytes) != *bytes)
            throw UsageError { "not a calendar name: " + *options.calendar };
    }
}

// Opens the calendar the options name: its folder, its name and its task list.
void OpenCalendar(const Options& options)
{
    if (options.folder) {
        const std::string cannot = "cannot read the folder " + *options.folder + ": ";
        std::error_code ec;
        const auto type = std::filesystem::status(*options.folder, ec).type();
        if (type == std::filesystem::file_type::not_found)
            throw RunError { cannot + std::strerror(ENOENT) };
        if (ec)
            throw RunError { cannot + ec.message() };
        if (type != std::filesystem::file_type::directory)
            throw RunError { cannot + "not a folder" };
        if (::access(options.folder->c_str(), R_OK | X_OK) != 0)
            throw RunError { cannot + std::strerror(errno) };
        ProgramFolder = std::filesystem::absolute(*options.folder, ec);
    } else if (const WorkingFolderResult here = SetProgramFolderToWorkingFolder(); !here) {
        throw RunError { "cannot read the working folder: " + here.reason };
    }
    // Without Data/ every calendar would read as empty: say so rather than print nothing.
    std::error_code ec;
    if (!std::filesystem::is_directory(ProgramFolder / "Data", ec))
        throw RunError { "the folder " + options.folder.value_or(ProgramFolder.string())
            + " holds no Tallowin data (no Data folder in it)" };
    CurrentCalendar = options.calendar ? *Utf8ToCp1252(*options.calendar)
                                       : ResolveDefaultCalendar(ReadDefaultCalendarSetting());
    LoadResult loaded;
    LoadTasks(DataPath(TaskFileName), &loaded);
    if (!loaded)
        throw RunError { "cannot read the task file " + loaded.error };
}

int Run(const Options& options)
{
    const std::string format = options.format.value_or("text");
    switch (options.command) {
    case Command::Help: {
        Output out;
        out << Usage;
        out.Finish();
        return 0;
    }
    case Command::MemoFile:
        return PrintMemo(options.file, format);
    case Command::Memo:
        OpenCalendar(options);
        if (!FindTask(options.taskId))
            throw RunError { "no task with id " + std::to_string(options.taskId)
                + " in this calendar" };
        return PrintMemo(MemoPath(options.taskId), format);
    case Command::Tasks:
        OpenCalendar(options);
        PrintTasks();
        return 0;
    case Command::Month:
    case Command::Day:
        OpenCalendar(options);
        PrintAgenda(options.date,
            options.command == Command::Day ? std::optional<int>(options.date.day) : std::nullopt);
        return 0; // the process ends; freeing 100k nodes one by one would only cost time
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // QSettings needs the application's identity only through its explicit scope; no event loop.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    try {
        Options options = Parse(argc, argv);
        Check(options);
        return Run(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    } catch (const RunError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    }
    return 2; // both kinds, as the help text says
}
