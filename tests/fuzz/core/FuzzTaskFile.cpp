// The task file reader on arbitrary bytes: load, walk, draw two months and write back.
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tallowin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/dev/shm/tallowin-fuzz-" + std::to_string(::getpid()) + ".tsk";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadTasks(path);
    std::size_t count = 0;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
        ++count;
        if (ItemText(t->record).size() > MaxTaskNameLength + 12 + 2 + 11)
            __builtin_trap();
        if (TaskIdOfItem(ItemText(t->record)) != t->record.id)
            __builtin_trap();
    }
    if (count != size / TaskRecordSize)
        __builtin_trap();
    // The months holding the first task's dates, and the ends of the supported range.
    if (TaskList) {
        for (const DayNumber day : { TaskList->record.startDay, TaskList->record.endDay })
            if (day >= EncodeDate(MinYear, 1, 1) && day <= EncodeDate(MaxYear, 12, 31))
                EvaluateMonth(TaskList, day);
    }
    EvaluateMonth(TaskList, EncodeDate(MinYear, 1, 1));
    EvaluateMonth(TaskList, EncodeDate(MaxYear, 12, 1));
    SaveTasks(path + ".out");
    TaskList = FreeTasks(TaskList);
    return 0;
}
