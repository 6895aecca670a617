// tallowin-cli: the terminal companion. Reads the calendar files the program keeps below its
// folder and prints a month's or a day's agenda or the task list; its writing commands add,
// change and delete tasks and set ticks and skipped days, holding the workspace lock as the
// window does, so they refuse to run while the window is open.
#include "cli/Cli.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

using namespace tallowin;
using namespace tallowin::cli;

namespace {

// Printed as it stands by Run. The parser does not read it, so a new command or option needs its
// line here as well as its entry in Parse or Check.
constexpr std::string_view Usage = R"(Usage: tallowin-cli [--folder DIR] [--calendar NAME] COMMAND

Shows and changes a Tallowin calendar, in the same files the program uses.

Options:
  --folder DIR      the program folder, the one holding Data/ (default: the working folder)
  --calendar NAME   the calendar (default: the "DefaultCalendar" setting, else Default)
  --help            show this text

Commands that read:
  month YYYY-MM     one line per task occurrence in the month, days ascending, tasks in list order:
                    DATE<TAB>ID<TAB>TICK<TAB>NAME   (TICK is x when ticked that day, else -)
  day YYYY-MM-DD    the same lines for one day
  tasks             one line per task, in list order:
                    ID<TAB>KIND<TAB>START<TAB>END<TAB>WEEKDAYS<TAB>ORDINAL<TAB>WEEKDAY<TAB>NAME
                    <TAB>EVERY<TAB>RULE<TAB>SKIPPED
                    KIND is once, weekdays, weekly, monthly, onthe, yearly, or the number stored;
                    RULE lists no-end, last, last-day, or-last-day (or -); SKIPPED the skipped
                    days, comma-separated (or -)
  find WORDS...     the lines of tasks for the tasks whose name or memo holds every word, in
                    list order; letter case and accents are ignored ("cafe" finds "Café")
  memo ID [--format text|html|rtf]
                    the memo of the calendar's task with that id: its plain text (UTF-8, the
                    default), Qt's HTML of it, or the RTF Tallowin writes for it
  memo-file PATH [--format text|html|rtf]
                    the same for any RTF file

Commands that write (not while Tallowin has the folder open):
  add TASK-OPTIONS  a new task; prints its id. Not given: start today, end start + 365 days,
                    kind once, weekdays and ordinal weekday from the start, an empty memo
  modify ID TASK-OPTIONS
                    changes what is given; --kind restates --last-day and --or-last-day
  delete ID         the task, with all its occurrences and its memo
  tick DATE ID, untick DATE ID
                    ticks the task off on a day it occurs on, or takes the tick back
  skip DATE ID, unskip DATE ID
                    a recurring task no longer occurs on that day (its tick goes), or again does
  import-ics FILE   the events and to-dos of an iCalendar file as tasks, with their memos and
                    ticks; prints what was imported and what was not, and why

iCalendar:
  export-ics [--output FILE]
                    the calendar as an iCalendar file (RFC 5545), to standard output by default

Sync with a CalDAV server (not while Tallowin has the folder open):
  sync --url URL --user USER
                    two-way sync of the calendar with the CalDAV collection URL (https, or http
                    to this machine only); remembers URL and USER for the calendar; prints what
                    came and went, conflicts (both versions kept: the server's as the task,
                    ours renamed NAME (conflict)), and what stays on the server because it
                    cannot become a task
  sync              the same with the URL and user remembered
                    The password comes from TALLOWIN_SYNC_PASSWORD, else from the keyring.

Task options:
  --name TEXT       5 to 32 characters
  --start DATE, --end DATE, --no-end
  --kind once|weekdays|weekly|monthly|onthe|yearly
  --weekdays sun,mon,tue,wed,thu,fri,sat   (weekdays: any of them)
  --ordinal 1|2|3|4|last, --weekday sun..sat   (onthe)
  --every N         every N weeks, months or years, 1 to 99 (not once)
  --last-day        monthly: the last day of every month
  --or-last-day     monthly: the month's last day when it lacks the start's day
  --memo-file FILE  the memo, from an RTF or plain-text file

