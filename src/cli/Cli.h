// What the commands of tallowin-cli share: its errors, the parsed command line, dates as typed
// and printed, buffered output, and opening the calendar.
#pragma once

#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Dates.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {
class WorkspaceLock;
}

namespace tallowin::cli {

// Bad arguments: the command line asked for something that cannot be done.
struct UsageError {
    std::string message;
};

// The command line was fine, but what it names could not be read, found or written, or the
// output could not be written.
struct RunError {
    std::string message;
};

enum class Command {
    Help,
    Month,
    Day,
    Tasks,
    Memo,
    MemoFile,
    Add,
    Modify,
    Delete,
    Tick,
    Untick,
    Skip,
    Unskip,
    Find,
    ExportIcs,
    ImportIcs,
    Sync
};

// The task options of add and modify, as typed; Check turns them into a TaskChange.
struct TaskOptionText {
    std::optional<std::string> name, start, end, kind, weekdays, ordinal, weekday, every, memoFile;
    bool noEnd = false, lastDay = false, orLastDay = false;
    [[nodiscard]] bool Any() const;
};

// What add or modify sets; what is not given stays (modify) or takes the dialog's default (add).
struct TaskChange {
    std::optional<std::string> name; // Windows-1252
    std::optional<DayNumber> start, end; // end: NoEndDay for --no-end
    std::optional<std::int8_t> kind;
    std::optional<std::uint8_t> weekDays;
    std::optional<int> ordinal; // 1..4, or 5 for the last
    std::optional<std::int8_t> weekday;
    std::optional<int> every;
    bool lastDay = false, orLastDay = false;
    std::optional<std::string> memoFile;
};

// What the command line asks for, filled in by Parse and completed by Check.
struct Options {
    std::optional<std::string> folder;
    std::optional<std::string> calendar;
    std::optional<std::string> format;
    std::optional<std::string> output; // export-ics
    std::optional<std::string> url, user; // sync
    TaskOptionText taskText;
    std::vector<std::string_view> words; // the command and its arguments, as typed

    Command command = Command::Help;
    CivilDate date; // Month (day 1), Day, Tick, Untick, Skip, Unskip
    std::int32_t taskId = 0; // Memo and the writing commands but Add
    std::string file; // MemoFile, ImportIcs
    TaskChange change; // Add, Modify
    char** argv = nullptr; // the command line as given, to hand it on whole
};

// "YYYY-MM" (withDay false) or "YYYY-MM-DD", years 0001 to 9999.
std::optional<CivilDate> ParseDate(std::string_view text, bool withDay);
std::string FormatDate(DayNumber day);

// Buffered standard output; lines are built in place, without temporary strings, and go out
// in pieces of about 64 KiB as each line ends.
class Output {
public:
    Output& operator<<(std::string_view text)
    {
        buffer_ += text;
        return *this;
    }
    Output& operator<<(char c)
    {
        buffer_ += c;
        return *this;
    }
    Output& Number(long value)
    {
        char digits[24];
        buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return *this;
    }
    Output& Name(std::string_view cp1252);
    // Ends the line; writes what is buffered once it is a piece.
    void EndLine()
    {
        buffer_ += '\n';
        if (buffer_.size() > Piece)
            Flush();
    }
    // Writes what is left; throws RunError when any of the output did not reach standard output.
    void Finish();

private:
    static constexpr std::size_t Piece = 1 << 16;
    void Flush();
    int error_ = 0; // the first write's failure
    std::string buffer_;
};

// The month's lists as the check-mark file sees them; item texts are made on demand.
class MonthView final : public CellListsView {
public:
    explicit MonthView(const MonthCells& cells);
    [[nodiscard]] int ItemCount(int cell) const override;
    [[nodiscard]] std::string Text(int cell, int item) const override;
    [[nodiscard]] std::int32_t TaskId(int cell, int item) const override;
    [[nodiscard]] bool IsChecked(int cell, int item) const override;
    void SetChecked(int cell, int item, bool checked) override;
    [[nodiscard]] const cTask* Item(int cell, int item) const;

private:
    const MonthCells& cells_;
    std::array<std::vector<bool>, CellCount> ticks_;
};

// Restores the month's ticks from its check-mark file; throws RunError when it cannot be read.
void LoadTicks(MonthView& view, DateTime firstOfMonth);

// Sets ProgramFolder and CurrentCalendar from the options; checks that the folder holds Data/.
void SelectCalendar(const Options& options);
// Loads the calendar's task file into TaskList.
void LoadCalendarTasks();

// A helper program beside this one, or installed below it: tallowin-memo (memos need the GUI
// libraries, so a separate program reads and converts them and the agenda never loads them) or
// tallowin-cli-qt.
std::filesystem::path HelperTool(const std::string& name);

// tallowin-cli runs without Qt, so that the agenda starts as fast as the task file can be read.
// What needs Qt it hands, with the same command line, to tallowin-cli-qt: this program built
// with Qt (find reads memos; a settings file that only QSettings can read). These are what the
// two builds do differently (WithoutQt.cpp, WithQt.cpp).
void StartPlatform();
// The helper programs built with Qt (tallowin-ics, tallowin-sync), before their application
// object: Qt's messages kept to fatal ones, the offscreen platform, then StartPlatform.
void StartQtHelper();
// The "DefaultCalendar" setting as ReadDefaultCalendarSetting gives it.
std::optional<std::string> DefaultCalendarSetting(const Options& options);
int RunFind(const Options& options);

// Returns when `lock` holds the workspace, as the window would; else says why in a RunError.
void CheckLock(const WorkspaceLock& lock);

// The words `tasks` prints for the kinds, by their number.
inline constexpr std::string_view KindNames[]
    = { "once", "weekdays", "weekly", "monthly", "onthe", "yearly" };
inline constexpr std::string_view WeekdayNames[]
    = { "sun", "mon", "tue", "wed", "thu", "fri", "sat" };

// The commands.
void PrintAgenda(const CivilDate& month, std::optional<int> onlyDay);
void PrintTasks();
// The tasks' lines as tasks prints them, in the order given.
void PrintTaskLines(const std::vector<const cTask*>& tasks);
// find: the tasks whose name or memo holds every word (letter case and accents ignored), in
// list order; 0 when some were found, 1 when none.
int PrintFoundTasks(const std::vector<std::string_view>& words);
int PrintMemo(const std::filesystem::path& file, const std::string& format);
int RunWriteCommand(const Options& options);
// export-ics and import-ics: checks their words into `options`; false for any other command.
bool CheckIcsCommand(Options& options);
// Runs tallowin-ics for them, which needs the GUI libraries for the memos.
int RunIcsCommand(const Options& options);

// sync: checks its words into `options`; false for any other command.
bool CheckSyncCommand(Options& options);
// Runs tallowin-sync for it, which holds the network client, the memo reader and libical.
int RunSyncCommand(const Options& options);

// Checks the task options of add and modify into `options.change`; touches no file.
void CheckTaskOptions(Options& options);

} // namespace tallowin::cli
