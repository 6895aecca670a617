// Finding tasks of the open calendar by the words of their names and memos: the folded names
// kept beside the task list, the memo texts kept folded by file, and the words a task's rule
// reads as.
#pragma once

#include "core/store/Dates.h"
#include "core/store/TaskRecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallowin {

struct cTask;

// The tasks of a list in list order with their names folded (see FoldCp1252), built once per
// change of the list so that each query only compares.
class TaskNameIndex {
public:
    void Rebuild(const cTask* list);
    [[nodiscard]] std::size_t Size() const { return tasks_.size(); }
    [[nodiscard]] const cTask* Task(std::size_t i) const { return tasks_[i]; }
    [[nodiscard]] std::string_view FoldedName(std::size_t i) const;

    // A task whose name lacks some of the words: its place in the list and the words its memo
    // must hold (bit i: words[i]).
    struct Candidate {
        std::uint32_t index = 0;
        std::int32_t id = 0;
        std::uint64_t missing = 0;
    };
    struct Matches {
        std::vector<std::uint32_t> byName; // every word in the name, in list order
        std::vector<Candidate> byMemo; // the others, for the memos to decide, in list order
    };
    // With no words every task matches by name.
    [[nodiscard]] Matches Match(const std::vector<std::string>& words) const;

private:
    std::vector<const cTask*> tasks_;
    std::string names_; // the folded names one after another
    std::vector<std::uint32_t> ends_; // where each name ends in names_
};

// Whether a memo's folded text holds every word the candidate's name lacks.
bool MemoCompletes(const TaskNameIndex::Candidate& candidate, const std::vector<std::string>& words,
    std::string_view foldedMemo);

// Every task of the index that `words` find, in list order: each word is in the task's name or
// in its memo. `foldedMemo` gives a task's memo text folded, by id, or null when it has none.
std::vector<std::uint32_t> FindTasks(const TaskNameIndex& index,
    const std::vector<std::string>& words,
    const std::function<const std::string*(std::int32_t id)>& foldedMemo);

// A memo file as last seen: changed when its time of change or its size differs.
struct FileStamp {
    std::int64_t modifiedNs = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; none when there is no such file or it cannot be looked at.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// Memo texts, folded, by file: read once and kept while the file is unchanged. Not thread-safe:
// one searcher owns it.
class MemoTextCache {
public:
    // The folded text kept for `file` with `stamp`; null when none is kept (never read, or
    // changed since). An unreadable memo is kept as empty text.
    [[nodiscard]] const std::string* Find(const std::string& file, const FileStamp& stamp) const;
    const std::string& Store(const std::string& file, const FileStamp& stamp, std::string folded);
    [[nodiscard]] std::size_t Size() const { return texts_.size(); }

private:
    struct Entry {
        FileStamp stamp;
        std::string folded;
    };
    std::unordered_map<std::string, Entry> texts_;
};

// The task's rule in words: "once", "every Monday and Thursday", "every 2 weeks on Monday",
// "monthly on the 15th", "the 2nd Tuesday", "the last Friday every 3 months", "yearly on
// 29 February"; skipped days are not told.
std::string RuleInWords(const TaskRecord& task);

// The last day on or before `until` on which the task occurs; none when it occurs on no day
// up to then.
std::optional<DayNumber> LastOccurrence(const TaskRecord& task, DayNumber until);

// The day a found task is shown on: its next occurrence from `today`, else its last one;
// none for a task that occurs on no day.
std::optional<DayNumber> ShownOccurrence(const TaskRecord& task, DayNumber today);

} // namespace tallowin