Dates are YYYY-MM-DD, years 0001 to 9999. A calendar without a task file is empty.
Exit status: 0 on success, 1 when find finds nothing, 2 on bad arguments or values (nothing is
then written), an unknown task, a folder without Data/, Tallowin holding the folder, a folder or
file that cannot be read or written, or output that cannot be written.
)";

// The two flags tell Check how many arguments to expect and which of them to parse.
struct CommandWord {
    std::string_view word;
    Command command;
    bool date; // takes DATE before ID
    bool id; // takes ID
};

// Only the writing commands that share the DATE and ID pattern are listed. import-ics and sync
// also write, but they have checks of their own.
constexpr CommandWord WritingCommands[] = {
    { "add", Command::Add, false, false },
    { "modify", Command::Modify, false, true },
    { "delete", Command::Delete, false, true },
    { "tick", Command::Tick, true, true },
    { "untick", Command::Untick, true, true },
    { "skip", Command::Skip, true, true },
    { "unskip", Command::Unskip, true, true },
};

// Sorts the command line into options and words; says nothing yet about what they mean.
Options Parse(int argc, char** argv)
{
    // Goes through the arguments once, left to right, and throws at the first one it cannot place.
    // Options may stand before, between or after the words. Whether an option suits the command is
    // left to Check, as the command may come later on the line.
    Options options;
    TaskOptionText& task = options.taskText;
    // Pairs an option with the field its text goes to. The fields are optionals, so an empty one
    // also records that the option has not been seen yet.
    const std::pair<std::string_view, std::optional<std::string>*> valued[] = {
        { "--folder", &options.folder },
        { "--calendar", &options.calendar },
        { "--format", &options.format },
        { "--output", &options.output },
        { "--url", &options.url },
        { "--user", &options.user },
        { "--name", &task.name },
        { "--start", &task.start },
        { "--end", &task.end },
        { "--kind", &task.kind },
        { "--weekdays", &task.weekdays },
        { "--ordinal", &task.ordinal },
        { "--weekday", &task.weekday },
        { "--every", &task.every },
        { "--memo-file", &task.memoFile },
    };
    // Options without a value. Giving one twice only sets it to true again, so unlike the valued
    // ones they are not checked for repeats.
    const std::pair<std::string_view, bool*> flags[] = {
        { "--no-end", &task.noEnd },
        { "--last-day", &task.lastDay },
        { "--or-last-day", &task.orLastDay },
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Drops whatever was collected so far. Options without words are the sign for help:
            // Check returns at once and Run prints the usage. An error further left on the line is
            // still reported first, as "--bogus --help" shows.
            options = {};
            return options;
        }
        // Only two dashes mark an option, so "-5" is kept as a word and can serve as a negative
        // task id.
        if (!arg.starts_with("--")) {
            options.words.push_back(arg);
            continue;
        }
        const auto value = std::find_if(std::begin(valued), std::end(valued),
            [&](const auto& option) { return option.first == arg; });
        const auto flag = std::find_if(std::begin(flags), std::end(flags),
            [&](const auto& option) { return option.first == arg; });
        if (value != std::end(valued)) {
            // The next argument is taken as the value whatever it looks like: "--name --start"
            // names the task "--start". The ++i below then keeps it from being read again as an
            // option.
            if (i + 1 >= argc)
                throw UsageError { std::string(arg) + " needs a value" };
            // A repeat is refused, so the later value does not silently replace the earlier one.
            if (*value->second)
                throw UsageError { std::string(arg) + " is given twice" };
            *value->second = argv[++i];
        } else if (flag != std::end(flags)) {
            *flag->second = true;
        } else {
            throw UsageError { "unknown option " + std::string(arg) };
        }
    }
    // Options alone do not make a command; after this point only --help leaves the words empty.
    if (options.words.empty())
        throw UsageError { "no command given (try --help)" };
    return options;
}

