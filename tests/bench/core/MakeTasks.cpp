// make_tasks COUNT FILE: writes the benchmarks' calendar of COUNT tasks as a task file.
#include "bench/core/TaskMix.h"
#include "support/TaskFiles.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_tasks COUNT FILE\n");
        return 2;
    }
    const auto bytes
        = tallowin::testing::TaskFileBytes(tallowin::bench::TaskMix(std::atoi(argv[1])));
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()
        || std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
