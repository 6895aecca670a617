// The task file reader on arbitrary bytes: load, walk, draw two months and write back; the
// recurrence extensions of each record: kept as read, and the next occurrence, the single-day
// rule and the month evaluation agreeing.
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace tallowin;

namespace {

const DayNumber FirstSupported = EncodeDate(MinYear, 1, 1);

// The task's next occurrence from `from` is a day it occurs on, and the month evaluation lists
// it there.
void CheckNextOccurrence(const cTask* task, DayNumber from)
{
    const TaskRecord& r = task->record;
    const std::optional<DayNumber> next = NextOccurrence(r, from);
    if (!next)
        return;
    if (*next < from || !OccursOnDay(r, *next))
        __builtin_trap();
    if (*next < FirstSupported || *next > NoEndDay)
        return;
    const DateTime month = MakeDateTime(*next, 1.0);
    const MonthLayout layout = MonthLayout::Of(month);
    const MonthCells cells = EvaluateMonth(task, month);
    const auto& cell = cells[static_cast<std::size_t>(layout.CellOfDay(DecodeDate(*next).day))];
    if (std::find(cell.begin(), cell.end(), task) == cell.end())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/dev/shm/tallowin-fuzz-" + std::to_string(::getpid()) + ".tsk";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadTasks(path);
    std::size_t count = 0;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next, ++count) {
        if (ItemText(t->record).size() > MaxTaskNameLength + 12 + 2 + 11)
            __builtin_trap();
        if (TaskIdOfItem(ItemText(t->record)) != t->record.id)
            __builtin_trap();
        // Everything but the name field is written back as read.
        const TaskRecordBytes written = EncodeTaskRecord(t->record);
        const std::uint8_t* read = data + count * TaskRecordSize;
        if (std::memcmp(written.data(), read, 4) != 0
            || std::memcmp(written.data() + 37, read + 37, TaskRecordSize - 37) != 0)
            __builtin_trap();
    }
    if (count != size / TaskRecordSize)
        __builtin_trap();
    // The first tasks: their next occurrences, and a day skipped and restored.
    std::size_t checked = 0;
    for (cTask* t = FirstTask(TaskList); t && checked < 4; t = t->next, ++checked) {
        CheckNextOccurrence(t, t->record.startDay);
        CheckNextOccurrence(t, EncodeDate(2026, 12, 16));
        if (const auto first = FirstOccurrence(t->record); first && IsRecurring(t->record)) {
            TaskRecord changed = t->record;
            const SkipChange skipped = SkipDay(changed, *first);
            if (skipped == SkipChange::Done
                && (OccursOnDay(changed, *first) || !IsSkippedDay(changed, *first)
                    || RestoreDay(changed, *first) != SkipChange::Done
                    || !OccursOnDay(changed, *first)))
                __builtin_trap();
        }
    }
    // The months holding the first task's dates, and the ends of the supported range.
    if (TaskList) {
        for (const DayNumber day : { TaskList->record.startDay, TaskList->record.endDay })
            if (day >= FirstSupported && day <= NoEndDay)
                EvaluateMonth(TaskList, day);
    }
    EvaluateMonth(TaskList, EncodeDate(MinYear, 1, 1));
    EvaluateMonth(TaskList, EncodeDate(MaxYear, 12, 1));
    (void)SaveTasks(path + ".out");
    TaskList = FreeTasks(TaskList);
    return 0;
}
