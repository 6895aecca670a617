/*
 * Builds the iCalendar text of a task list from three sources below ProgramFolder and in memory:
 * the records, the month files' ticks and the memo files. ExportCalendar drives it: it reads the
 * ticks, then the memos, has the memos turned into plain text in one batch, and lastly writes a
 * VEVENT per task. Arrays that share one index tie a task to its memo bytes and text, while ticks
 * are looked up by task id. A file that cannot be read adds a line to `unreadable` and the export
 * goes on. CurrentCalendar picks the files, so it must name the calendar the list belongs to.
 */
#include "core/ical/IcalExport.h"

#include "core/calendars/CalendarFiles.h"
#include "core/ical/IcalRule.h"
#include "core/ical/IcalText.h"
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Occurrence.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tallowin::ical {

namespace {
    constexpr std::size_t MemoReadLimit = std::size_t { 16 } << 20;

    // The month of a check-mark file of `calendar`, "<calendar>-CKmm01yyyy.cks"; none for any
    // other file.
    std::optional<DateTime> MonthOfCheckFile(std::string_view fileName, std::string_view prefix)
    {
        if (!fileName.starts_with(prefix))
            return std::nullopt;
        const std::string_view rest = fileName.substr(prefix.size());
        // The length, 2 + 2 + 2 + 4 + 4 = 14, is tested first, so the fixed positions below lie
        // inside the name: "CK03012024.cks" gives month 3 and year 2024.
        if (rest.size() != 14 || !rest.starts_with("CK") || !rest.ends_with(".cks")
            || rest.substr(4, 2) != "01")
            return std::nullopt;
        int month = 0, year = 0;
        for (const char c : rest.substr(2, 2)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            month = month * 10 + (c - '0');
        }
        for (const char c : rest.substr(6, 4)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            year = year * 10 + (c - '0');
        }
        if (!IsValidDate(year, month, 1))
            return std::nullopt;
        return MakeDateTime(EncodeDate(year, month, 1), 1.0);
    }

    // Callers test for an empty list first, as the property would otherwise be written without a
    // value.
    void AppendDateList(std::string& line, const std::vector<DayNumber>& days)
    {
        for (std::size_t i = 0; i < days.size(); ++i) {
            if (i > 0)
                line += ',';
            AppendDate(line, days[i]);
        }
    }

    // `line` is a buffer the caller lends so that its memory serves one event after another; what
    // it holds on entry is overwritten. A null `rtf` or `ticks` leaves that property out.
    void AppendEvent(std::string& out, std::string& line, const TaskRecord& task,
        const std::string& uidCalendar, std::string_view stamp, const std::string& memoText,
        const std::vector<unsigned char>* rtf, const std::vector<DayNumber>* ticks)
    {
        const ExportedRule rule = ExportRule(task);
        const auto emit = [&] {
            AppendFoldedLine(out, line);
            line.clear();
        };
        // Written unfolded and in this exact spelling: the import's CutsOf looks for these BEGIN
        // and END lines to split a large file.
        out += "BEGIN:VEVENT\r\n";
        // The import reads the id back from the UID with the same calendar name, so a task still
        // in the list is updated instead of added again.
        line = "UID:" + TaskUid(task.id, uidCalendar);
        emit();
        line = "DTSTAMP:";
        line += stamp;
        emit();
        line = "DTSTART;VALUE=DATE:";
        AppendDate(line, rule.start);
        emit();
        if (!rule.rrule.empty()) {
            line = "RRULE:" + rule.rrule;
            emit();
        }
        if (!rule.excluded.empty()) {
            line = "EXDATE;VALUE=DATE:";
            AppendDateList(line, rule.excluded);
            emit();
        }
        const std::string name = Cp1252ToUtf8(task.Name());
        line = "SUMMARY:";
        AppendEscapedText(line, name);
        emit();
        // Readers drop the spaces that begin or end a value; ours come back from our copy.
        if (name.starts_with(' ') || name.ends_with(' ')) {
            // The bytes are the UTF-8 name, as in SUMMARY: the import takes this copy only if it
            // equals SUMMARY once its outer spaces are gone.
            const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
            line = "X-TALLOWIN-NAME;ENCODING=BASE64;VALUE=BINARY:"
                + Base64Encode({ bytes, name.size() });
            emit();
        }
        if (!memoText.empty()) {
            line = "DESCRIPTION:";
            AppendEscapedText(line, memoText);
            emit();
        }
        // The import trusts this copy only while DTSTART, RRULE and EXDATE still match what
        // ExportRule makes of it. Those three must therefore come from ExportRule unchanged, or
        // the import falls back to mapping the standard rule.
        line = "X-TALLOWIN-RULE:" + RuleCopy(task);
        emit();
        if (ticks && !ticks->empty()) {
            line = "X-TALLOWIN-DONE;VALUE=DATE:";
            AppendDateList(line, *ticks);
            emit();
        }
        // The pointer is tested, not the size, so a memo file of no bytes still gets its property.
        if (rtf) {
            line = "X-TALLOWIN-RTF;ENCODING=BASE64;VALUE=BINARY:" + Base64Encode(*rtf);
            emit();
        }
        out += "END:VEVENT\r\n";
    }
} // namespace

namespace {
    // The task ids of the memo files the open calendar's folder lists ("<calendar>-<id>"); none
    // when the folder cannot be listed.
    std::optional<std::unordered_set<std::int32_t>> ListedMemos()
    {
        const std::string prefix = Cp1252ToUtf8(CurrentCalendar) + "-";
        std::unordered_set<std::int32_t> ids;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(ProgramFolder / "Data", ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!name.starts_with(prefix))
                continue;
            const std::string_view rest = std::string_view(name).substr(prefix.size());
            std::int32_t id = 0;
            const auto [last, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
            // The number must fill the whole rest of the name. For calendar "Work", the file
            // "Work-2-15" of a calendar "Work-2" leaves "2-15", where parsing stops at the hyphen.
            // The comparison with MemoPath then drops names that parse but are spelled
            // differently.
            if (error == std::errc {} && last == rest.data() + rest.size()
                && MemoPath(id).filename() == it->path().filename())
                ids.insert(id);
        }
        // A failed step also ends the loop, so the error is checked here. A partial set would make
        // ExportCalendar pass over memos without a word; with none it tries each task's file.
        if (ec)
            return std::nullopt;
        return ids;
    }
} // namespace

const std::vector<DayNumber>* TickedDays::Of(std::int32_t taskId) const
{
    // The binary search relies on ReadTickedDays having sorted `byTask` by id. The pointer
    // returned points into `byTask` and lasts no longer than it.
    const auto at = std::lower_bound(byTask.begin(), byTask.end(), taskId,
        [](const auto& entry, std::int32_t id) { return entry.first < id; });
    return at != byTask.end() && at->first == taskId ? &at->second : nullptr;
}

TickedDays ReadTickedDays(const cTask* list)
{
    TickedDays out;
    std::unordered_map<std::int32_t, const TaskRecord*> tasks;
    for (const cTask* t = FirstTask(list); t; t = t->next)
        tasks.emplace(t->record.id, &t->record);
    const std::filesystem::path folder = ProgramFolder / "Data";
    const std::string prefix = Cp1252ToUtf8(CurrentCalendar) + "-";
    std::error_code ec;
    std::unordered_map<std::int32_t, std::vector<DayNumber>> days;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<DateTime> month = MonthOfCheckFile(name, prefix);
        if (!month || !BelongsToCalendar(name, CurrentCalendar))
            continue;
        std::string error;
        const std::vector<CheckMarkRecord> records = ReadCheckMarks(it->path(), &error);
        if (!error.empty()) {
            out.unreadable.push_back(error);
            continue;
        }
        const MonthLayout layout = MonthLayout::Of(*month);
        for (const CheckMarkRecord& r : records) {
            const auto task = tasks.find(r.taskId);
            // A mark stores a cell of the month's grid, not a date. The range is checked before
            // the layout is asked, and a cell may still have no day.
            const std::optional<DayNumber> day
                = r.cell >= 0 && r.cell < CellCount ? layout.DateOfCell(r.cell) : std::nullopt;
            // Marks are dropped when their task is not in the list or its rule does not give that
            // day.
            if (task != tasks.end() && day && OccursOnDay(*task->second, *day))
                days[r.taskId].push_back(*day);
        }
    }
    // Unlike ListedMemos, this keeps what was gathered before the error and reports the folder.
    if (ec)
        out.unreadable.push_back(folder.string() + ": " + ec.message());
    out.byTask.reserve(days.size());
    for (auto& [id, list] : days) {
        // std::unique removes only neighbours, so sorting comes first: 5, 3, 5 becomes 3, 5.
        // `list` here is the task's days and hides the parameter.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        out.byTask.emplace_back(id, std::move(list));
    }
    std::sort(out.byTask.begin(), out.byTask.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::string UtcStampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    // The stamp takes 8 + 1 + 6 + 1 = 16 characters and a NUL, which fits.
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

ExportResult ExportCalendar(const cTask* list, const MemoTexts& memoTexts, std::string_view stamp)
{
    ExportResult result;
    TickedDays ticks = ReadTickedDays(list);
    result.unreadable = std::move(ticks.unreadable);

    // These pointers lead into the list's nodes, so the list must not change until the export
    // returns, `memoTexts` included.
    std::vector<const TaskRecord*> tasks;
    for (const cTask* t = FirstTask(list); t; t = t->next)
        tasks.push_back(&t->record);
    // Memo files: a missing one is an empty memo; one that cannot be read is told and left out.
    // Only those the folder lists are opened: most tasks have none, and asking for each costs
    // two lookups in a folder of many files.
    const std::optional<std::unordered_set<std::int32_t>> listed = ListedMemos();
    std::vector<std::vector<unsigned char>> rtfs(tasks.size());
    std::vector<bool> hasMemo(tasks.size(), false);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (listed && !listed->contains(tasks[i]->id))
            continue;
        ReadResult read = ReadFileWhole(MemoPath(tasks[i]->id), MemoReadLimit);
        // `more` means the file goes on past MemoReadLimit; such a memo is left out whole, never
        // cut.
        if (read.state == InputFile::State::Open && !read.more && read.error.empty()) {
            rtfs[i] = std::move(read.bytes);
            hasMemo[i] = true;
        } else if (read.state != InputFile::State::Missing) {
            // Without an error text the limit was the cause. The message spells out MemoReadLimit
            // and has to change with it.
            result.unreadable.push_back(read.error.empty()
                    ? MemoPath(tasks[i]->id).string() + ": larger than 16 MB"
                    : read.error);
        }
    }
    // Tasks without a memo pass an empty entry, which keeps `texts` in step with `tasks`.
    const std::vector<std::string> texts = memoTexts(rtfs);

    std::string& out = result.ics;
    // Just a first guess at the size, 400,000 bytes for 1,000 tasks; the string grows when that is
    // too little.
    out.reserve(tasks.size() * 400);
    out += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvane//Tallowin//EN\r\n";
    std::string line = "X-WR-CALNAME:";
    AppendEscapedText(line, Cp1252ToUtf8(CurrentCalendar));
    AppendFoldedLine(out, line);
    // Should `memoTexts` return too few texts, the remaining events lose DESCRIPTION but keep the
    // memo's own bytes.
    for (std::size_t i = 0; i < tasks.size(); ++i)
        AppendEvent(out, line, *tasks[i], CurrentCalendar, stamp,
            i < texts.size() ? texts[i] : std::string(), hasMemo[i] ? &rtfs[i] : nullptr,
            ticks.Of(tasks[i]->id));
    out += "END:VCALENDAR\r\n";
    return result;
}

} // namespace tallowin::ical
