/*
 * Matches query words against folded task names first and settles the rest by memo, so a memo is
 * asked for only when the name lacks a word. TaskNameIndex must be rebuilt from the list before it
 * is matched; FindTasks then merges name and memo hits by list position. MemoTextCache holds
 * folded memo texts under the FileStamp that StampOf takes, which lets a caller tell a kept text
 * from an outdated one. The remaining functions work on a single task record, putting its rule
 * into words and choosing the day to show.
 */
#include "core/search/TaskSearch.h"

#include "core/search/TextFold.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"

#include <array>
#include <sys/stat.h>

namespace tallowin {

// Keeps pointers to the list's nodes, not copies, so the index must not be used after a node is
// freed until it is rebuilt. A null list leaves it empty.
void TaskNameIndex::Rebuild(const cTask* list)
{
    tasks_.clear();
    names_.clear();
    ends_.clear();
    for (const cTask* t = FirstTask(list); t; t = t->next) {
        tasks_.push_back(t);
        AppendFoldedCp1252(names_, t->record.Name());
        ends_.push_back(static_cast<std::uint32_t>(names_.size()));
    }
}

std::string_view TaskNameIndex::FoldedName(std::size_t i) const
{
    // A name starts where the one before it ends: with "ab" and "cde" stored, ends_ is {2, 5} and
    // name 1 is the 3 bytes from offset 2. The view is valid until the next Rebuild.
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(begin, ends_[i] - begin);
}

TaskNameIndex::Matches TaskNameIndex::Match(const std::vector<std::string>& words) const
{
    Matches matches;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        if (const std::uint64_t missing = MissingWords(words, FoldedName(i)); missing == 0)
            matches.byName.push_back(index);
        else
            matches.byMemo.push_back({ index, tasks_[i]->record.id, missing });
    }
    return matches;
}

// Words already found in the name are not looked for again. The shift needs fewer than 65 words, a
// limit QueryWords keeps with MaxQueryWords.
bool MemoCompletes(const TaskNameIndex::Candidate& candidate, const std::vector<std::string>& words,
    std::string_view foldedMemo)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (((candidate.missing >> i) & 1) && foldedMemo.find(words[i]) == std::string_view::npos)
            return false;
    return true;
}

// Merges two ascending lists: with name matches 0, 3, 5 and accepted memo candidates 1, 4 the
// result is 0, 1, 3, 4, 5. A rejected candidate moves nothing; the name matches before it wait for
// the next accepted one.
std::vector<std::uint32_t> FindTasks(const TaskNameIndex& index,
    const std::vector<std::string>& words,
    const std::function<const std::string*(std::int32_t id)>& foldedMemo)
{
    TaskNameIndex::Matches matches = index.Match(words);
    std::vector<std::uint32_t> found;
    found.reserve(matches.byName.size());
    auto byName = matches.byName.begin();
    for (const TaskNameIndex::Candidate& candidate : matches.byMemo) {
        const std::string* memo = foldedMemo(candidate.id);
        if (!memo || !MemoCompletes(candidate, words, *memo))
            continue;
        // Both lists are in list order: the name matches before this one come first.
        for (; byName != matches.byName.end() && *byName < candidate.index; ++byName)
            found.push_back(*byName);
        found.push_back(candidate.index);
    }
    // Name matches behind the last accepted candidate, or all of them when no memo matched.
    found.insert(found.end(), byName, matches.byName.end());
    return found;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& file)
{
    struct stat info { };
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds become one count, so two writes within the same second can still
    // differ: 2 s and 5 ns give 2000000005.
    return FileStamp { std::int64_t { info.st_mtim.tv_sec } * 1'000'000'000 + info.st_mtim.tv_nsec,
        std::int64_t { info.st_size } };
}

const std::string* MemoTextCache::Find(const std::string& file, const FileStamp& stamp) const
{
    const auto found = texts_.find(file);
    // An entry with another stamp counts as a miss but stays until Store replaces it. The pointer
    // leads into the map, so a later Store for the same file changes the text behind it.
    return found != texts_.end() && found->second.stamp == stamp ? &found->second.folded : nullptr;
}

const std::string& MemoTextCache::Store(
    const std::string& file, const FileStamp& stamp, std::string folded)
{
    Entry& entry = texts_[file];
    entry = { stamp, std::move(folded) };
    return entry.folded;
}

namespace {
    constexpr std::array<const char*, 7> WeekdayWords
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    constexpr std::array<const char*, 12> MonthWords = { "January", "February", "March", "April",
        "May", "June", "July", "August", "September", "October", "November", "December" };

    std::string Ordinal(int n)
    {
        // 11 to 13 take "th" despite their last digit, so they are tested before it: 11 gives
        // "11th", 21 gives "21st".
        const int lastTwo = n % 100;
        const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
            : n % 10 == 1                                   ? "st"
            : n % 10 == 2                                   ? "nd"
            : n % 10 == 3                                   ? "rd"
                                                            : "th";
        return std::to_string(n) + suffix;
    }

