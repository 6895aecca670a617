// The names file, Data/CalendarNames.nms: the calendars the user can open, one Windows-1252
// name per line, each line ended by CR LF. Also the rules a calendar name follows.
#pragma once

#include "core/io/WholeFile.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

// Calendar names in file order; neither sorted nor free of duplicates by itself.
using NameList = std::vector<std::string>;

inline constexpr std::string_view NamesFileName = "CalendarNames.nms";
// Files larger than this are refused rather than read in part.
inline constexpr std::size_t MaxNamesFileSize = std::size_t { 1 } << 20;

// ProgramFolder/Data/CalendarNames.nms; it belongs to no calendar.
std::filesystem::path NamesFilePath();

// Lines end at CR LF, CR or LF; a last line without an end counts; an empty line is an empty
// name; everything from a NUL byte on is ignored.
NameList ParseNames(std::span<const unsigned char> bytes);
// Every name followed by CR LF; an empty list is no bytes.
std::vector<unsigned char> EncodeNames(const NameList& names);

struct [[nodiscard]] NamesReadResult {
    bool ok = true;
    std::string error; // "Cannot open file <path>: <reason>"
    NameList names;
    explicit operator bool() const { return ok; }
};

// Reads the whole file. A missing file, anything but a regular file, and a file larger than
// MaxNamesFileSize are errors: the program never creates the names file.
NamesReadResult ReadNamesFile(const std::filesystem::path& path);
// Rewrites the whole file from the list (see WriteFileWhole); a failure's error reads
// "Cannot create file <path>: <reason>".
FileResult WriteNamesFile(const std::filesystem::path& path, const NameList& names);

// Whether two names are the same calendar: letter case ignored, in Windows-1252.
bool SameCalendarName(std::string_view a, std::string_view b);
// The index of the first entry that is the same calendar as `name`.
std::optional<std::size_t> FindCalendarName(const NameList& names, std::string_view name);
// The first entry that differs from `name` in letter case only. Where the file system tells
// case apart (Linux) that entry is another calendar with files of its own.
std::optional<std::string> FindCaseVariant(const NameList& names, std::string_view name);

// The name with leading and trailing codes 0 to 32 removed.
std::string TrimCalendarName(std::string_view name);

enum class NameCheck { Ok, TooShort, TooLong, SpecialCharacters, NotWindows1252, Exists };
inline constexpr std::size_t MinCalendarNameLength = 5;
// The checks of a new calendar's (trimmed) name, in this order: fewer than 5 characters; more
// than 32; a leading full stop or a rejected character anywhere (\ / ? * ~, and every control
// code: below 32, and 127); a byte that Windows-1252 leaves undefined; already listed, letter
// case ignored. A line end inside a name would split its line of the names file in two.
NameCheck CheckNewCalendarName(std::string_view name, const NameList& listed);

struct TypedNameCheck {
    NameCheck check = NameCheck::Ok;
    std::string trimmed; // the typed text, trimmed (UTF-8)
    std::string name; // the name to list (Windows-1252); empty unless check is Ok
};
// A new calendar's name as typed (UTF-8): trimmed, then refused as NotWindows1252 when the code
// page cannot hold it, whatever its length, and otherwise checked as CheckNewCalendarName does.
TypedNameCheck CheckTypedCalendarName(std::string_view typed, const NameList& listed);

} // namespace tallowin
