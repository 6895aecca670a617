#include "core/calendars/CalendarFiles.h"

#include "core/io/WholeFile.h"
#include "core/text/Ansi.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowin {

namespace {
    bool AllDigits(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        });
    }

    bool IsOwnFileName(std::string_view rest)
    {
        if (rest == "tasks.tsk" || AllDigits(rest))
            return true;
        return rest.size() == 14 && rest.starts_with("CK") && AllDigits(rest.substr(2, 8))
            && rest.ends_with(".cks");
    }

    // The entries of `dataFolder` whose names belong to `calendar`, whatever they are.
    std::vector<std::filesystem::path> EntriesOf(
        const std::filesystem::path& dataFolder, std::string_view calendar)
    {
        std::vector<std::filesystem::path> entries;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end;
             it.increment(ec))
            if (BelongsToCalendar(it->path().filename().string(), calendar))
                entries.push_back(it->path());
        return entries;
    }
} // namespace

bool BelongsToCalendar(std::string_view fileName, std::string_view calendar)
{
    // A leftover's random tail could be all digits: ".x-7.tallowin-123456" is then calendar
    // ".x-7.tallowin"'s memo by name alone.
    if (IsSaveLeftoverName(fileName))
        return false;
    const std::optional<std::string> name = Utf8ToCp1252(fileName);
    if (!name || !name->starts_with(calendar) || name->size() <= calendar.size()
        || (*name)[calendar.size()] != '-')
        return false;
    return IsOwnFileName(std::string_view(*name).substr(calendar.size() + 1));
}

bool HasCalendarFiles(const std::filesystem::path& dataFolder, std::string_view calendar)
{
    const std::vector<std::filesystem::path> entries = EntriesOf(dataFolder, calendar);
    return std::any_of(entries.begin(), entries.end(), [](const std::filesystem::path& path) {
        struct stat st { };
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });
}

std::vector<std::filesystem::path> DeleteCalendarFiles(
    const std::filesystem::path& dataFolder, std::string_view calendar)
{
    std::vector<std::filesystem::path> deleted;
    for (const std::filesystem::path& path : EntriesOf(dataFolder, calendar)) {
        struct stat st { };
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            deleted.push_back(path);
    }
    return deleted;
}

} // namespace tallowin
