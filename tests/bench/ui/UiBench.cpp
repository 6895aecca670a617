// The month grid with 1k, 10k and 100k tasks in the offscreen main window: the core's evaluation
// of a month, ShowMonth (evaluation and the 37 lists), and a move to the next or previous month
// as the user makes it (ticks saved, month shifted, grid drawn, ticks restored, window painted),
// and the month printed into a PDF document.
// Run a release build: cmake --preset bench && cmake --build build/bench --target bench_ui
#include "bench/core/TaskMix.h"
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "support/TaskFiles.h"
#include "ui/app/MainUnit.h"
#include "ui/app/SplashUnit.h"
#include "ui/day/DayUnit.h"
#include "ui/info/AboutUnit.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/MonthView.h"
#include "ui/month/TaskDeletion.h"
#include "ui/print/MonthPage.h"
#include "ui/tasks/TaskCommands.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <time.h>

using namespace tallowin;

namespace {

std::unique_ptr<TMainForm> form;
std::pair<int, int> loaded { -1, -1 }; // the calendar loaded: UseCalendarOf's arguments
// March 2008 lies in the middle of the mix's years, where most of its tasks are active.
const DateTime Month = MakeDateTime(EncodeDate(2008, 3, 1), 1.0);

int ItemsShown()
{
    int items = 0;
    for (const DayCellControls& cell : DayCell)
        items += cell.list->Count();
    return items;
}

// The mix of `count` tasks, with exactly `dayItems` of them on the 14th of the month when it is
// not negative: those beyond it start the day after instead, or as many others as are missing
// become tasks of that day alone.
std::vector<TaskRecord> MixWithDayOf(int count, int dayItems)
{
    std::vector<TaskRecord> tasks = bench::TaskMix(count);
    if (dayItems < 0)
        return tasks;
    const DayNumber day = DayOf(Month) + 13;
    int onTheDay = 0;
    for (TaskRecord& r : tasks)
        if (OccursOnDay(r, day) && ++onTheDay > dayItems) {
            r.startDay = day + 1;
            r.endDay = std::max(r.endDay, r.startDay);
        }
    for (std::size_t i = 0; i < tasks.size() && onTheDay < dayItems; ++i)
        if (!OccursOnDay(tasks[i], day)) {
            tasks[i].kind = static_cast<std::int8_t>(OccurrenceKind::Once);
            tasks[i].startDay = day;
            tasks[i].endDay = day;
            ++onTheDay;
        }
    return tasks;
}

// Loads `count` tasks (see MixWithDayOf) and ticks the first task of every day of March and April
// 2008.
void UseCalendarOf(int count, int dayItems = -1)
{
    if (std::pair(count, dayItems) == loaded)
        return;
    tallowin::testing::WriteTaskFile(DataPath(TaskFileName), MixWithDayOf(count, dayItems));
    LoadTasks(DataPath(TaskFileName));
    loaded = { count, dayItems };
    DisplayedMonth = Month;
    for (int month = 0; month < 2; ++month) {
        form->ShowMonth(DisplayedMonth);
        for (const DayCellControls& cell : DayCell)
            if (cell.list->Count() > 0)
                cell.list->SetChecked(0, true);
        form->Month().MonthNextBTClick();
    }
    DisplayedMonth = Month;
    form->ShowMonth(DisplayedMonth);
}

void BM_EvaluateMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateMonth(TaskList, Month));
}

