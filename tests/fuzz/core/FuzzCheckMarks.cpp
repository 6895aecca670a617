// The check-mark reader on arbitrary bytes, applied to a drawn month, then saved again.
#include "core/month/CheckMarks.h"
#include "core/workspace/Workspace.h"

#include <cstdio>
#include <unistd.h>

using namespace tallowin;

namespace {

CellLists DrawnMonth()
{
    // A few tasks on the days of March 2008, two sharing an id.
    static bool made = false;
    if (!made) {
        const DayNumber first = EncodeDate(2008, 3, 1);
        for (std::int32_t id : { 1, 2, 2, -1, 2147483647 }) {
            TaskRecord r;
            r.id = id;
            r.SetName("Task " + std::to_string(id));
            r.startDay = first;
            r.endDay = first + 30;
            r.kind = static_cast<std::int8_t>(OccurrenceKind::Daily);
            r.weekDays = 0x7F;
            AppendTask(r);
        }
        made = true;
    }
    CellLists lists;
    const MonthCells cells = EvaluateMonth(TaskList, EncodeDate(2008, 3, 1));
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (const cTask* t : cells[c])
            lists.cells[c].push_back({ ItemText(t->record), false });
    return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ProgramFolder.empty()) {
        ProgramFolder = "/dev/shm/tallowin-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(ProgramFolder / "Data");
    }
    const DateTime march = EncodeDate(2008, 3, 1);
    if (std::FILE* f = std::fopen(DataPath(CheckFileName(march)).c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CellLists lists = DrawnMonth();
    LoadMonthChecks(lists, march);
    // What is saved again is a subset of what was read, and reads back as the same ticks.
    const std::vector<CheckMarkRecord> ticked = CollectCheckMarks(lists);
    if (ticked.size() > size / CheckMarkRecordSize)
        __builtin_trap();
    SaveMonthChecks(lists, march);
    CellLists again = DrawnMonth();
    LoadMonthChecks(again, march);
    if (CollectCheckMarks(again) != ticked)
        __builtin_trap();
    return 0;
}
