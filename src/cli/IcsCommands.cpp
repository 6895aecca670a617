// export-ics and import-ics: checked here, run by tallowin-ics, which holds the memo reader and
// writer (the GUI libraries) and libical, so the other commands load neither.
#include "cli/Cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tallowin::cli {

bool CheckIcsCommand(Options& options)
{
    const std::string_view command = options.words[0];
    const std::size_t arguments = options.words.size() - 1;
    if (command == "export-ics") {
        if (arguments != 0)
            throw UsageError { "export-ics takes no arguments (--output FILE names the file)" };
        options.command = Command::ExportIcs;
        return true;
    }
    if (command == "import-ics") {
        if (arguments != 1)
            throw UsageError { "import-ics takes one file" };
        options.command = Command::ImportIcs;
        options.file = options.words[1];
        return true;
    }
    return false;
}

int RunIcsCommand(const Options& options)
{
    SelectCalendar(options); // a folder without Data/ is told here, before the tool starts
    const std::filesystem::path tool = HelperTool("tallowin-ics");
    const bool exporting = options.command == Command::ExportIcs;
    std::vector<const char*> argv = { tool.c_str(), exporting ? "export" : "import",
        exporting ? (options.output ? options.output->c_str() : "-") : options.file.c_str() };
    if (options.folder) {
        argv.push_back("--folder");
        argv.push_back(options.folder->c_str());
    }
    if (options.calendar) {
        argv.push_back("--calendar");
        argv.push_back(options.calendar->c_str());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    ::execv(tool.c_str(), const_cast<char**>(argv.data()));
    throw RunError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
}

} // namespace tallowin::cli
