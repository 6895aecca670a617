#include "core/calendars/CalendarFiles.h"

#include "core/calendars/NamesFile.h"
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
        if (SameCalendarName(rest, "tasks.tsk") || AllDigits(rest))
            return true;
        return rest.size() == 14 && SameCalendarName(rest.substr(0, 2), "CK")
            && AllDigits(rest.substr(2, 8)) && SameCalendarName(rest.substr(10), ".cks");
    }
} // namespace

bool BelongsToCalendar(std::string_view fileName, std::string_view calendar)
{
    const std::optional<std::string> name = Utf8ToCp1252(fileName);
    if (!name || name->size() <= calendar.size() || (*name)[calendar.size()] != '-')
        return false;
    const std::string_view view(*name);
    return SameCalendarName(view.substr(0, calendar.size()), calendar)
        && IsOwnFileName(view.substr(calendar.size() + 1));
}

std::vector<std::filesystem::path> DeleteCalendarFiles(
    const std::filesystem::path& dataFolder, std::string_view calendar)
{
    std::vector<std::filesystem::path> deleted;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::string fileName = path.filename().string();
        if (fileName.starts_with('.') || !BelongsToCalendar(fileName, calendar))
            continue;
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(path.c_str()) == 0)
            deleted.push_back(path);
    }
    return deleted;
}

} // namespace tallowin
