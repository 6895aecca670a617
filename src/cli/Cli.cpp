/*
 * Reads and formats dates, collects output in a buffer and opens the calendar a command works on.
 * SelectCalendar comes first, as it sets the globals ProgramFolder and CurrentCalendar;
 * LoadCalendarTasks then fills TaskList. For a month, a MonthView is built over its cells and
 * LoadTicks adds the ticks. A mistyped date comes back empty, while failures to read, lock or
 * write are thrown as RunError. Output remembers its first write error until Finish, so a command
 * that skips Finish loses both the error and the text still buffered.
 */
#include "cli/Cli.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/WorkspaceLock.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tallowin::cli {

namespace {
    std::optional<int> ParseNumber(std::string_view text, std::size_t digits)
    {
        // With `digits` at least 1, this also makes sure that front() below has a character to
        // look at.
        if (text.size() != digits)
            return std::nullopt;
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character that is no digit, so "12a4" fails on `end`. It
        // does accept a minus, and "-123" has the four characters of a year, hence the test for a
        // sign.
        if (ec != std::errc {} || end != text.data() + text.size() || text.front() == '-'
            || text.front() == '+')
            return std::nullopt;
        return value;
    }

    // Takes the int cell numbers of CellListsView without a range check. In const methods T is
    // deduced as const, and so is the reference.
    template <typename T> auto& At(T& array, int cell)
    {
        return array[static_cast<std::size_t>(cell)];
    }
} // namespace

bool TaskOptionText::Any() const
{
    // An option given with an empty value counts too: the optionals are tested for presence, not
    // content.
    return name || start || end || kind || weekdays || ordinal || weekday || every || memoFile
        || noEnd || lastDay || orLastDay;
}

std::optional<CivilDate> ParseDate(std::string_view text, bool withDay)
{
    // The length is tested first, so that text[4] and text[7] exist when they are read.
    if (text.size() != (withDay ? 10u : 7u) || text[4] != '-' || (withDay && text[7] != '-'))
        return std::nullopt;
    const auto year = ParseNumber(text.substr(0, 4), 4);
    const auto month = ParseNumber(text.substr(5, 2), 2);
    // A month alone gets day 1: "2024-02" becomes 2024-02-01.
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

Output& Output::Name(std::string_view cp1252)
{
    AppendCp1252AsUtf8(buffer_, cp1252);
    return *this;
}

void Output::Finish()
{
    Flush();
    // fwrite may only have filled stdio's own buffer; a full disk can first show up in this flush.
    if (std::fflush(stdout) != 0 && error_ == 0)
        error_ = errno;
    if (error_ != 0)
        throw RunError { std::string("cannot write the output: ") + std::strerror(error_) };
}

void Output::Flush()
{
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() && error_ == 0)
        error_ = errno;
    // Cleared after a failed write as well: the command runs on, and Finish reports the error kept
    // in error_.
    buffer_.clear();
}

// Keeps a reference, so `cells` must outlive the view. The ticks get the same shape as the lists,
// all unset, which lets one cell and item pair index both.
MonthView::MonthView(const MonthCells& cells)
    : cells_(cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        ticks_[c].assign(cells[c].size(), false);
}

int MonthView::ItemCount(int cell) const
{
    return static_cast<int>(At(cells_, cell).size());
}

std::string MonthView::Text(int cell, int item) const
{
    return ItemText(Item(cell, item)->record);
}

// The number an item's text ends with is its task's id.
std::int32_t MonthView::TaskId(int cell, int item) const
{
    return Item(cell, item)->record.id;
}

bool MonthView::IsChecked(int cell, int item) const
{
    return At(ticks_, cell)[static_cast<std::size_t>(item)];
}

void MonthView::SetChecked(int cell, int item, bool checked)
{
    At(ticks_, cell)[static_cast<std::size_t>(item)] = checked;
}

const cTask* MonthView::Item(int cell, int item) const
{
    return At(cells_, cell)[static_cast<std::size_t>(item)];
}

// The view must be built from the month of `firstOfMonth`, since that date alone chooses the file.
void LoadTicks(MonthView& view, DateTime firstOfMonth)
{
    // A month whose ticks cannot be read is not shown as a month without ticks.
    std::string unreadable;
    const std::vector<CheckMarkRecord> ticks
        = ReadMonthCheckMarks(DataPath(CheckFileName(firstOfMonth)), &unreadable);
    if (!unreadable.empty())
        throw RunError { "cannot read the ticks " + unreadable };
    ApplyCheckMarks(view, ticks);
}

void SelectCalendar(const Options& options)
{
    if (options.folder) {
        const std::string cannot = "cannot read the folder " + *options.folder + ": ";
        std::error_code ec;
        const auto type = std::filesystem::status(*options.folder, ec).type();
        // Tested before `ec`, which may be set for a missing path too.
        if (type == std::filesystem::file_type::not_found)
            throw RunError { cannot + std::strerror(ENOENT) };
        if (ec)
            throw RunError { cannot + ec.message() };
        if (type != std::filesystem::file_type::directory)
            throw RunError { cannot + "not a folder" };
        // status() also succeeds on a folder that this user may not list or enter.
        if (::access(options.folder->c_str(), R_OK | X_OK) != 0)
            throw RunError { cannot + std::strerror(errno) };
        // An absolute path goes on naming the same folder if the working folder changes.
        ProgramFolder = std::filesystem::absolute(*options.folder, ec);
    } else if (const WorkingFolderResult here = SetProgramFolderToWorkingFolder(); !here) {
        throw RunError { "cannot read the working folder: " + here.reason };
    }
    // Without Data/ every calendar would read as empty: say so rather than print nothing.
    std::error_code ec;
    // Given `ec`, a failing check returns false instead of throwing, and so ends in the RunError
    // below.
    if (!std::filesystem::is_directory(ProgramFolder / "Data", ec))
        throw RunError { "the folder " + options.folder.value_or(ProgramFolder.string())
            + " holds no Tallowin data (no Data folder in it)" };
    CurrentCalendar = options.calendar ? *Utf8ToCp1252(*options.calendar)
                                       : ResolveDefaultCalendar(DefaultCalendarSetting(options));
}

void CheckLock(const WorkspaceLock& lock)
{
    switch (lock.GetOutcome()) {
    case WorkspaceLock::Outcome::Held:
        return;
    case WorkspaceLock::Outcome::HeldElsewhere:
        throw RunError { "Tallowin has this folder open; close it first (nothing was "
                         "written)" };
    case WorkspaceLock::Outcome::Unavailable:
        throw RunError { "cannot write in " + lock.Path().parent_path().string()
            + ": it takes no lock file" };
    // Leaves the switch for the throw at the end, which also takes any outcome without a case.
    case WorkspaceLock::Outcome::Blocked:
        break;
    }
    throw RunError { "cannot lock " + lock.Path().string() + ": " + lock.Error()
        + " is in its place" };
}

void LoadCalendarTasks()
{
    LoadResult loaded;
    LoadTasks(DataPath(TaskFileName), &loaded);
    // LoadTasks reports through `loaded`; unchecked, the command would go on with whatever
    // TaskList then holds.
    if (!loaded)
        throw RunError { "cannot read the task file " + loaded.error };
}

} // namespace tallowin::cli
