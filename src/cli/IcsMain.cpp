// tallowin-ics: export-ics and import-ics of tallowin-cli, which runs this program for them:
// the memos' RTF needs the GUI libraries, which the other commands never load.
//   tallowin-ics export FILE|- [--folder DIR] [--calendar NAME]
//   tallowin-ics import FILE [--folder DIR] [--calendar NAME]
#include "cli/Cli.h"
#include "core/ical/IcalExport.h"
#include "core/ical/IcalImport.h"
#include "core/workspace/Workspace.h"
#include "platform/WorkspaceLock.h"
#include "platform/rtf/MemoText.h"

#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace tallowin;
using namespace tallowin::cli;

namespace {

// Larger files are refused: no calendar of a million tasks takes that much.
constexpr std::size_t MaxIcsBytes = std::size_t { 512 } << 20;

// "-" means standard output; a file of that name can still be given as "./-".
void WriteOut(const std::string& bytes, const std::string& file)
{
    if (file == "-") {
        // The flush belongs to the test, because fwrite can succeed by filling the buffer alone.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()
            || std::fflush(stdout) != 0)
            throw RunError { std::string("cannot write the output: ") + std::strerror(errno) };
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (const FileResult written = WriteFileWhole(file, { data, bytes.size() }); !written)
        throw RunError { "cannot write the export: " + written.error };
}

// Takes no workspace lock, unlike Import, which changes the calendar's files.
void Export(const std::string& file)
{
    LoadCalendarTasks();
    const ical::ExportResult result
        = ical::ExportCalendar(TaskList, &MemoPlainTexts, ical::UtcStampNow());
    // These go to stderr, as the calendar itself may be going to standard output. Leaving
    // something out does not fail the export.
    for (const std::string& unreadable : result.unreadable)
        std::fprintf(stderr, "tallowin-cli: left out, cannot be read: %s\n", unreadable.c_str());
    WriteOut(result.ics, file);
}

void Import(const std::string& file)
{
    // Locked before the tasks are loaded and held to the end of the function, so the list saved
    // below is based on the one read under the lock.
    const WorkspaceLock lock(ProgramFolder / "Data");
    CheckLock(lock);
    LoadCalendarTasks();
    const ReadResult read = ReadFileWhole(file, MaxIcsBytes);
    // A missing file gets the system's usual wording; other states bring their own reason.
    if (read.state != InputFile::State::Open)
        throw RunError { "cannot read " + file + ": "
            + (read.state == InputFile::State::Missing ? std::strerror(ENOENT) : read.reason) };
    if (read.more)
        throw RunError { "cannot read " + file + ": larger than 512 MB" };
    // The whole file is read into a plan first, so one that cannot be understood ends here, before
    // ApplyImport.
    ical::ImportPlan plan = ical::ReadIcs(
        { reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size() }, TaskList);
    if (!plan)
        throw RunError { file + ": " + plan.error + "; nothing was imported" };
    // The memos and ticks are written before the task file. If saving the tasks then fails, `done`
    // is what RestoreMemos needs to undo the memos.
    const ical::ImportDone done
        = ical::ApplyImport(plan, &MemoFilesOfTexts, static_cast<std::int32_t>(std::time(nullptr)));
    if (!done.error.empty())
        throw RunError { "cannot write the memos and ticks: " + done.error
            + "; nothing was imported" };
    if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved) {
        ical::RestoreMemos(done);
        throw RunError { "cannot write the task file: " + saved.error + "; nothing was imported" };
    }
    Output out;
    // Plain newlines rather than EndLine, so the summary stays buffered until Finish.
    for (const std::string& line : ical::ImportSummary(plan, done))
        out << line << '\n';
    out.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    tallowin::cli::StartQtHelper();
    try {
        // The count is tested first, so argv[1] and argv[2] exist from here on.
        if (argc < 3
            || (std::strcmp(argv[1], "export") != 0 && std::strcmp(argv[1], "import") != 0))
            throw UsageError { "usage: tallowin-ics export|import FILE [--folder DIR] "
                               "[--calendar NAME]" };
        Options options;
        // Options come in pairs after the file: with argc 7, i is 3 and then 5. The test on i + 1
        // keeps the value within argv.
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--folder") == 0)
                options.folder = argv[i + 1];
            else if (std::strcmp(argv[i], "--calendar") == 0)
                options.calendar = argv[i + 1];
        }
        // With a count of 1, Qt sees the program name only and takes none of our arguments as its
        // own. QGuiApplication keeps a reference to this variable, so it must outlive `app`.
        int appArgc = 1;
        const QGuiApplication app(appArgc, argv); // fonts for the memos; no window is shown
        SelectCalendar(options);
        if (std::strcmp(argv[1], "export") == 0)
            Export(argv[2]);
        else
            Import(argv[2]);
        return 0;
    } catch (const UsageError& e) {
        // Errors carry the name of tallowin-cli, the command the user typed.
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    } catch (const RunError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    }
    // Reached only after a caught error, so bad usage and failed runs both exit with 2.
    return 2;
}