void BM_ShowMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        form->ShowMonth(Month);
    state.counters["items"] = ItemsShown();
}

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Counts the paint events of the cells' lists while it lives.
class PaintCount final : public QObject {
public:
    PaintCount()
    {
        for (const DayCellControls& cell : DayCell)
            cell.list->viewport()->installEventFilter(this);
    }
    ~PaintCount() override
    {
        for (const DayCellControls& cell : DayCell)
            cell.list->viewport()->removeEventFilter(this);
    }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;
    int painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A click on an arrow to the repainted month, as the program makes it: the click's handler,
// then the event loop's pass that paints what changed. In the same run the core's evaluation of
// the same two months: "cpu_ms" per move, "core_ms" per evaluation and their ratio;
// "click_ms" and "paint_ms" the handler's and the paint's shares of cpu_ms, "lists_painted" the
// cells' lists painted per move (every shown one).
void BM_NavigateAndPaint(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    bool forward = true;
    int moves = 0;
    double clickMs = 0;
    const PaintCount paints;
    const double start = ThreadCpuMs();
    for (auto _ : state) {
        const double clicked = ThreadCpuMs();
        forward ? form->Month().MonthNextBTClick() : form->Month().MonthPrevBTClick();
        forward = !forward;
        clickMs += ThreadCpuMs() - clicked;
        QApplication::processEvents();
        ++moves;
    }
    const double windowMs = (ThreadCpuMs() - start) / moves;
    DateTime next = Month;
    ShiftMonth(next, 1);
    const double coreStart = ThreadCpuMs();
    for (int i = 0; i < moves; ++i)
        benchmark::DoNotOptimize(EvaluateMonth(TaskList, i % 2 == 0 ? next : Month));
    const double coreMs = (ThreadCpuMs() - coreStart) / moves;
    state.counters["items"] = ItemsShown();
    state.counters["cpu_ms"] = windowMs;
    state.counters["click_ms"] = clickMs / moves;
    state.counters["paint_ms"] = windowMs - clickMs / moves;
    state.counters["lists_painted"] = static_cast<double>(paints.painted) / moves;
    state.counters["core_ms"] = coreMs;
    state.counters["window_per_core"] = windowMs / coreMs;
}

// "View Day" on the 14th of the shown month to the day window on screen, then Close Day to the
// redrawn month: the day's items copied in and back, the ticks saved, the month drawn again.
// Arguments: the tasks, and how many fall on the 14th (-1: as the mix has it).
void BM_DayWindowOpenAndClose(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SelectedCell = MonthLayout::Of(Month).CellOfDay(14);
    double openMs = 0, closeMs = 0;
    for (auto _ : state) {
        const double opened = ThreadCpuMs();
        {
            TDayForm day(*form);
            day.SetDay(DayOf(Month) + 13);
            day.show();
            QApplication::processEvents();
            openMs += ThreadCpuMs() - opened;
            day.CloseBTClick();
        }
        form->RedrawKeepingTicks();
        QApplication::processEvents();
        form->repaint();
        closeMs += ThreadCpuMs() - opened;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["open_cpu_ms"] = openMs / runs;
    state.counters["close_cpu_ms"] = (closeMs - openMs) / runs;
    state.counters["day_items"] = DayCell[static_cast<std::size_t>(SelectedCell)].list->Count();
}

// What Delete Selected costs besides the task file's write, from the chosen task to the
// redrawn month: the node found and taken out, the ticks saved, the month drawn and painted.
// The task goes back into the list between iterations, untimed.
void BM_DeleteToRedrawnMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    const int cell = MonthLayout::Of(Month).CellOfDay(14);
    for (auto _ : state) {
        cTask* task = FindTask(DayCell[static_cast<std::size_t>(cell)].list->TaskId(0));
        const TaskRecord record = task->record;
        RemoveTask(task);
        form->RedrawKeepingTicks();
        QApplication::processEvents();
        form->repaint();
        state.PauseTiming();
        AppendTask(record)->record.id = record.id;
        state.ResumeTiming();
    }
}

// The task file's write after a change at each size, apart: Delete, Modify and a move in the
// day window all end with it (or, for the move, the next save).
void BM_WriteTaskFile(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MoveTaskBeside(FirstTask(TaskList)->record.id, FirstTask(TaskList)->next->record.id, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SaveTasks(DataPath(TaskFileName)).ok);
    }
}

// Notes when the splash window goes: the start of what the user waits for after it.
class SplashWatch final : public QObject {
public:
    std::chrono::steady_clock::time_point closedAt;
    double closedCpuMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("SplashForm")) {
            closedAt = std::chrono::steady_clock::now();
            closedCpuMs = ThreadCpuMs();
        }
        return false;
    }
};

