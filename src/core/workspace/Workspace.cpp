#include "core/workspace/Workspace.h"

#include "core/text/Ansi.h"

namespace tallowin {

std::filesystem::path ProgramFolder;
std::string CurrentCalendar { DefaultCalendarName };

void SetProgramFolderToWorkingFolder()
{
    std::error_code ec;
    ProgramFolder = std::filesystem::current_path(ec);
}

std::filesystem::path DataPath(std::string_view fileName)
{
    std::string name = Cp1252ToUtf8(CurrentCalendar);
    name += '-';
    name += fileName;
    return ProgramFolder / "Data" / name;
}

std::string ResolveDefaultCalendar(const std::optional<std::string>& setting)
{
    if (!setting)
        return std::string(DefaultCalendarName);
    const std::string& name = *setting;
    if (name.size() > MaxCalendarNameLength
        || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return std::string(DefaultCalendarName);
    return name;
}

void ResetWorkspaceForTesting()
{
    ProgramFolder.clear();
    CurrentCalendar = std::string(DefaultCalendarName);
}

} // namespace tallowin
