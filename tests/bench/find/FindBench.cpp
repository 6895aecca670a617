// Find at 1k, 10k and 100k tasks: what each keystroke costs for the names (the query folded and
// matched against every name), what building the folded names costs (on every change of the
// list while the window is open), and the memo search over one memo file for every tenth task
// (10k memos at 100k tasks), its first query reading and folding every memo and the next one
// taking them from the cache. The window's keystroke adds the list model and its painting.
// Run a release build: cmake --preset bench && cmake --build build/bench --target bench_find
#include "bench/core/TaskMix.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/RtfText.h"
#include "ui/find/FindWindow.h"
#include "ui/find/MemoSearch.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

using namespace tallowin;

namespace {

int loadedCount = -1;
std::filesystem::path folder; // the Data folder of the program folder

// The window's commands are not timed; the calendar behind it only has to be there.
class QuietCalendar final : public OpenCalendar {
public:
    QWidget* Window() override { return nullptr; }
    void ShowMonth(DateTime) override { }
    void SaveTicks() override { }
    bool WriteTicks() override { return true; }
    void RedrawKeepingTicks() override { }
    void ShowTaskOn(DayNumber, std::int32_t) override { }
    bool RefusedForUnreadableTaskFile(const QString&) override { return true; }
    bool WriteTaskFile() override { return false; }
    bool SaveCalendar() override { return false; }
    void SwitchCalendar() override { }
    void ForgetCalendar(const std::string&) override { }
    NameList& CalendarNames() override { return names_; }
    UndoHistory& History() override { return history_; }

private:
    NameList names_;
    UndoHistory history_;
};

// The mix's tasks in TaskList and, for every tenth, a memo file of about 1.5 KB of RTF as the
// memo windows write it; one memo in a thousand holds the word searched for.
void UseCalendarOf(int count)
{
    if (count == loadedCount)
        return;
    ResetTaskListForTesting();
    const std::vector<TaskRecord> tasks = bench::TaskMix(count);
    for (const TaskRecord& task : tasks)
        AppendTask(task);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < tasks.size(); i += 10) {
        std::ofstream memo(folder / ("Default-" + std::to_string(tasks[i].id)));
        memo << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
                "\\viewkind4\\uc1\\pard\\f0\\fs16 ";
        for (int line = 0; line < 12; ++line)
            memo << "Call the caf\\'e9 about the \\b order\\b0  for next week, line " << line
                 << ".\\par\r\n";
        if (i % 10000 == 0)
            memo << "Ferry to Zanzibar\\par\r\n";
        memo << "}\r\n";
    }
    loadedCount = count;
}

// What a keystroke costs for the names: the typed text folded into words, every name matched.
void NameSearchPerKeystroke(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    TaskNameIndex index;
    index.Rebuild(TaskList);
    // A query typed key by key; the last one matches about one name in a hundred.
    const QString typed = QStringLiteral("number 12");
    std::size_t found = 0;
    std::chrono::duration<double, std::milli> spent {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype keys = 1; keys <= typed.size(); ++keys) {
            const TaskNameIndex::Matches matches = index.Match(SearchWords(typed.left(keys)));
            found = matches.byName.size();
            benchmark::DoNotOptimize(matches);
        }
        spent += std::chrono::steady_clock::now() - start;
    }
    // Wall time per key typed, the figure the window's typing waits for.
    state.counters["per_key_ms"]
        = spent.count() / static_cast<double>(state.iterations() * typed.size());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(NameSearchPerKeystroke)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The same in the Find window, as the user types: the box's text changed, the query run (names
// matched, the list model reset, the memo search restarted on its thread) and the list painted.
void WindowPerKeystroke(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    QuietCalendar calendar;
    QWidget owner;
    FindWindow window(calendar, &owner);
    window.Open();
    QApplication::processEvents();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    auto* list = window.findChild<QTreeView*>(QStringLiteral("ResultList"));
    const QString typed = QStringLiteral("number 12");
    std::chrono::duration<double, std::milli> spent {};
    for (auto _ : state) {
        box->clear();
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype keys = 1; keys <= typed.size(); ++keys) {
            box->setText(typed.left(keys));
            list->viewport()->repaint();
        }
        spent += std::chrono::steady_clock::now() - start;
    }
    state.counters["per_key_ms"]
        = spent.count() / static_cast<double>(state.iterations() * typed.size());
    state.counters["rows"] = list->model()->rowCount();
}
BENCHMARK(WindowPerKeystroke)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void RebuildFoldedNames(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    TaskNameIndex index;
    for (auto _ : state) {
        index.Rebuild(TaskList);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(RebuildFoldedNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Runs one memo search for "zanzibar" (in no name) to its end; returns the memos it found.
std::size_t SearchMemos(MemoSearch& search, std::mutex& mutex, std::condition_variable& done,
    std::optional<std::size_t>& found, std::uint64_t generation)
{
    TaskNameIndex index;
    index.Rebuild(TaskList);
    const std::vector<std::string> words = SearchWords(QStringLiteral("zanzibar"));
    TaskNameIndex::Matches matches = index.Match(words);
    {
        const std::scoped_lock lock(mutex);
        found.reset();
    }
    search.Start(generation, words, std::move(matches.byMemo), (folder / "Default-").string());
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return found.has_value(); });
    return *found;
}

void MemoSearchToTheEnd(benchmark::State& state, bool cached)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::size_t> found;
    std::size_t sum = 0;
    const auto deliver = [&](MemoSearch::Batch batch) {
        const std::scoped_lock lock(mutex);
        sum += batch.found.size();
        if (batch.done) {
            found = sum;
            sum = 0;
            done.notify_all();
        }
    };
    std::unique_ptr<MemoSearch> search = std::make_unique<MemoSearch>(deliver);
    std::uint64_t generation = 0;
    if (cached)
        SearchMemos(*search, mutex, done, found, ++generation);
    std::size_t matched = 0;
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            search = std::make_unique<MemoSearch>(deliver); // an empty cache
            state.ResumeTiming();
        }
        matched = SearchMemos(*search, mutex, done, found, ++generation);
    }
    state.counters["memos"] = static_cast<double>((state.range(0) + 9) / 10);
    state.counters["found"] = static_cast<double>(matched);
}
void MemoSearchFirstQuery(benchmark::State& state)
{
    MemoSearchToTheEnd(state, false);
}
void MemoSearchNextQuery(benchmark::State& state)
{
    MemoSearchToTheEnd(state, true);
}
BENCHMARK(MemoSearchFirstQuery)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MemoSearchNextQuery)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    ProgramFolder = std::filesystem::temp_directory_path()
        / ("tallowin-bench-find-" + std::to_string(::getpid()));
    folder = ProgramFolder / "Data";
    CurrentCalendar = "Default";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(ProgramFolder);
    ResetTaskListForTesting();
    return 0;
}
