// make_tasks COUNT FILE [YEAR MONTH]: writes the benchmarks' calendar of COUNT tasks as a task
// file. With a month, the tasks are moved by whole weeks to lie around it as they lie around
// March 2008 otherwise (where most of the mix's tasks are active), so that it shows as many.
#include "bench/core/TaskMix.h"
#include "core/month/MonthLayout.h"
#include "support/TaskFiles.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: make_tasks COUNT FILE [YEAR MONTH]\n");
        return 2;
    }
    std::vector<tallowin::TaskRecord> tasks = tallowin::bench::TaskMix(std::atoi(argv[1]));
    if (argc == 5) {
        const auto first = [](int year, int month) {
            return tallowin::MonthLayout::Of(
                tallowin::MakeDateTime(tallowin::EncodeDate(year, month, 1), 1.0))
                .firstDay;
        };
        const tallowin::DayNumber shift
            = (first(std::atoi(argv[3]), std::atoi(argv[4])) - first(2008, 3)) / 7 * 7;
        for (tallowin::TaskRecord& r : tasks) {
            r.startDay += shift;
            r.endDay += shift;
        }
    }
    const auto bytes = tallowin::testing::TaskFileBytes(tasks);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()
        || std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