// Accepts a whole decimal number that fits 32 bits, with a minus sign if need be. "12a" is refused
// because parsing stops before the end of the text, and 2147483648 because it is one above the
// largest value.
std::int32_t ParseTaskId(std::string_view text)
{
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc {} || end != text.data() + text.size())
        throw UsageError { "not a task id: " + std::string(text) };
    return id;
}

// Gives the words their meaning: the command, its arguments and the options it accepts.
// Touches no file.
void Check(Options& options)
{
    // The command keeps the value a fresh Options has, which Run answers with the usage text.
    if (options.words.empty())
        return; // --help
    // words[0] is the command, so its arguments start at words[1].
    const std::string_view command = options.words[0];
    const std::size_t arguments = options.words.size() - 1;
    const auto writing = std::find_if(std::begin(WritingCommands), std::end(WritingCommands),
        [&](const CommandWord& c) { return c.word == command; });
    if (command == "month" || command == "day") {
        const bool day = command == "day";
        if (arguments != 1)
            throw UsageError { std::string(command) + " takes one date" };
        // `day` also tells the parser whether the day part is required, so "month 2024-05-01" and
        // "day 2024-05" are both refused.
        const auto date = ParseDate(options.words[1], day);
        if (!date)
            throw UsageError { "not a valid " + std::string(day ? "YYYY-MM-DD" : "YYYY-MM")
                + " date: " + std::string(options.words[1]) };
        options.command = day ? Command::Day : Command::Month;
        options.date = *date;
    } else if (command == "tasks") {
        if (arguments != 0)
            throw UsageError { "tasks takes no arguments" };
        options.command = Command::Tasks;
    } else if (command == "find") {
        // The words themselves stay in options.words, where the search picks them up; only their
        // presence is checked here.
        if (arguments == 0)
            throw UsageError { "find takes the words to look for" };
        options.command = Command::Find;
    } else if (command == "memo" || command == "memo-file") {
        const bool ofTask = command == "memo";
        if (arguments != 1)
            throw UsageError { std::string(command)
                + (ofTask ? " takes one task id" : " takes one file") };
        // Checked before a file is opened. When the option is not given, Run falls back to text.
        if (options.format && *options.format != "text" && *options.format != "html"
            && *options.format != "rtf")
            throw UsageError { "the format is text, html or rtf, not " + *options.format };
        options.command = ofTask ? Command::Memo : Command::MemoFile;
        if (ofTask)
            options.taskId = ParseTaskId(options.words[1]);
        else
            options.file = options.words[1];
    } else if (writing != std::end(WritingCommands)) {
        // Counts the expected arguments from the table: tick needs 1 + 1 = 2, delete 0 + 1 = 1 and
        // add none.
        const std::size_t wanted = (writing->date ? 1 : 0) + (writing->id ? 1 : 0);
        if (arguments != wanted)
            throw UsageError { std::string(command)
                + (wanted == 0        ? " takes no arguments but options"
                        : wanted == 1 ? " takes one task id"
                                      : " takes a date and a task id") };
        options.command = writing->command;
        if (writing->date) {
            const auto date = ParseDate(options.words[1], true);
            if (!date)
                throw UsageError { "not a valid YYYY-MM-DD date: "
                    + std::string(options.words[1]) };
            options.date = *date;
        }
        // The id is the last argument, so its index equals the count: words[2] for "tick DATE ID"
        // and words[1] for "delete ID".
        if (writing->id)
            options.taskId = ParseTaskId(options.words[wanted]);
    } else if (!CheckIcsCommand(options) && !CheckSyncCommand(options)) {
        // Reached only when neither the iCalendar nor the sync check has claimed the word. The
        // sync check returns false for a word that is not its own, and otherwise sets the command
        // itself or throws.
        throw UsageError { "unknown command " + std::string(command) + " (try --help)" };
    }
    // From here on the command is known, so options that belong to another command can be refused
    // instead of being silently ignored.
    if (options.format && options.command != Command::Memo && options.command != Command::MemoFile)
        throw UsageError { "--format goes with memo and memo-file" };
    if (options.output && options.command != Command::ExportIcs)
        throw UsageError { "--output goes with export-ics" };
    if ((options.url || options.user) && options.command != Command::Sync)
        throw UsageError { "--url and --user go with sync" };
    // The task options are turned into values only for the two commands that use them. For the
    // others a single one given is an error.
    if (options.command == Command::Add || options.command == Command::Modify)
        CheckTaskOptions(options);
    else if (options.taskText.Any())
        throw UsageError { "task options go with add and modify" };
    if (options.calendar) {
        // The name is typed in UTF-8 and converted to Windows-1252 for the check. It must come
        // back from ResolveDefaultCalendar unchanged: a name that would be resolved to a different
        // one is refused, so the command does not quietly work on another calendar.
        const auto bytes = Utf8ToCp1252(*options.calendar);
        if (!bytes || ResolveDefaultCalendar(bytes) != *bytes)
            throw UsageError { "not a calendar name: " + *options.calendar };
    }
}

