/*
 * Builds the paths of a calendar's files from two globals, ProgramFolder and CurrentCalendar,
 * which are read afresh at each call, so a path made earlier does not follow a later change of
 * calendar.
 */
#include "core/workspace/Workspace.h"

#include "core/text/Ansi.h"

namespace tallowin {

std::filesystem::path ProgramFolder;
std::string CurrentCalendar { DefaultCalendarName };

WorkingFolderResult SetProgramFolderToWorkingFolder()
{
    std::error_code ec;
    // The error_code form reports failure without throwing and returns an empty path.
    ProgramFolder = std::filesystem::current_path(ec);
    if (ec)
        return { false, ec.message() };
    return {};
}

std::filesystem::path DataPath(std::string_view fileName)
{
    std::string name = Cp1252ToUtf8(CurrentCalendar);
    name += '-';
    name += fileName;
    return ProgramFolder / "Data" / name;
}

// Task 17 of calendar "Default" gives Data/Default-17.
std::filesystem::path MemoPath(std::int32_t taskId)
{
    return DataPath(std::to_string(taskId));
}

bool IsSafeCalendarName(std::string_view name)
{
    if (name.size() > MaxCalendarNameLength)
        return false;
    for (const char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        // These five would turn into C1 control characters in the file name.
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (b == '/' || b == '\\' || b == 0 || undefined)
            return false;
    }
    return true;
}

std::string ResolveDefaultCalendar(const std::optional<std::string>& setting)
{
    if (!setting)
        return std::string(DefaultCalendarName);
    return IsSafeCalendarName(*setting) ? *setting : std::string(DefaultCalendarName);
}

void ResetWorkspaceForTesting()
{
    ProgramFolder.clear();
    CurrentCalendar = std::string(DefaultCalendarName);
}

} // namespace tallowin
