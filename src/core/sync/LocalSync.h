// The open calendar's side of a sync: what its tasks hold (as content keys), reading the
// server's resources through the iCalendar mapping, carrying a reconciliation out on the
// calendar's files, and the resources our tasks become.
#pragma once

#include "core/ical/IcalExport.h"
#include "core/ical/IcalImport.h"
#include "core/sync/Reconcile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace tallowin::sync {

// A seam for tests: called with the name of each point of a sync where a kill would leave
// work half done ("copies": our versions of conflicts written, not yet the state; "files":
// the memos and ticks of the server's versions, not yet the task file; "applied": the
// calendar's step done, not yet the state; "sent": a write to the server answered, not yet in
// the state). The terminal's sync stops there when asked to.
using SyncStepHook = void (*)(std::string_view point);
void SetSyncStepHook(SyncStepHook hook);
void SyncStep(std::string_view point);

// Two tasks hold the same content when their keys are equal: the record but its id, the
// memo file's bytes (none and empty alike) and the ticked days.
std::uint64_t ContentKey(const TaskRecord& record, std::span<const unsigned char> memo,
    const std::vector<DayNumber>& ticks);

// The keys of the tasks of TaskList, in list order; `only`, when given, limits them to those
// ids. Memo files that cannot be read count as empty and are named in `unreadable`.
std::vector<LocalTask> LocalTasks(const std::unordered_set<std::int32_t>* only = nullptr,
    std::vector<std::string>* unreadable = nullptr);

// One resource of the server, read.
struct ServerResource {
    FetchedItem item;
    ical::ImportedTask task; // when mappable; its memo as RTF
    std::string summary; // when not: the SUMMARY and why it stays on the server
    std::string reason;
};

// Reads a resource's body through the mapping: mappable when it holds exactly one event or
// to-do that becomes a task. `memoFiles` turns a DESCRIPTION into memo RTF.
ServerResource ReadServerResource(
    std::string href, std::string etag, std::string_view body, const ical::MemoFiles& memoFiles);

// A resource to send: a task's current version to `href` (empty: a new resource of ours).
struct Upload {
    std::int32_t taskId = 0;
    std::string href;
    std::string etag; // If-Match; empty: If-None-Match *
    std::string uid; // empty: a new one of ours
    std::uint64_t key = 0;
    bool copy = false; // our version of a conflict, as a new task
};

struct Removal {
    std::string href;
    std::string etag;
};

struct [[nodiscard]] LocalOutcome {
    bool ok = true; // false: the calendar could not be written; nothing was changed
    std::string error;
    SyncState state; // the state as far as the calendar now holds it; uploads and removals
                     // still to be done keep their old items
    std::vector<Upload> uploads;
    std::vector<Removal> removals;
    std::size_t added = 0, changed = 0, deleted = 0;
    std::vector<std::string> conflicts; // the task names (UTF-8) kept twice
    std::vector<std::string> notWritten; // memos or ticks that failed, the calendar written
    explicit operator bool() const { return ok; }
};

// The suffix of the conflict copy's name; the name is cut to leave room for it.
inline constexpr std::string_view ConflictSuffix = " (conflict)";

// Writes the state file, whole.
using StateWriter = std::function<FileResult(const SyncState&)>;

// Carries `decisions` out on the open calendar: conflict copies first (the task file written),
// then `before` saved with the tasks about to change marked `applying`, then the server's
// versions in `resources` into TaskList, memos and ticks, local deletions, and one more write
// of the task file. The caller saves the outcome's state after it.
LocalOutcome ApplyDecisions(const SyncState& before, const std::vector<Decision>& decisions,
    std::vector<ServerResource>& resources, std::int32_t firstNewId, const StateWriter& saveState);

// The resource body (a VCALENDAR with one VEVENT) of each upload, in order, with its UID;
// an upload without a UID gets one of ours ("<origin>-<id>@tallowin") and one without an href
// the path "<collectionPath><origin>-<id>.ics".
std::vector<std::string> UploadBodies(std::vector<Upload>& uploads, const SyncState& state,
    std::string_view collectionPath, const ical::MemoTexts& memoTexts, std::string_view stamp);

} // namespace tallowin::sync
