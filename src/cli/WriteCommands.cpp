// The commands that write: add, modify, delete, tick, untick, skip and unskip. Each holds the
// workspace lock, checks everything it was given before it writes, and writes whole files
// through the same core writers as the window.
#include "cli/Cli.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"
#include "core/store/TaskName.h"
#include "core/workspace/Workspace.h"
#include "platform/WorkspaceLock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowin::cli {

namespace {
    // Gives the position of an exact, case-sensitive match, or nullopt. Callers turn that position
    // into stored values (a kind number, a weekday bit, a weekday number), so reordering a name
    // table would change what gets written.
    template <std::size_t N>
    std::optional<int> IndexOf(const std::string_view (&names)[N], std::string_view word)
    {
        const auto at = std::find(std::begin(names), std::end(names), word);
        return at == std::end(names) ? std::nullopt : std::optional(int(at - std::begin(names)));
    }

    // Takes the name as typed and returns the form CheckTaskName gives back, or throws a
    // UsageError that says which rule it breaks. Control characters are refused first, since a tab
    // or line break would split the tab-separated lines in which tasks are listed.
    std::string CheckName(const std::string& typed)
    {
        // Without the cast to unsigned char, a UTF-8 byte such as 0xC3 is negative where char is
        // signed, so it would count as below 0x20 and accented names would be refused.
        if (std::any_of(typed.begin(), typed.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            throw UsageError { "the name holds a tab, a line break or another control character" };
        TaskNameCheck checked = CheckTaskName(typed);
        switch (checked.fault) {
        case TaskNameFault::None:
            return std::move(checked.name);
        case TaskNameFault::TooShort:
            throw UsageError { "the name must have at least 5 characters" };
        case TaskNameFault::TooLong:
            throw UsageError { "the name may have at most 32 characters" };
        case TaskNameFault::NotStorable:
            break;
        }
        // NotStorable leaves the switch by its break and ends here, as would a fault value the
        // switch does not name.
        throw UsageError { "the name holds a character Windows-1252 cannot store" };
    }

    DayNumber CheckDate(const std::string& option, const std::string& text)
    {
        // The true asks for a full date with its day; the month command passes false to the same
        // parser.
        const auto date = ParseDate(text, true);
        if (!date)
            throw UsageError { option + " needs a YYYY-MM-DD date, not " + text };
        return EncodeDate(date->year, date->month, date->day);
    }

    // Turns a comma-separated list into a bit set, one bit per position in WeekdayNames. With sun
    // at position 0, "mon,wed" gives 1<<1 | 1<<3 = 10. A repeated day sets the same bit again and
    // changes nothing.
    std::uint8_t CheckWeekdays(const std::string& text)
    {
        std::uint8_t set = 0;
        std::string_view rest = text;
        // The test on set makes an empty text enter the loop once, where the empty word matches no
        // day and is refused. An empty word between commas fails the same way, while a comma after
        // the last day just ends the loop.
        while (!rest.empty() || set == 0) {
            const std::string_view word = rest.substr(0, rest.find(','));
            const auto day = IndexOf(WeekdayNames, word);
            if (!day)
                throw UsageError { "--weekdays takes sun,mon,tue,wed,thu,fri,sat (any of them), "
                                   "not "
                    + text };
            set |= static_cast<std::uint8_t>(1U << *day);
            // Drops the word and its comma. The last word has no comma, so its size + 1 is one
            // more than what is left, and remove_prefix must not be given more than the view
            // holds.
            rest.remove_prefix(std::min(rest.size(), word.size() + 1));
        }
        return set;
    }

    // What goes with which kind; an option that the kind would ignore is refused.
    void CheckFits(std::int8_t kind, const TaskChange& c)
    {
        // The lambda always throws, so the first mismatch found below is the one reported.
        const auto refuse = [](const char* what, const char* kinds) {
            throw UsageError { std::string(what) + " goes with --kind " + kinds };
        };
        const auto is = [&](OccurrenceKind k) { return kind == static_cast<std::int8_t>(k); };
        if ((c.ordinal || c.weekday) && !is(OccurrenceKind::OnThe))
            refuse("--ordinal and --weekday", "onthe");
        // The kind typed as "weekdays" is OccurrenceKind::Daily in the record.
        if (c.weekDays && !is(OccurrenceKind::Daily))
            refuse("--weekdays", "weekdays");
        if ((c.lastDay || c.orLastDay) && !is(OccurrenceKind::Monthly))
            refuse("--last-day and --or-last-day", "monthly");
        // A record can hold a kind number outside the named ones, so the range is tested at both
        // ends: once and unknown numbers both refuse an interval.
        if (c.every && (kind < 1 || kind > 5))
            refuse("--every", "weekdays, weekly, monthly, onthe or yearly");
    }

    // True for a change to anything but the name and the memo. Modify checks the occurrences only
    // then, so a task that already occurs on no day can still be renamed or given a new memo.
    bool ChangesTheRule(const TaskChange& c)
    {
        return c.start || c.end || c.kind || c.weekDays || c.ordinal || c.weekday || c.every
            || c.lastDay || c.orLastDay;
    }

    // A new task as the New task dialog starts it, on `start`.
    TaskRecord Defaults(DayNumber start)
    {
        TaskRecord r;
        r.startDay = start;
        r.endDay = start + 365;
        r.kind = static_cast<std::int8_t>(OccurrenceKind::Once);
        // The start's place in its month fills the weekday fields whatever the kind, so that
        // --kind weekdays or --kind onthe given alone yields a rule that fits the start day. The
        // place counts weekdays from 1 and the bits count from 0: weekday 4 sets 1<<3 = 8.
        const WeekdayPlace place = WeekdayPlaceOf(start);
        r.weekDays = static_cast<std::uint8_t>(1U << (place.weekday - 1));
        r.weekOrdinal = static_cast<std::int8_t>(place.ordinal);
        r.ordinalWeekday = static_cast<std::int8_t>(place.weekday);
        return r;
    }

    // Applies the change to `r`. --kind restates the monthly flags: given or not, they follow.
    void Apply(const TaskChange& c, TaskRecord& r)
    {
        if (c.name)
            r.SetName(*c.name);
        if (c.start)
            r.startDay = *c.start;
        if (c.end)
            r.endDay = *c.end;
        if (c.kind)
            r.kind = *c.kind;
        // Checked against the kind the record has by now: the new one if --kind was given, else
        // the stored one. It may throw with `r` half changed, which is why callers pass a copy and
        // not the task's own record.
        CheckFits(r.kind, c);
        if (c.weekDays)
            r.weekDays = *c.weekDays;
        // "last" arrives as 5 and is stored as ordinal 4 with the LastWeekday flag set. Ordinals 1
        // to 4 are stored as they are and clear the flag, so a task moved from last to 2 does not
        // stay on the last weekday.
        if (c.ordinal) {
            r.weekOrdinal = static_cast<std::int8_t>(std::min(*c.ordinal, 4));
            r.recurFlags = static_cast<std::uint8_t>((r.recurFlags & ~RecurFlag::LastWeekday)
                | (*c.ordinal == 5 ? RecurFlag::LastWeekday : 0));
        }
        if (c.weekday)
            r.ordinalWeekday = *c.weekday;
        if (c.every)
            SetInterval(r, *c.every);
        // Both flags are cleared before the given one is set, so --last-day replaces an earlier
        // --or-last-day, and --kind monthly alone leaves neither.
        if (c.kind || c.lastDay || c.orLastDay) {
            r.recurFlags = static_cast<std::uint8_t>(
                (r.recurFlags & ~(RecurFlag::LastDayOfMonth | RecurFlag::OrLastDay))
                | (c.lastDay ? RecurFlag::LastDayOfMonth : 0)
                | (c.orLastDay ? RecurFlag::OrLastDay : 0));
        }
    }

    // Callers run this before their first write, which is what makes the end of its message true.
    void CheckOccurs(const TaskRecord& r)
    {
        if (!FirstOccurrence(r))
            throw UsageError { "this task occurs on no day (its end is before its first "
                               "occurrence, or no day fits its rule); nothing was written" };
    }

    // Runs tallowin-memo to turn `file` (RTF or plain text) into the RTF Tallowin writes.
    std::vector<unsigned char> MemoRtf(const std::string& file)
    {
        const std::filesystem::path tool = HelperTool("tallowin-memo");
        // The tool's standard output carries the RTF and its standard error the reason for a
        // failure, so the two need separate pipes.
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            throw RunError { std::string("cannot run tallowin-memo: ") + std::strerror(errno) };
        // After the fork the parent closes its copies of the write ends; while it held them open,
        // reading would never reach the end of the data. If execv fails, the child leaves through
        // _exit, so it does not flush output buffers or run exit handlers that belong to the
        // parent.
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            ::close(out[0]);
            ::close(err[0]);
            // No shell is involved, so spaces and quotes in the file name reach the tool
            // unchanged.
            const char* argv[] = { tool.c_str(), "memo", file.c_str(), nullptr };
            ::execv(tool.c_str(), const_cast<char**>(argv));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // Reads until the other side closes, then closes the descriptor. A read interrupted by a
        // signal is tried again and does not count as the end.
        const auto drain = [](int fd) {
            std::vector<unsigned char> bytes;
            unsigned char buffer[65536];
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
                if (got > 0)
                    bytes.insert(bytes.end(), buffer, buffer + got);
            ::close(fd);
            return bytes;
        };
        std::vector<unsigned char> rtf = child > 0 ? drain(out[0]) : std::vector<unsigned char> {};
        std::vector<unsigned char> told = child > 0 ? drain(err[0]) : std::vector<unsigned char> {};
        int status = 0;
        // Success needs a started child, a normal exit and status 0. In all other cases the bytes
        // read so far are dropped, so a partly written RTF never becomes a memo.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            std::string message(told.begin(), told.end());
            // The tool puts the same 14-character prefix before its messages as main does, so it
            // is cut here to keep it from appearing twice.
            if (message.starts_with("tallowin-cli: "))
                message.erase(0, 14);
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            throw RunError { "cannot read the memo: "
                + (message.empty() ? "tallowin-memo failed" : message) };
        }
        return rtf;
    }

    // The memo of a new task without --memo-file: an empty one, as the dialog writes it.
    std::vector<unsigned char> EmptyMemoRtf()
    {
        // mkstemp writes the name it chose over the X's, so this has to be a writable array and
        // not a pointer to a literal. The file it creates is empty, which is the memo wanted.
        char name[] = "/tmp/tallowin-memo-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw RunError { std::string("cannot make an empty memo: ") + std::strerror(errno) };
        ::close(fd);
        // The destructor removes the temporary file on a throw as well as on return. The result of
        // MemoRtf is complete before it runs, so the tool still finds the file.
        struct Remove {
            const char* path;
            ~Remove() { ::unlink(path); }
        } remove { name };
        return MemoRtf(name);
    }

    // Turns a failed result into the RunError that ends the command; success passes through
    // silently.
    void Write(const FileResult& result, const std::string& what)
    {
        if (!result)
            throw RunError { "cannot write " + what + ": " + result.error };
    }

    // The reference is to the task in the loaded list, so assigning to its record changes what the
    // next SaveTasks writes.
    cTask& TaskOf(const Options& options)
    {
        cTask* task = FindTask(options.taskId);
        if (!task)
            throw RunError { "no task with id " + std::to_string(options.taskId)
                + " in this calendar" };
        return *task;
    }

    // Checks and memo conversion come before the first write, so a bad option or an unreadable
    // memo file leaves the calendar as it was.
    void Add(const Options& options)
    {
        const TaskChange& c = options.change;
        TaskRecord r = Defaults(c.start.value_or(Today()));
        Apply(c, r);
        // The Nth weekday is the start's own place: the last one when it is the month's last.
        if (r.kind == static_cast<std::int8_t>(OccurrenceKind::OnThe) && !c.ordinal
            && WeekdayPlaceOf(r.startDay).last)
            r.recurFlags |= RecurFlag::LastWeekday;
        // Has to follow the LastWeekday flag set above, since that flag is part of the rule being
        // tested.
        CheckOccurs(r);
        // The current time in seconds is only the number offered; FreeTaskId settles the id, which
        // then names the memo file too.
        r.id = FreeTaskId(static_cast<std::int32_t>(std::time(nullptr)));
        const std::vector<unsigned char> memo = c.memoFile ? MemoRtf(*c.memoFile) : EmptyMemoRtf();
        // The memo first, as the dialog writes it; without the task it is taken back.
        const std::filesystem::path memoPath = MemoPath(r.id);
        Write(WriteFileWhole(memoPath, memo), "the memo");
        AppendTask(r);
        if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved) {
            (void)RemoveFileIfPresent(memoPath);
            Write(saved, "the task file");
        }
        // Printed only after the task file is saved, so a script that reads an id can rely on the
        // task being stored.
        Output out;
        out.Number(r.id).EndLine();
        out.Finish();
    }