// Start-up as the program makes it, from the splash window closing to the main window painted
// with the current month: the task file read, the month evaluated and drawn, the window shown
// and painted. The mix's tasks are moved by whole weeks to lie around this month as they lie
// around March 2008 elsewhere, so the month shown holds about as many items. The time is the wall
// time after the splash; "cpu_ms" is the CPU time in it, "items" what the month shows.
void BM_StartUpAfterSplash(benchmark::State& state)
{
    form.reset(); // one main window at a time: they share the day cells and the workspace lock
    ResetTaskListForTesting();
    std::vector<TaskRecord> tasks = bench::TaskMix(static_cast<int>(state.range(0)));
    const DayNumber shift = (MonthLayout::Of(Now()).firstDay - DayOf(Month)) / 7 * 7;
    for (TaskRecord& r : tasks) {
        r.startDay += shift;
        r.endDay += shift;
    }
    tallowin::testing::WriteTaskFile(DataPath(TaskFileName), tasks);
    SplashWatch watch;
    qApp->installEventFilter(&watch);
    double cpuMs = 0;
    int items = 0;
    for (auto _ : state) {
        auto started = std::make_unique<TMainForm>();
        new TAboutForm(started.get());
        started->show();
        QApplication::processEvents();
        started->repaint();
        const auto shownAt = std::chrono::steady_clock::now();
        cpuMs += ThreadCpuMs() - watch.closedCpuMs;
        state.SetIterationTime(std::chrono::duration<double>(shownAt - watch.closedAt).count());
        items = ItemsShown();
    }
    qApp->removeEventFilter(&watch);
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["items"] = items;
    // The window the other benchmarks use, on a calendar they load again.
    form = std::make_unique<TMainForm>();
    form->show();
    QApplication::processEvents();
    loaded = { -1, -1 };
}

// A command that changes a task, timed from the user's last click to the redrawn and painted
// month: the wall time is the benchmark's, "cpu_ms" its CPU time. Commands that write the task
// file have it in their time; "write_ms" and "write_cpu_ms" are a write of the same file timed
// apart in the same run, and "rest_ms" is the time without it.
class CommandClock {
public:
    void Start()
    {
        cpuStart_ = ThreadCpuMs();
        wallStart_ = std::chrono::steady_clock::now();
    }
    void Stop(benchmark::State& state)
    {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart_;
        state.SetIterationTime(wall.count());
        wallMs_ += wall.count() * 1e3;
        cpuMs_ += ThreadCpuMs() - cpuStart_;
        ++runs_;
    }
    void TimeAWrite()
    {
        const double cpu = ThreadCpuMs();
        const auto wall = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SaveTasks(DataPath(TaskFileName)).ok);
        writeWallMs_
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                   .count();
        writeCpuMs_ += ThreadCpuMs() - cpu;
    }
    void Report(benchmark::State& state, bool writes) const
    {
        state.counters["cpu_ms"] = cpuMs_ / runs_;
        if (!writes)
            return;
        state.counters["write_ms"] = writeWallMs_ / runs_;
        state.counters["write_cpu_ms"] = writeCpuMs_ / runs_;
        state.counters["rest_ms"] = (wallMs_ - writeWallMs_) / runs_;
        state.counters["rest_cpu_ms"] = (cpuMs_ - writeCpuMs_) / runs_;
    }

private:
    double cpuStart_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    double cpuMs_ = 0;
    double wallMs_ = 0;
    double writeCpuMs_ = 0;
    double writeWallMs_ = 0;
    int runs_ = 0;
};

// Every box answered Yes (or OK) while a command runs.
struct AnswerYes {
    AnswerYes()
    {
        SetMessageBoxResponderForTesting([](const MessageBoxRequest& box) {
            return box.buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
        });
    }
    ~AnswerYes() { SetMessageBoxResponderForTesting(nullptr); }
    AnswerYes(const AnswerYes&) = delete;
    AnswerYes& operator=(const AnswerYes&) = delete;
};

CheckListBox* ListOfThe14th()
{
    return DayCell[static_cast<std::size_t>(MonthLayout::Of(Month).CellOfDay(14))].list;
}

