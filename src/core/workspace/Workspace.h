// Where the open calendar keeps its files.
//
// Every calendar keeps its files side by side in ProgramFolder/Data, each file name made of
// the calendar's name, a dash and the file's own name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowin {

// The working folder at start-up; Data/ and Help/ lie below it.
extern std::filesystem::path ProgramFolder;
// The open calendar's name, Windows-1252 bytes, at most 32 characters.
extern std::string CurrentCalendar;

inline constexpr std::string_view DefaultCalendarName = "Default";
inline constexpr std::size_t MaxCalendarNameLength = 32;

struct [[nodiscard]] WorkingFolderResult {
    bool ok = true;
    std::string reason; // the system's reason when the working folder cannot be told

    explicit operator bool() const { return ok; }
};

// Sets ProgramFolder to the process's working folder. When the system cannot tell it (the
// folder was removed while the program's parent stood in it, say), ProgramFolder is left empty.
WorkingFolderResult SetProgramFolderToWorkingFolder();

// ProgramFolder/Data/<CurrentCalendar>-<fileName>; the name becomes UTF-8 for the file system.
std::filesystem::path DataPath(std::string_view fileName);

// The memo file of the open calendar's task `taskId`: DataPath of the id in decimal digits.
std::filesystem::path MemoPath(std::int32_t taskId);

// Whether a calendar name may become part of a file name: at most 32 characters, no "/", "\"
// or NUL (which could reach outside Data), and no byte that Windows-1252 leaves undefined.
bool IsSafeCalendarName(std::string_view name);

// The calendar to open given the "DefaultCalendar" setting (Windows-1252 bytes), or none
// when the setting is absent. An empty value is kept (its files begin with the dash); a value
// that is not a safe name gives "Default".
std::string ResolveDefaultCalendar(const std::optional<std::string>& setting);

void ResetWorkspaceForTesting();

} // namespace tallowin
