// Loading a calendar, evaluating a month and restoring its ticks at 1k, 10k and 100k tasks,
// beside the floor: reading the file's bytes and running 31 plain rule checks per task.
#include "bench/core/TaskMix.h"
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallowin;
using tallowin::testing::TempFolder;

extern char** environ;

namespace {

const DateTime Month = MakeDateTime(EncodeDate(2008, 3, 1), 1.0);

// A program folder whose Default calendar holds `count` tasks of every kind around 2008.
const TempFolder& FolderWith(int count)
{
    static std::map<int, std::unique_ptr<TempFolder>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<TempFolder>();
        std::filesystem::create_directory(*folder / "Data");
        tallowin::testing::WriteTaskFile(
            *folder / "Data" / "Default-tasks.tsk", bench::TaskMix(count));
    }
    return *folder;
}

std::filesystem::path TaskFile(int count)
{
    return FolderWith(count) / "Data" / "Default-tasks.tsk";
}

void Floor(benchmark::State& state)
{
    const auto path = TaskFile(static_cast<int>(state.range(0)));
    const DayNumber first = EncodeDate(2008, 3, 1);
    std::vector<unsigned char> block(512 * TaskRecordSize);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t hits = 0;
        while (const std::size_t got = std::fread(block.data(), 1, block.size(), f)) {
            for (std::size_t at = 0; at + TaskRecordSize <= got; at += TaskRecordSize) {
                std::int32_t start, end;
                std::memcpy(&start, &block[at + 40], 4);
                std::memcpy(&end, &block[at + 44], 4);
                const unsigned weekDays = block[at + 49];
                for (int d = 0; d < 31; ++d) {
                    const DayNumber day = first + d;
                    hits += start <= day && day <= end && ((weekDays >> ((day + 6) % 7)) & 1);
                }
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(hits);
    }
    state.SetComplexityN(state.range(0));
}

void Load(benchmark::State& state)
{
    const auto path = TaskFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadTasks(path));
    TaskList = FreeTasks(TaskList);
    state.SetComplexityN(state.range(0));
}

void EvaluateOneMonth(benchmark::State& state)
{
    LoadTasks(TaskFile(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateMonth(TaskList, Month));
    TaskList = FreeTasks(TaskList);
    state.SetComplexityN(state.range(0));
}

void LoadAndEvaluate(benchmark::State& state)
{
    const auto path = TaskFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LoadTasks(path);
        benchmark::DoNotOptimize(EvaluateMonth(TaskList, Month));
    }
    TaskList = FreeTasks(TaskList);
    state.SetComplexityN(state.range(0));
}

// Restoring the ticks of a month in which every item of every day is ticked: the cells hold
// hundreds to thousands of items at 10k and 100k tasks, each with its record.
void ApplyEveryTick(benchmark::State& state)
{
    LoadTasks(TaskFile(static_cast<int>(state.range(0))));
    CellLists lists;
    const MonthCells cells = EvaluateMonth(TaskList, Month);
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (const cTask* t : cells[c])
            lists.cells[c].push_back({ ItemText(t->record), true });
    const std::vector<CheckMarkRecord> records = CollectCheckMarks(lists);
    for (auto _ : state)
        ApplyCheckMarks(lists, records);
    TaskList = FreeTasks(TaskList);
    state.SetComplexityN(state.range(0));
}

// The terminal companion as a whole process, output discarded.
void CliMonth(benchmark::State& state)
{
    const std::string folder = FolderWith(static_cast<int>(state.range(0))).Path().string();
    const char* argv[] = { TALLOWIN_CLI, "--folder", folder.c_str(), "--calendar", "Default",
        "month", "2008-03", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, TALLOWIN_CLI, &actions, nullptr, const_cast<char**>(argv), environ)
            != 0) {
            state.SkipWithError("cannot start tallowin-cli");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tallowin-cli failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetComplexityN(state.range(0));
}

} // namespace

#define TALLOWIN_SIZES                                                                             \
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(Floor) TALLOWIN_SIZES;
BENCHMARK(Load) TALLOWIN_SIZES;
BENCHMARK(EvaluateOneMonth) TALLOWIN_SIZES;
BENCHMARK(LoadAndEvaluate) TALLOWIN_SIZES;
BENCHMARK(ApplyEveryTick) TALLOWIN_SIZES;
BENCHMARK(CliMonth) TALLOWIN_SIZES;

BENCHMARK_MAIN();