    // Works on a copy of the record and assigns it back only after the checks and the memo write
    // have succeeded. If the task file cannot be saved, the memo is put back so that the two files
    // still match.
    void Modify(const Options& options)
    {
        cTask& task = TaskOf(options);
        const TaskChange& c = options.change;
        TaskRecord r = task.record;
        Apply(c, r);
        if (ChangesTheRule(c))
            CheckOccurs(r);
        const std::filesystem::path memoPath = MemoPath(r.id);
        std::optional<ReadResult> oldMemo;
        // The new memo is converted before the old one is read, and the old one is read, up to 64
        // MiB, before it is overwritten. An old memo that cannot be read stops the command here,
        // because it could not be restored later.
        if (c.memoFile) {
            const std::vector<unsigned char> memo = MemoRtf(*c.memoFile);
            oldMemo = ReadFileWhole(memoPath, std::size_t { 64 } << 20);
            if (!oldMemo->error.empty())
                throw RunError { "cannot read the memo " + oldMemo->error };
            Write(WriteFileWhole(memoPath, memo), "the memo");
        }
        task.record = r;
        // The result of the restoring step is discarded on purpose: the error worth reporting is
        // the failed save, which Write then throws.
        if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved) {
            if (oldMemo) // as it was: the old memo, or none
                (void)(oldMemo->state == InputFile::State::Missing
                        ? RemoveFileIfPresent(memoPath)
                        : WriteFileWhole(memoPath, oldMemo->bytes));
            Write(saved, "the task file");
        }
    }

    void Delete(const Options& options)
    {
        cTask& task = TaskOf(options);
        // The path is built from the record while the task is still in the list, since RemoveTask
        // comes next.
        const std::filesystem::path memo = MemoPath(task.record.id);
        RemoveTask(&task);
        Write(SaveTasks(DataPath(TaskFileName)), "the task file");
        // The memo goes only once the task is gone from the file.
        if (const FileResult removed = RemoveFileIfPresent(memo); !removed)
            throw RunError { "the task is deleted, but its memo could not be: " + removed.error };
    }

    // The month of `date` with its ticks, and where the task's item is on that day.
    struct DayItem {
        // Filled by FindItem. `cell` and `item` together address one tick in `view`, and `item`
        // stays empty when the task does not occur on the day.
        DateTime first;
        MonthCells cells;
        std::optional<MonthView> view;
        int cell = 0;
        std::optional<int> item;
    };

    void FindItem(DayItem& at, const cTask& task, const CivilDate& date)
    {
        at.first = MakeDateTime(EncodeDate(date.year, date.month, 1), 1.0);
        // The month is evaluated for the whole task list, not just this task, because
        // SaveMonthChecks is later handed the whole view. The existing ticks are loaded into it
        // first for the same reason.
        at.cells = EvaluateMonth(TaskList, at.first);
        at.view.emplace(at.cells);
        LoadTicks(*at.view, at.first);
        // Items are matched by the task's address, so `task` has to be the object in TaskList, as
        // TaskOf returns it, and not a copy. `item` is never reset here, so the DayItem must be a
        // fresh one.
        at.cell = MonthLayout::Of(at.first).CellOfDay(date.day);
        for (int i = 0, n = at.view->ItemCount(at.cell); i < n; ++i)
            if (at.view->Item(at.cell, i) == &task)
                at.item = i;
    }

    std::string OnDate(const Options& options)
    {
        return FormatDate(EncodeDate(options.date.year, options.date.month, options.date.day));
    }

    // Serves tick and untick alike: `ticked` is the state wanted afterwards. Asking for the state
    // the day already has succeeds without touching the tick file.
    void Tick(const Options& options, bool ticked)
    {
        const cTask& task = TaskOf(options);
        DayItem at;
        FindItem(at, task, options.date);
        if (!at.item)
            throw RunError { "task " + std::to_string(options.taskId) + " does not occur on "
                + OnDate(options) };
        if (at.view->IsChecked(at.cell, *at.item) == ticked)
            return; // already so: nothing to write
        at.view->SetChecked(at.cell, *at.item, ticked);
        Write(SaveMonthChecks(*at.view, at.first), "the ticks");
    }

    // Serves skip and unskip. The change is made on a copy of the record, so a refusal leaves the
    // loaded task as it was.
    void Skip(const Options& options, bool skip)
    {
        cTask& task = TaskOf(options);
        const std::string id = std::to_string(options.taskId);
        const DayNumber day = EncodeDate(options.date.year, options.date.month, options.date.day);
        if (!IsRecurring(task.record))
            throw RunError { "task " + id + " occurs once: it has no day to skip (delete it)" };
        TaskRecord r = task.record;
        DayItem at;
        if (skip) {
            // Asked before FindItem, as a day already skipped would otherwise be reported as one
            // on which the task does not occur.
            if (IsSkippedDay(r, day))
                throw RunError { OnDate(options) + " is already skipped by task " + id };
            FindItem(at, task, options.date); // before the change: its tick goes with it
            if (!at.item)
                throw RunError { "task " + id + " does not occur on " + OnDate(options) };
            if (SkipDay(r, day) == SkipChange::Full)
                throw RunError { "task " + id + " already skips " + std::to_string(MaxSkippedDays)
                    + " days, as many as its record holds; unskip one first" };
        } else if (RestoreDay(r, day) != SkipChange::Done) {
            throw RunError { OnDate(options) + " is not a skipped day of task " + id };
        }
        // The task file is saved before the tick is taken away. If the second write fails, the
        // skip stands and the message says so.
        task.record = r;
        Write(SaveTasks(DataPath(TaskFileName)), "the task file");
        // `skip` must be tested first: unskip never fills `at`, so its view and item are empty and
        // must not be dereferenced. The view still shows the month from before the skip, which is
        // why the item can be found there.
        if (skip && at.view->IsChecked(at.cell, *at.item)) {
            at.view->SetChecked(at.cell, *at.item, false);
            if (const FileResult saved = SaveMonthChecks(*at.view, at.first); !saved)
                throw RunError { "the day is skipped, but its tick could not be removed: "
                    + saved.error };
        }
    }

} // namespace