// Delete Selected answered Yes, to the redrawn month: the task taken out, the task file
// written, the ticks saved, the month drawn and painted. The task goes back untimed.
void BM_DeleteCommandToRedrawnMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    const AnswerYes yes;
    CommandClock clock;
    for (auto _ : state) {
        const std::int32_t id = ListOfThe14th()->TaskId(0);
        const TaskRecord record = FindTask(id)->record;
        clock.Start();
        DeleteTask(*form, id);
        QApplication::processEvents();
        form->repaint();
        clock.Stop(state);
        AppendTask(record)->record.id = record.id;
        clock.TimeAWrite();
    }
    clock.Report(state, true);
}

// Save in the Modify dialog with a new name, to the redrawn month: the task changed, the task
// file written, the month drawn and painted. The task occurs once, so no question comes first.
void BM_ModifyToRedrawnMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    std::int32_t id = 0;
    for (const DayCellControls& cell : DayCell)
        for (int row = 0; row < cell.list->Count() && id == 0; ++row)
            if (!IsRecurring(cell.list->Item(row).task->record))
                id = cell.list->TaskId(row);
    if (id == 0) {
        state.SkipWithError("no task of the month occurs once");
        return;
    }
    const AnswerYes yes;
    CommandClock clock;
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        std::function<void()> save = [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) { // not on screen yet
                QTimer::singleShot(0, save);
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("TaskName"))
                ->setText(renamed ? QStringLiteral("Renamed") : QStringLiteral("Named again"));
            clock.Start();
            dialog->findChild<QPushButton*>(QStringLiteral("SaveBT"))->click();
        };
        QTimer::singleShot(0, save);
        ModifyTask(*form, id);
        QApplication::processEvents();
        form->repaint();
        clock.Stop(state);
        // A third name, so that the write timed apart and the next Save each change the file.
        FindTask(id)->record.SetName("Named apart");
        clock.TimeAWrite();
    }
    clock.Report(state, true);
}

// A priority move in the day window of the 14th (its first task to the second place), then
// Close Day to the redrawn month. The move writes no file; the next save does (see
// BM_WriteTaskFile). Opening the window and selecting the task are untimed.
void BM_PriorityMoveToRedrawnMonth(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    SelectedCell = MonthLayout::Of(Month).CellOfDay(14);
    const AnswerYes yes;
    CommandClock clock;
    for (auto _ : state) {
        {
            TDayForm day(*form);
            day.SetDay(DayOf(Month) + 13);
            day.show();
            QApplication::processEvents();
            day.findChild<CheckListBox*>(QStringLiteral("DayListBox"))->SelectRow(0);
            QApplication::processEvents();
            clock.Start();
            day.PriorityCBChange(1);
            QApplication::processEvents();
            day.CloseBTClick();
        }
        form->RedrawKeepingTicks();
        QApplication::processEvents();
        form->repaint();
        clock.Stop(state);
    }
    clock.Report(state, false);
    state.counters["day_items"] = ListOfThe14th()->Count();
}

BENCHMARK(BM_DeleteCommandToRedrawnMonth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModifyToRedrawnMonth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriorityMoveToRedrawnMonth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// File > Print of the month into a PDF document: the month's evaluation, its ticks and the page
// drawn at 300 dots per inch.
void BM_PrintMonthToPdf(benchmark::State& state)
{
    UseCalendarOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PagesToPdf(MonthPrintJob(
            MonthToPrint(TaskList, Month, 0,
                [](CellListsView& lists) { form->Month().Ticks().Show(lists, Month); }),
            QStringLiteral("Tallowin"))));
    state.counters["items"] = ItemsShown();
}

BENCHMARK(BM_PrintMonthToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateMonth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowMonth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigateAndPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteToRedrawnMonth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTaskFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayWindowOpenAndClose)
    ->Args({ 1000, -1 })
    ->Args({ 10000, -1 })
    ->Args({ 100000, -1 })
    ->Args({ 100000, 100 })
    ->Args({ 100000, 8000 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StartUpAfterSplash)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir folder;
    qputenv("HOME", QFile::encodeName(folder.path()));
    std::filesystem::create_directory(folder.path().toStdString() + "/Data");
    std::filesystem::current_path(folder.path().toStdString());
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    TSplashForm::SetDisplayTimeForTesting(0);
    form = std::make_unique<TMainForm>();
    form->show();
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    ResetTaskListForTesting();
    return 0;
}
