// Import of an iCalendar file into the open calendar: which components become tasks, and
// writing them.
//
// Each VEVENT and VTODO becomes a task when its recurrence maps onto the task kinds (see
// MapComponent); the others are listed with their SUMMARY and the reason. A component that
// carries our own X-TALLOWIN-RULE, and whose DTSTART, RRULE and EXDATE still say what our
// export wrote for that rule, gets the rule from there exactly. A component whose UID our
// export gave a task of this calendar that still exists updates that task.
#pragma once

#include "core/store/Calenderclasses.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin::ical {

struct ImportedTask {
    TaskRecord record; // the id of the task it updates, else 0 until written
    bool updates = false;
    // A new task under the id record.id already holds, chosen by the caller and free in
    // TaskList, rather than one ApplyImport picks.
    bool keepsId = false;
    std::optional<std::vector<unsigned char>> rtf; // our lossless copy of the memo
    std::optional<std::string> description; // DESCRIPTION (UTF-8), when there is no copy
    std::vector<DayNumber> ticks; // days the task occurs on that were done, ascending
};

struct Refusal {
    std::string summary; // UTF-8, as the component has it
    std::string reason;
};

struct Renamed {
    std::string summary; // UTF-8
    std::string name; // Windows-1252, as stored
    std::string how; // "cut to 32 characters", "made 5 characters long", ...
};

struct [[nodiscard]] ImportPlan {
    bool ok = true; // false: not an iCalendar file at all, see `error`; nothing to import
    std::string error;
    std::vector<ImportedTask> tasks; // in the file's order
    std::vector<Refusal> refused;
    std::vector<Renamed> renamed;
    explicit operator bool() const { return ok; }
};

// Reads `text` (any bytes; iCalendar is UTF-8) with libical against the tasks of `list` of
// the open calendar (CurrentCalendar). Touches no file.
ImportPlan ReadIcs(std::string_view text, const cTask* list);

// The stored name for a SUMMARY: control characters as spaces, characters Windows-1252 lacks
// as "?", cut to 32 characters, padded with spaces to 5 ("(no title)" when empty). `how` says
// what was changed, empty when nothing.
std::string ImportedName(std::string_view summaryUtf8, std::string* how = nullptr);

// Turns plain texts (UTF-8) into memo RTF, one file for each text, in order.
using MemoFiles
    = std::function<std::vector<std::vector<unsigned char>>(const std::vector<std::string>& texts)>;

struct [[nodiscard]] ImportDone {
    std::size_t added = 0, updated = 0;
    // Month files whose ticks were left out, as they could not be read; and `error`.
    std::vector<std::string> failures;
    // What the memo and month files written held before: none for a file that was not there.
    // For taking the import back when the task file cannot be written.
    std::vector<std::pair<std::filesystem::path, std::optional<std::vector<unsigned char>>>>
        memosBefore;
    // Why the memos and month files could not be written; then nothing was imported: the files
    // and TaskList are as they were, and the caller writes no task file.
    std::string error;
};

// Writes the memos of the plan's tasks and merges their ticks into the month files, all in one
// batch (see WriteFilesWhole), then puts the tasks into TaskList (new ones at the end, with
// new ids unique in the calendar; updates in place). Writes no task file: the caller does,
// once, after these files, so that a failure or a power cut between them leaves at worst
// memos and ticks of no task, never a task without its memo; and calls RestoreMemos when that
// write fails.
ImportDone ApplyImport(ImportPlan& plan, const MemoFiles& memoFiles, std::int32_t firstId);
void RestoreMemos(const ImportDone& done);

// The summary shown after an import: the count imported, each renamed task and each
// component not imported with its reason, one per line (UTF-8).
std::vector<std::string> ImportSummary(const ImportPlan& plan, const ImportDone& done);

} // namespace tallowin::ical
