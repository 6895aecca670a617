// tallowin-cli: the terminal companion. Reads the calendar files the program keeps below its
// folder and prints a month's or a day's agenda, or the task list.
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
Exit status: 0 on success, 2 on bad arguments, an unknown task, or a folder or file that
cannot be read.
)";

struct UsageError {
    std::string message;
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
    ~Output() { Flush(); }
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

private:
    Output& Check()
    {
        if (buffer_.size() > (1 << 16))
            Flush();
        return *this;
    }
    void Flush()
    {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }
    std::string buffer_;
};

void PrintAgenda(const CivilDate& month, std::optional<int> onlyDay)
{
    const DateTime first = MakeDateTime(EncodeDate(month.year, month.month, 1), 1.0);
    const MonthLayout layout = MonthLayout::Of(first);
    const MonthCells cells = EvaluateMonth(TaskList, first);
    MonthView view(cells);
    ApplyCheckMarks(view, ReadCheckMarks(DataPath(CheckFileName(first))));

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
            throw UsageError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
        }
    }
    throw UsageError { "tallowin-memo is not installed beside tallowin-cli" };
}

int Run(int argc, char** argv)
{
    std::optional<std::string> folder;
    std::optional<std::string> calendar;
    std::optional<std::string> format;
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fwrite(Usage.data(), 1, Usage.size(), stdout);
            return 0;
        }
        if (arg == "--folder" || arg == "--calendar" || arg == "--format") {
            if (i + 1 >= argc)
                throw UsageError { std::string(arg) + " needs a value" };
            (arg == "--folder" ? folder : arg == "--calendar" ? calendar : format) = argv[++i];
        } else if (arg.starts_with("--")) {
            throw UsageError { "unknown option " + std::string(arg) };
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty())
        throw UsageError { "no command given (try --help)" };

    const std::string_view command = words[0];
    std::optional<CivilDate> date;
    if (command == "month" || command == "day") {
        if (words.size() != 2)
            throw UsageError { std::string(command) + " takes one date" };
        date = ParseDate(words[1], command == "day");
        if (!date)
            throw UsageError { "not a valid "
                + std::string(command == "day" ? "YYYY-MM-DD" : "YYYY-MM")
                + " date: " + std::string(words[1]) };
    } else if (command == "tasks") {
        if (words.size() != 1)
            throw UsageError { "tasks takes no arguments" };
    } else if (command == "memo" || command == "memo-file") {
        if (words.size() != 2)
            throw UsageError { std::string(command)
                + (command == "memo" ? " takes one task id" : " takes one file") };
        if (format && *format != "text" && *format != "html" && *format != "rtf")
            throw UsageError { "the format is text, html or rtf, not " + *format };
    } else {
        throw UsageError { "unknown command " + std::string(command) + " (try --help)" };
    }

    if (format && command != "memo" && command != "memo-file")
        throw UsageError { "--format goes with memo and memo-file" };
    if (command == "memo-file")
        return PrintMemo(std::string(words[1]), format.value_or("text"));

    if (folder) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*folder, ec)
            || ::access(folder->c_str(), R_OK | X_OK) != 0)
            throw UsageError { "cannot read the folder " + *folder };
        ProgramFolder = std::filesystem::absolute(*folder, ec);
    } else {
        SetProgramFolderToWorkingFolder();
    }
    if (calendar) {
        const auto bytes = Utf8ToCp1252(*calendar);
        if (!bytes || ResolveDefaultCalendar(bytes) != *bytes)
            throw UsageError { "not a calendar name: " + *calendar };
        CurrentCalendar = *bytes;
    } else {
        CurrentCalendar = ResolveDefaultCalendar(ReadDefaultCalendarSetting());
    }

    LoadResult loaded;
    LoadTasks(DataPath(TaskFileName), &loaded);
    if (!loaded)
        throw UsageError { "cannot read the task file " + loaded.error };

    if (command == "memo") {
        std::int32_t id = 0;
        const std::string_view text = words[1];
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (ec != std::errc {} || end != text.data() + text.size())
            throw UsageError { "not a task id: " + std::string(text) };
        if (!FindTask(id))
            throw UsageError { "no task with id " + std::to_string(id) + " in this calendar" };
        return PrintMemo(DataPath(std::to_string(id)), format.value_or("text"));
    }
    if (command == "tasks")
        PrintTasks();
    else
        PrintAgenda(*date, command == "day" ? std::optional<int>(date->day) : std::nullopt);
    return 0; // the process ends; freeing 100k nodes one by one would only cost time
}

} // namespace

int main(int argc, char** argv)
{
    // QSettings needs the application's identity only through its explicit scope; no event loop.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
        return 2;
    }
}