    // "Monday", "Monday and Thursday", "Monday, Wednesday and Friday".
    std::string WeekdayList(std::uint8_t days)
    {
        std::vector<std::string> names;
        // Bit 0 is Sunday, so 0b0010010 gives "Monday and Thursday"; bit 7 is ignored.
        for (int d = 0; d < 7; ++d)
            if ((days >> d) & 1)
                names.emplace_back(WeekdayWords[static_cast<std::size_t>(d)]);
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return text;
    }

    // "every Monday" or "every 2 weeks on Monday", and alike for months and years.
    std::string Every(int n, const char* unit, const std::string& plain, const std::string& on)
    {
        if (n <= 1)
            return plain;
        return "every " + std::to_string(n) + " " + unit + "s " + on;
    }

    const char* Weekday(int oneBased)
    {
        // The numbers come from a record, so one outside 1 to 7 yields "?" instead of an index
        // outside the table.
        return oneBased >= 1 && oneBased <= 7 ? WeekdayWords[static_cast<std::size_t>(oneBased - 1)]
                                              : "?";
    }
} // namespace

std::string RuleInWords(const TaskRecord& task)
{
    const int n = IntervalOf(task);
    const CivilDate start = DecodeDate(task.startDay);
    switch (static_cast<OccurrenceKind>(task.kind)) {
    case OccurrenceKind::Once:
        return "once";
    case OccurrenceKind::Daily: {
        if ((task.weekDays & 0x7F) == 0)
            return "on no weekday";
        // All seven bits read as "every day" rather than a list of seven names; with an interval
        // of 2 the rule becomes "every 2 weeks on every day".
        const std::string days
            = (task.weekDays & 0x7F) == 0x7F ? "day" : WeekdayList(task.weekDays);
        return Every(n, "week", "every " + days, "on " + (days == "day" ? "every day" : days));
    }
    case OccurrenceKind::Weekly: {
        const std::string day = Weekday(DayOfWeek(task.startDay));
        return Every(n, "week", "every " + day, "on " + day);
    }
    case OccurrenceKind::Monthly: {
        // LastDayOfMonth wins over the day number. OrLastDay is told only for days 29 to 31, since
        // every month has a 28th: a start on the 31st reads "the 31st or the last day".
        std::string day = "the " + Ordinal(start.day);
        if (task.recurFlags & RecurFlag::LastDayOfMonth)
            day = "the last day";
        else if ((task.recurFlags & RecurFlag::OrLastDay) && start.day > 28)
            day += " or the last day";
        return Every(n, "month", "monthly on " + day, "on " + day);
    }
    case OccurrenceKind::OnThe: {
        const std::string which = "the "
            + ((task.recurFlags & RecurFlag::LastWeekday) ? std::string("last")
                                                          : Ordinal(task.weekOrdinal))
            + " " + Weekday(task.ordinalWeekday);
        return n <= 1 ? which : which + " every " + std::to_string(n) + " months";
    }
    case OccurrenceKind::Yearly: {
        const std::string date = std::to_string(start.day) + " "
            + MonthWords[static_cast<std::size_t>(start.month - 1)];
        return Every(n, "year", "yearly on " + date, "on " + date);
    }
    }
    // Reached only for a kind no case names, as every case returns.
    return "of unknown kind " + std::to_string(task.kind);
}

std::optional<DayNumber> LastOccurrence(const TaskRecord& task, DayNumber until)
{
    // The end day limits recurring tasks only; for others it is disregarded.
    const DayNumber limit = IsRecurring(task) ? std::min(until, task.endDay) : until;
    if (limit < task.startDay)
        return std::nullopt;
    // Looks back from the limit over twice as many days each time, then walks forward over
    // the occurrences found: bounded by the task's periods, not by its days.
    for (std::int64_t back = 7;; back *= 2) {
        const auto from
            = static_cast<DayNumber>(std::max<std::int64_t>(task.startDay, limit - back));
        // With occurrences on days 10, 40, 70 and 100 and a limit of 95, looking from 88 and 81
        // finds only 100, which is too late; from 67 it finds 70, and the next one, 100, ends the
        // walk.
        std::optional<DayNumber> found = NextOccurrence(task, from);
        if (found && *found <= limit) {
            while (*found < limit) {
                const std::optional<DayNumber> next = NextOccurrence(task, *found + 1);
                if (!next || *next > limit)
                    break;
                found = next;
            }
            return found;
        }
        // The window already reached the task's first day, so looking further back cannot find
        // more; this also ends the loop.
        if (from == task.startDay)
            return std::nullopt;
    }
}

std::optional<DayNumber> ShownOccurrence(const TaskRecord& task, DayNumber today)
{
    if (const std::optional<DayNumber> next = NextOccurrence(task, today))
        return next;
    // Nothing occurs from today on, so the search back can start at yesterday.
    return LastOccurrence(task, today - 1);
}

} // namespace tallowin