// Turns the raw option texts into the typed TaskChange without touching a file. A field left empty
// means "not given", which keeps the default in add and the stored value in modify.
void CheckTaskOptions(Options& options)
{
    const TaskOptionText& t = options.taskText;
    TaskChange& c = options.change;
    if (options.command == Command::Add && !t.name)
        throw UsageError { "add needs --name" };
    if (t.name)
        c.name = CheckName(*t.name);
    if (t.start)
        c.start = CheckDate("--start", *t.start);
    if (t.end && t.noEnd)
        throw UsageError { "--end and --no-end exclude each other" };
    if (t.end)
        c.end = CheckDate("--end", *t.end);
    // No end is stored as a special day in the same field as a real end, hence the two options
    // exclude each other.
    if (t.noEnd)
        c.end = NoEndDay;
    if (t.kind) {
        const auto kind = IndexOf(KindNames, *t.kind);
        if (!kind)
            throw UsageError { "--kind is once, weekdays, weekly, monthly, onthe or yearly, not "
                + *t.kind };
        // The position in KindNames is itself the number stored as the kind.
        c.kind = static_cast<std::int8_t>(*kind);
    }
    if (t.weekdays)
        c.weekDays = CheckWeekdays(*t.weekdays);
    // "last" becomes 5, a value used only in the change; Apply splits it into an ordinal and a
    // flag.
    if (t.ordinal) {
        const std::string_view o = *t.ordinal;
        if (o.size() == 1 && o[0] >= '1' && o[0] <= '4')
            c.ordinal = o[0] - '0';
        else if (o == "last")
            c.ordinal = 5;
        else
            throw UsageError { "--ordinal is 1, 2, 3, 4 or last, not " + *t.ordinal };
    }
    if (t.weekday) {
        const auto day = IndexOf(WeekdayNames, *t.weekday);
        if (!day)
            throw UsageError { "--weekday is one of sun, mon, tue, wed, thu, fri, sat, not "
                + *t.weekday };
        // Counts from 1, unlike the bits of --weekdays: with sun at position 0, wed is 3 there
        // (bit value 8) but 4 here.
        c.weekday = static_cast<std::int8_t>(*day + 1);
    }
    if (t.every) {
        int n = 0;
        const std::string& text = *t.every;
        // from_chars reports an empty text or a number too large for int through `ec`. Comparing
        // `end` with the end of the text refuses leftovers, so "12x" fails although 12 was read.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc {} || end != text.data() + text.size() || n < 1 || n > MaxInterval)
            throw UsageError { "--every is a number from 1 to 99, not " + text };
        c.every = n;
    }
    if (t.lastDay && t.orLastDay)
        throw UsageError { "--last-day and --or-last-day exclude each other" };
    c.lastDay = t.lastDay;
    c.orLastDay = t.orLastDay;
    c.memoFile = t.memoFile;
    // Add knows its kind now; modify checks against the task's own when it has it.
    if (options.command == Command::Add)
        CheckFits(c.kind.value_or(static_cast<std::int8_t>(OccurrenceKind::Once)), c);
}

// The order matters: SelectCalendar comes before ProgramFolder is used, and the lock is taken
// before the tasks are loaded, so that the window cannot save a newer list between the load and
// our write. The lock is held until this function returns.
int RunWriteCommand(const Options& options)
{
    SelectCalendar(options);
    const WorkspaceLock lock(ProgramFolder / "Data");
    CheckLock(lock);
    LoadCalendarTasks();
    switch (options.command) {
    case Command::Add:
        Add(options);
        break;
    case Command::Modify:
        Modify(options);
        break;
    case Command::Delete:
        Delete(options);
        break;
    case Command::Tick:
    case Command::Untick:
        Tick(options, options.command == Command::Tick);
        break;
    case Command::Skip:
    case Command::Unskip:
        Skip(options, options.command == Command::Skip);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace tallowin::cli
