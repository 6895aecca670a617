// Which files of the Data folder belong to a calendar, and deleting them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

// Whether `fileName` (UTF-8, as the file system holds it) is a file of `calendar` (Windows-1252):
// exactly the calendar's name and a dash followed by "tasks.tsk", by decimal digits only (a
// memo), by "CK", eight digits and ".cks" (a month's ticks) or by "caldav.sync" (the state of
// its sync with a server), as the program names them. Letter
// case counts: on Linux "Work" and "WORK" are two calendars with files of their own. Another
// calendar's file never matches, even when that calendar's name begins with this one's name and
// a dash, and neither does a save's temporary file nor anything else the program keeps in Data.
bool BelongsToCalendar(std::string_view fileName, std::string_view calendar);

// Whether `dataFolder` holds a file of `calendar` that the program would read: a regular file,
// or a link to one.
bool HasCalendarFiles(const std::filesystem::path& dataFolder, std::string_view calendar);

// A file, or folder, that could not be dealt with, and the system's reason.
struct FileFailure {
    std::filesystem::path path;
    std::string reason;
    bool operator==(const FileFailure&) const = default;
};

struct [[nodiscard]] CalendarFilesDeleted {
    std::vector<std::filesystem::path> deleted;
    // The calendar's files still there because they could not be deleted; or the folder, when
    // it could not be read through. A calendar of the same name created later finds them.
    std::vector<FileFailure> failed;
    explicit operator bool() const { return failed.empty(); }
};

// Takes one file away (deletes it, or moves it to the trash); the reason when it could not.
using FileRemover = std::function<std::optional<std::string>(const std::filesystem::path&)>;
// Deletes the file for good; a file already gone is no failure.
std::optional<std::string> UnlinkFile(const std::filesystem::path& path);

// Takes away, with `remove`, every regular file of `dataFolder` that belongs to `calendar`,
// also when its name begins with a full stop; folders, links and anything else are left
// alone. A missing folder holds nothing to delete; a file that is gone by the time it is
// deleted is no failure.
CalendarFilesDeleted DeleteCalendarFiles(const std::filesystem::path& dataFolder,
    std::string_view calendar, const FileRemover& remove = UnlinkFile);

} // namespace tallowin
