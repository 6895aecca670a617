// sync: checked here, run by tallowin-sync, which holds the network client, the memo reader and
// writer (the GUI libraries) and libical, so the other commands load none of them.
#include "cli/Cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tallowin::cli {

bool CheckSyncCommand(Options& options)
{
    if (options.words[0] != "sync")
        return false;
    if (options.words.size() != 1)
        throw UsageError { "sync takes no arguments (--url URL --user USER name the server)" };
    if (options.url.has_value() != options.user.has_value())
        throw UsageError { "sync takes --url and --user together" };
    options.command = Command::Sync;
    return true;
}

int RunSyncCommand(const Options& options)
{
    SelectCalendar(options); // a folder without Data/ is told here, before the tool starts
    const std::filesystem::path tool = HelperTool("tallowin-sync");
    std::vector<const char*> argv = { tool.c_str() };
    const std::pair<const char*, const std::optional<std::string>*> passed[] = {
        { "--folder", &options.folder },
        { "--calendar", &options.calendar },
        { "--url", &options.url },
        { "--user", &options.user },
    };
    for (const auto& [name, value] : passed)
        if (*value) {
            argv.push_back(name);
            argv.push_back((*value)->c_str());
        }
    argv.push_back(nullptr);
    std::fflush(stdout);
    ::execv(tool.c_str(), const_cast<char**>(argv.data()));
    throw RunError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
}

} // namespace tallowin::cli
