// iCalendar export and import of 10k and 100k tasks with some ticks, with a memo each (memos:1)
// and without (memos:0): the terminal's export-ics and import-ics as whole processes (wall
// time, and the child's peak memory as peak_mb), and the parts in this process: the export
// with its memo texts, and the reading and mapping of the file.
#include "bench/core/TaskMix.h"
#include "core/ical/IcalExport.h"
#include "core/ical/IcalImport.h"
#include "core/month/CheckMarks.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/MemoText.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

constexpr const char* Memo
    = R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 MS Sans Serif;}}
\viewkind4\uc1\pard\fs16 Bring the {\b slides} and the notes\par
}
)";

// A program folder with `count` tasks of the mix, a memo for each when `memos`, and a tick on
// each task's first day in its month; kept for the run.
const TempFolder& FolderWith(int count, bool memos)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<TempFolder>> folders;
    auto& folder = folders[{ count, memos }];
    if (folder)
        return *folder;
    folder = std::make_unique<TempFolder>();
    std::filesystem::create_directory(*folder / "Data");
    const std::vector<TaskRecord> tasks = bench::TaskMix(count);
    WriteTaskFile(*folder / "Data" / "Default-tasks.tsk", tasks);
    std::map<std::string, std::vector<CheckMarkRecord>> ticks;
    for (const TaskRecord& t : tasks) {
        if (memos)
            std::ofstream(*folder / "Data" / ("Default-" + std::to_string(t.id))) << Memo;
        const DateTime month = MakeDateTime(t.startDay, 1.0);
        if (ticks.size() < 24 || ticks.contains(CheckFileName(month)))
            ticks[CheckFileName(month)].push_back(
                { MonthLayout::Of(month).CellOfDay(DecodeDate(t.startDay).day), t.id });
    }
    for (auto& [name, records] : ticks) {
        std::stable_sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.cell < b.cell; });
        (void)WriteCheckMarks(*folder / "Data" / ("Default-" + name), records);
    }
    return *folder;
}

std::string ExportFile(int count, bool memos)
{
    return (FolderWith(count, memos) / "export.ics").string();
}

// Runs tallowin-cli under /usr/bin/time; its peak memory in MB. (The rusage of a child spawned
// from here would count this process's own memory, which the child shares until it starts.)
double RunCli(benchmark::State& state, std::vector<std::string> arguments)
{
    const std::string peakFile = (FolderWith(0, false) / "peak.txt").string();
    std::vector<std::string> words { "/usr/bin/time", "-f", "%M", "-o", peakFile, TALLOWIN_CLI };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        state.SkipWithError("tallowin-cli (under /usr/bin/time) failed");
        return 0;
    }
    double kilobytes = 0;
    std::ifstream(peakFile) >> kilobytes;
    return kilobytes / 1024.0;
}

void ExportCli(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool memos = state.range(1) != 0;
    const std::string folder = FolderWith(count, memos).Path().string();
    double peak = 0;
    for (auto _ : state)
        peak = RunCli(
            state, { "--folder", folder, "export-ics", "--output", ExportFile(count, memos) });
    state.counters["peak_mb"] = peak;
}

void ImportCli(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool memos = state.range(1) != 0;
    const std::string folder = FolderWith(count, memos).Path().string();
    RunCli(state, { "--folder", folder, "export-ics", "--output", ExportFile(count, memos) });
    double peak = 0;
    int round = 0;
    for (auto _ : state) {
        // Into an empty calendar of its own each time.
        const std::string calendar = "Copy" + std::to_string(++round);
        peak = RunCli(state,
            { "--folder", folder, "--calendar", calendar, "import-ics", ExportFile(count, memos) });
        state.PauseTiming();
        for (const auto& entry :
            std::filesystem::directory_iterator(FolderWith(count, memos) / "Data"))
            if (entry.path().filename().string().starts_with(calendar + "-"))
                std::filesystem::remove(entry.path());
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak;
}

void OpenDefault(int count, bool memos)
{
    ProgramFolder = FolderWith(count, memos).Path();
    CurrentCalendar = "Default";
    LoadTasks(DataPath(TaskFileName));
}

// The export in this process: ticks, memo files and their texts, the text.
void Export(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    OpenDefault(count, state.range(1) != 0);
    for (auto _ : state) {
        const ical::ExportResult result
            = ical::ExportCalendar(TaskList, &MemoPlainTexts, "20261219T120000Z");
        benchmark::DoNotOptimize(result.ics.data());
    }
    ResetTaskListForTesting();
}

std::string ExportedText(int count, bool memos)
{
    OpenDefault(count, memos);
    std::string ics = ical::ExportCalendar(TaskList, &MemoPlainTexts, "20261219T120000Z").ics;
    ResetTaskListForTesting();
    return ics;
}

// Reading the file with libical and mapping its components, into an empty calendar.
void ReadAndMap(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string ics = ExportedText(count, state.range(1) != 0);
    CurrentCalendar = "Other";
    for (auto _ : state) {
        const ical::ImportPlan plan = ical::ReadIcs(ics, nullptr);
        benchmark::DoNotOptimize(plan.tasks.data());
    }
}

} // namespace

#define TALLOWIN_SIZES                                                                             \
    ->ArgsProduct({ { 10'000, 100'000 }, { 0, 1 } })                                               \
        ->ArgNames({ "tasks", "memos" })                                                           \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()

BENCHMARK(ExportCli) TALLOWIN_SIZES->Iterations(3);
BENCHMARK(ImportCli) TALLOWIN_SIZES->Iterations(3);
BENCHMARK(Export) TALLOWIN_SIZES;
BENCHMARK(ReadAndMap) TALLOWIN_SIZES;

BENCHMARK_MAIN();
