/*
 * Keeps the ticks of months, by calendar and file name, until they are safely in their files. Show
 * fills the lists from ticks not yet written or else from the file, and Store takes the lists'
 * ticks back and tries to write what is pending. A month whose write fails keeps its ticks, so a
 * later Store or Flush tries again; a locked month is passed over by both.
 */
#include "core/month/TickBook.h"

#include "core/workspace/Workspace.h"

#include <iterator>

namespace tallowin {

TickBook::Month& TickBook::Of(DateTime date)
{
    const std::string name = CheckFileName(date);
    Month& month = months_[{ CurrentCalendar, name }];
    // The path is fixed at first use, so a later write goes there even when another calendar is
    // current.
    if (month.path.empty())
        month.path = DataPath(name);
    return month;
}

std::optional<std::string> TickBook::Show(CellListsView& lists, DateTime date)
{
    Month& month = Of(date);
    // Unwritten ticks are newer than the file, so they win over it, also for a locked month.
    if (month.kept) {
        ApplyCheckMarks(lists, *month.kept);
        return std::nullopt;
    }
    if (month.locked)
        return std::nullopt;
    std::string error;
    const std::vector<CheckMarkRecord> records = ReadMonthCheckMarks(month.path, &error);
    if (!error.empty()) {
        // Locking keeps later stores from replacing a file whose ticks could not be read.
        month.locked = true;
        return error;
    }
    ApplyCheckMarks(lists, records);
    // What the lists show now is what the file holds, as far as these lists can tell; records
    // of deleted tasks stay in the file until the month's ticks change.
    month.inFile = CollectCheckMarks(lists);
    return std::nullopt;
}

std::vector<std::string> TickBook::Store(const CellListsView& lists, DateTime date)
{
    Month& month = Of(date);
    month.locked = month.locked || readOnly_;
    std::vector<CheckMarkRecord> shown = CollectCheckMarks(lists);
    // An engaged but empty `kept` is a pending change too: writing it removes the file.
    if (shown == month.inFile && !month.locked)
        month.kept.reset();
    else
        month.kept = std::move(shown);

    std::vector<std::string> failures;
    for (auto& [key, each] : months_) {
        if (!each.kept || each.locked)
            continue;
        // A failure is reported once until a write succeeds, though each Store retries it; Flush
        // reports it regardless.
        if (const std::optional<std::string> failed = WriteKept(each); failed && !each.told) {
            each.told = true;
            failures.push_back(*failed);
        }
    }
    return failures;
}

std::vector<std::string> TickBook::Flush()
{
    std::vector<std::string> failures;
    for (auto& [key, each] : months_) {
        if (!each.kept || each.locked)
            continue;
        if (const std::optional<std::string> failed = WriteKept(each)) {
            each.told = true;
            failures.push_back(*failed);
        }
    }
    return failures;
}

std::optional<std::string> TickBook::Unwritten(DateTime date)
{
    const Month& month = Of(date);
    if (!month.kept || month.locked)
        return std::nullopt;
    return month.error;
}

void TickBook::Forget(const std::string& calendar)
{
    // Ticks still pending for the calendar are dropped unwritten.
    std::erase_if(months_, [&](const auto& entry) { return entry.first.first == calendar; });
}

std::optional<std::string> TickBook::WriteKept(Month& month)
{
    const FileResult written = WriteCheckMarks(month.path, *month.kept);
    if (!written) {
        month.error = written.error;
        return written.error;
    }
    month.inFile = std::move(*month.kept);
    month.kept.reset();
    month.told = false;
    return std::nullopt;
}

} // namespace tallowin
