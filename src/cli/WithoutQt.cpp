// tallowin-cli: the setting read plainly where it can be, and what needs Qt handed on to
// tallowin-cli-qt.
#include "cli/Cli.h"
#include "platform/PlainSettings.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tallowin::cli {

namespace {
    // Runs tallowin-cli-qt in this process's place with the same command line; nothing has
    // been written yet.
    [[noreturn]] void HandOver(const Options& options)
    {
        const std::filesystem::path tool = HelperTool("tallowin-cli-qt");
        ::execv(tool.c_str(), options.argv);
        throw RunError { "cannot run " + tool.string() + ": " + std::strerror(errno) };
    }
} // namespace

void StartPlatform() { }

std::optional<std::string> DefaultCalendarSetting(const Options& options)
{
    PlainSetting setting = ReadDefaultCalendarPlainly();
    if (!setting.known)
        HandOver(options);
    return std::move(setting.value);
}

int RunFind(const Options& options)
{
    HandOver(options);
}

} // namespace tallowin::cli
