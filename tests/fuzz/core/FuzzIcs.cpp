// The iCalendar import on arbitrary bytes: every task it maps occurs on some day and carries a
// name the dialogs would accept; exported again and read back, each task comes back the same.
#include "core/ical/IcalExport.h"
#include "core/ical/IcalImport.h"
#include "core/store/Calenderclasses.h"
#include "core/store/Occurrence.h"
#include "core/store/TaskName.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tallowin;

namespace {

std::vector<std::string> NoMemos(const std::vector<std::vector<unsigned char>>& files)
{
    return std::vector<std::string>(files.size());
}

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A program folder without memos or ticks, so the export reads nothing but the tasks.
void OpenEmptyCalendar()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/tallowin-fuzz-ics-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        std::filesystem::create_directory(std::filesystem::path(pattern) / "Data");
        return std::string(pattern);
    }();
    ProgramFolder = folder;
    CurrentCalendar = "Fuzz";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OpenEmptyCalendar();
    ResetTaskListForTesting();
    const ical::ImportPlan plan
        = ical::ReadIcs({ reinterpret_cast<const char*>(data), size }, TaskList);
    if (!plan)
        return 0;
    std::int32_t id = 1;
    for (const ical::ImportedTask& task : plan.tasks) {
        Check(FirstOccurrence(task.record).has_value());
        Check(static_cast<bool>(CheckTaskName(Cp1252ToUtf8(task.record.Name()))));
        for (const DayNumber day : task.ticks)
            Check(OccursOnDay(task.record, day));
        TaskRecord r = task.record;
        r.id = id++;
        AppendTask(r);
    }
    const std::string ics = ical::ExportCalendar(TaskList, NoMemos, "20261219T120000Z").ics;
    ResetTaskListForTesting();
    const ical::ImportPlan again = ical::ReadIcs(ics, TaskList);
    Check(again.ok && again.refused.empty() && again.tasks.size() == plan.tasks.size());
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        TaskRecord expected = plan.tasks[i].record;
        expected.id = 0;
        Check(EncodeTaskRecord(again.tasks[i].record) == EncodeTaskRecord(expected));
    }
    return 0;
}
