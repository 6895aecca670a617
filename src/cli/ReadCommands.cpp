// The commands that only read: month, day, tasks, memo and memo-file.
#include "cli/Cli.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"
#include "core/workspace/Workspace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tallowin::cli {

namespace {
    std::string KindName(std::int8_t kind)
    {
        // The test keeps a number without a word from reading outside KindNames: 2 prints as
        // "weekly", 9 as "9". A new kind needs both its name there and a higher limit here.
        return kind >= 0 && kind < 6 ? std::string(KindNames[kind]) : std::to_string(kind);
    }

    // The extension columns: the flags that change the rule, as words, or "-".
    std::string RuleWords(const TaskRecord& r)
    {
        std::string words;
        const auto add = [&](bool on, std::string_view word) {
            if (on)
                (words += words.empty() ? "" : ",") += word;
        };
        // A task that does not recur never gets this word, even when HasNoEnd holds.
        add(IsRecurring(r) && HasNoEnd(r), "no-end");
        add(r.recurFlags & RecurFlag::LastWeekday, "last");
        add(r.recurFlags & RecurFlag::LastDayOfMonth, "last-day");
        add(r.recurFlags & RecurFlag::OrLastDay, "or-last-day");
        return words.empty() ? "-" : words;
    }
} // namespace

void PrintAgenda(const CivilDate& month, std::optional<int> onlyDay)
{
    const DateTime first = MakeDateTime(EncodeDate(month.year, month.month, 1), 1.0);
    const MonthLayout layout = MonthLayout::Of(first);
    const MonthCells cells = EvaluateMonth(TaskList, first);
    MonthView view(cells);
    // Loaded before the first line is made, so unreadable ticks end the command without a partial
    // agenda.
    LoadTicks(view, first);

    Output out;
    // With `onlyDay` both bounds are that day and the loop runs once. The day is not checked
    // against the month here.
    for (int day = onlyDay.value_or(1), last = onlyDay.value_or(layout.daysInMonth); day <= last;
         ++day) {
        const int cell = layout.CellOfDay(day);
        // Day 1 is firstDay itself, hence the - 1. The text is made once for all of the day's
        // items.
        const std::string date = FormatDate(layout.firstDay + day - 1) + '\t';
        for (int item = 0, n = view.ItemCount(cell); item < n; ++item) {
            const TaskRecord& r = view.Item(cell, item)->record;
            (out << date).Number(r.id) << (view.IsChecked(cell, item) ? "\tx\t" : "\t-\t");
            out.Name(r.Name()).EndLine();
        }
    }
    out.Finish();
}

void PrintTasks()
{
    // The pointers are borrowed from TaskList, which must stay unchanged until the lines are
    // printed.
    std::vector<const cTask*> tasks;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        tasks.push_back(t);
    PrintTaskLines(tasks);
}

void PrintTaskLines(const std::vector<const cTask*>& tasks)
{
    Output out;
    for (const cTask* t : tasks) {
        const TaskRecord& r = t->record;
        out.Number(r.id) << '\t' << KindName(r.kind) << '\t' << FormatDate(r.startDay) << '\t'
                         << FormatDate(r.endDay) << '\t';
        // Number, because Output's << has no overload for integers and would turn one into a
        // single character.
        out.Number(r.weekDays) << '\t';
        out.Number(r.weekOrdinal) << '\t';
        out.Number(r.ordinalWeekday) << '\t';
        out.Name(r.Name());
        // The extensions come after the original columns, so that scripts reading those keep
        // working: every N, the rule's flags, the skipped days.
        (out << '\t').Number(IntervalOf(r)) << '\t' << RuleWords(r) << '\t';
        const std::span<const DayNumber> skipped = SkippedDays(r);
        // The dash keeps the last column from being empty.
        if (skipped.empty())
            out << '-';
        for (std::size_t i = 0; i < skipped.size(); ++i)
            out << (i ? "," : "") << FormatDate(skipped[i]);
        out.EndLine();
    }
    out.Finish();
}

std::filesystem::path HelperTool(const std::string& name)
{
    std::error_code ec;
    // The link leads to the running program itself, however it was started and whatever the
    // working folder is.
    const std::filesystem::path self
        = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // For /usr/bin/tallowin-cli this tries /usr/bin first, then /usr/libexec/tallowin. The first
    // one that may be executed wins.
    for (const std::filesystem::path& tool : { self / name, self / "../libexec/tallowin" / name })
        if (::access(tool.c_str(), X_OK) == 0)
            return tool;
    throw RunError { name + " is not installed beside tallowin-cli" };
}

int PrintMemo(const std::filesystem::path& file, const std::string& format)
{
    const std::filesystem::path tool = HelperTool("tallowin-memo");
    // execv replaces the process, and text still in stdio's buffer would be lost with it.
    std::fflush(stdout);
    const char* argv[] = { tool.c_str(), format.c_str(), file.c_str(), nullptr };
    ::execv(tool.c_str(), const_cast<char**>(argv));
    // execv comes back only when it fails; on success the exit status is the tool's own.
    throw RunError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
}

} // namespace tallowin::cli
