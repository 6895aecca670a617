// agenda_floor TASKFILE YYYY-MM: the least a month's agenda can cost, to time tallowin-cli's
// `month` against. It reads the task file with the core's reader, evaluates the month and
// prints the agenda's lines (no tick file is read: every tick is "-"), and does nothing else.
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"

#include <charconv>
#include <cstdio>
#include <string>

using namespace tallowin;

int main(int argc, char** argv)
{
    int year = 0, month = 0;
    if (argc != 3 || std::sscanf(argv[2], "%4d-%2d", &year, &month) != 2 || month < 1
        || month > 12) {
        std::fprintf(stderr, "usage: agenda_floor TASKFILE YYYY-MM\n");
        return 2;
    }
    LoadResult loaded;
    LoadTasks(argv[1], &loaded);
    if (!loaded) {
        std::fprintf(stderr, "agenda_floor: %s\n", loaded.error.c_str());
        return 1;
    }
    const DateTime first = MakeDateTime(EncodeDate(year, month, 1), 1.0);
    const MonthLayout layout = MonthLayout::Of(first);
    const MonthCells cells = EvaluateMonth(TaskList, first);

    // Printed in pieces of 64 KiB, as a whole month at 1M tasks is some 90 MB.
    std::string out;
    bool written = true;
    const auto flush = [&] {
        written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && written;
        out.clear();
    };
    for (int day = 1; day <= layout.daysInMonth; ++day) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d\t", year, month, day);
        for (const cTask* task : cells[static_cast<std::size_t>(layout.CellOfDay(day))]) {
            out += date;
            char id[16];
            out.append(id, std::to_chars(id, id + sizeof id, task->record.id).ptr);
            out += "\t-\t";
            AppendCp1252AsUtf8(out, task->record.Name());
            out += '\n';
            if (out.size() > (1 << 16))
                flush();
        }
    }
    flush();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
