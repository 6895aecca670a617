// Which files of the Data folder belong to a calendar, and deleting them.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace tallowin {

// Whether `fileName` (UTF-8, as the file system holds it) is a file of `calendar` (Windows-1252):
// the calendar's name and a dash followed by "tasks.tsk", by decimal digits only (a memo) or by
// "CK", eight digits and ".cks" (a month's ticks), letter case ignored. Another calendar's file
// never matches, even when that calendar's name begins with this one's name and a dash.
bool BelongsToCalendar(std::string_view fileName, std::string_view calendar);

// Deletes every regular file of `dataFolder` that belongs to `calendar`; folders, links, hidden
// files and anything else are left alone, and so is a file that cannot be deleted. Returns the
// files deleted.
std::vector<std::filesystem::path> DeleteCalendarFiles(
    const std::filesystem::path& dataFolder, std::string_view calendar);

} // namespace tallowin