// Expects options that have passed Check and returns the exit status. Failures leave as
// exceptions, which main turns into a message and status 2.
int Run(const Options& options)
{
    const std::string format = options.format.value_or("text");
    switch (options.command) {
    case Command::Help: {
        Output out;
        out << Usage;
        out.Finish();
        return 0;
    }
    // Reads a file named on the command line, so no calendar is selected and no program folder is
    // needed.
    case Command::MemoFile:
        return PrintMemo(options.file, format);
    case Command::Memo:
        SelectCalendar(options);
        LoadCalendarTasks();
        // Looked up in the task list first, so a memo file is printed only while its task is in
        // the calendar.
        if (!FindTask(options.taskId))
            throw RunError { "no task with id " + std::to_string(options.taskId)
                + " in this calendar" };
        return PrintMemo(MemoPath(options.taskId), format);
    case Command::Tasks:
        SelectCalendar(options);
        LoadCalendarTasks();
        PrintTasks();
        return 0;
    case Command::Find:
        // In the build without Qt this replaces the process with tallowin-cli-qt, which starts
        // over from the same command line. That is why no calendar is selected or loaded before
        // it.
        return RunFind(options);
    case Command::Month:
    case Command::Day:
        SelectCalendar(options);
        LoadCalendarTasks();
        // The day number limits the output to one day; nullopt prints the whole month.
        PrintAgenda(options.date,
            options.command == Command::Day ? std::optional<int>(options.date.day) : std::nullopt);
        return 0; // the process ends; freeing 100k nodes one by one would only cost time
    case Command::ExportIcs:
    case Command::ImportIcs:
        return RunIcsCommand(options);
    case Command::Sync:
        // On success this does not come back: the process becomes tallowin-sync, whose exit status
        // the caller then sees. Only a failure to start it returns here, as a RunError.
        return RunSyncCommand(options);
    default:
        // The seven commands of WritingCommands end here; the other commands have their own cases
        // above.
        return RunWriteCommand(options);
    }
}

} // namespace

// Parse, Check and Run follow in that order, so the whole command line is checked before a
// calendar file is opened or written.
int main(int argc, char** argv)
{
    // Has to come before the default calendar is looked up, because in the Qt build it sets the
    // organisation name that QSettings uses.
    StartPlatform();
    try {
        Options options = Parse(argc, argv);
        // Kept as received, so that the build without Qt can pass the identical command line on to
        // tallowin-cli-qt.
        options.argv = argv;
        Check(options);
        return Run(options);
    } catch (const UsageError& e) {
        // Messages go to stderr, so output that a script reads from stdout holds no error text.
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    } catch (const RunError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    }
    return 2; // both kinds, as the help text says
}
