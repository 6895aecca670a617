/*
 * Tells a calendar's files apart by name alone, and checks what kind of file each one is only
 * before reporting or removing it. EntriesOf walks the folder and keeps the names
 * BelongsToCalendar accepts; HasCalendarFiles and DeleteCalendarFiles both start from its list.
 * The list is finished before the first removal, so removing files cannot disturb the walk through
 * the folder.
 */
#include "core/calendars/CalendarFiles.h"

#include "core/io/WholeFile.h"
#include "core/text/Ansi.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tallowin {

namespace {
    bool AllDigits(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        });
    }

    // `rest` is what follows the calendar's name and dash. For calendar "Work", the file
    // "Work-Home-12" leaves "Home-12", which fits no form here, so it stays with calendar
    // "Work-Home".
    bool IsOwnFileName(std::string_view rest)
    {
        if (rest == "tasks.tsk" || rest == "caldav.sync" || AllDigits(rest))
            return true;
        // "CK20240131.cks" is 2 + 8 + 4 = 14 characters. The size test comes first so that
        // `substr` stays in range and nothing can stand between digits and ending. The digits are
        // not checked to be a real date.
        return rest.size() == 14 && rest.starts_with("CK") && AllDigits(rest.substr(2, 8))
            && rest.ends_with(".cks");
    }

    struct Entries {
        std::vector<std::filesystem::path> paths;
        std::error_code error; // the folder could not be read through
    };

    // The entries of `dataFolder` whose names belong to `calendar`, whatever they are.
    Entries EntriesOf(const std::filesystem::path& dataFolder, std::string_view calendar)
    {
        Entries entries;
        // With `ec` passed in, the iterator reports errors instead of throwing. An error part way
        // ends the loop but keeps the paths found so far.
        std::error_code& ec = entries.error;
        for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end;
             it.increment(ec))
            if (BelongsToCalendar(it->path().filename().string(), calendar))
                entries.paths.push_back(it->path());
        return entries;
    }

    std::string Reason(int errorNumber)
    {
        return std::error_code(errorNumber, std::generic_category()).message();
    }
} // namespace

bool BelongsToCalendar(std::string_view fileName, std::string_view calendar)
{
    // A leftover's random tail could be all digits: ".x-7.tallowin-123456" is then calendar
    // ".x-7.tallowin"'s memo by name alone.
    if (IsSaveLeftoverName(fileName))
        return false;
    const std::optional<std::string> name = Utf8ToCp1252(fileName);
    // The size test guards the index of the dash on the next line.
    if (!name || !name->starts_with(calendar) || name->size() <= calendar.size()
        || (*name)[calendar.size()] != '-')
        return false;
    return IsOwnFileName(std::string_view(*name).substr(calendar.size() + 1));
}

bool HasCalendarFiles(const std::filesystem::path& dataFolder, std::string_view calendar)
{
    const std::vector<std::filesystem::path> paths = EntriesOf(dataFolder, calendar).paths;
    return std::any_of(paths.begin(), paths.end(), [](const std::filesystem::path& path) {
        struct stat st { };
        // `stat` follows links, so a link whose target is gone does not count.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });
}

std::optional<std::string> UnlinkFile(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return std::nullopt;
    return Reason(errno);
}

CalendarFilesDeleted DeleteCalendarFiles(
    const std::filesystem::path& dataFolder, std::string_view calendar, const FileRemover& remove)
{
    CalendarFilesDeleted result;
    const Entries entries = EntriesOf(dataFolder, calendar);
    // Paths listed before the error are still removed below, so a result can hold both deleted
    // files and the failed folder.
    if (entries.error && entries.error != std::errc::no_such_file_or_directory)
        result.failed.push_back({ dataFolder, entries.error.message() });
    for (const std::filesystem::path& path : entries.paths) {
        struct stat st { };
        // `lstat` looks at a link itself, so a link to a regular file is not taken for one and
        // stays.
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                result.failed.push_back({ path, Reason(errno) });
        } else if (S_ISREG(st.st_mode)) {
            if (std::optional<std::string> failure = remove(path))
                result.failed.push_back({ path, std::move(*failure) });
            else
                result.deleted.push_back(path);
        }
    }
    return result;
}

} // namespace tallowin
