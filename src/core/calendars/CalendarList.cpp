/*
 * Works out what deleting a calendar changes in the names and the default setting, and which names
 * to offer. It touches only the values passed in, so saving a change is up to the caller.
 */
#include "core/calendars/CalendarList.h"

#include "core/workspace/Workspace.h"

#include <algorithm>
#include <iterator>

namespace tallowin {

bool KeepsItsLineWhenDeleted(std::string_view calendar)
{
    return calendar == DefaultCalendarName;
}

bool UnlistDeletedCalendar(NameList& names, std::string_view calendar)
{
    if (KeepsItsLineWhenDeleted(calendar))
        return false;
    // With "Work" listed twice, only the first line goes and the second still lists it.
    const auto line = std::find(names.begin(), names.end(), calendar);
    if (line == names.end())
        return false;
    names.erase(line);
    return true;
}

std::optional<std::string> DefaultSettingAfterDeleting(
    const std::optional<std::string>& setting, std::string_view deleted)
{
    if (setting.value_or(std::string()) != deleted)
        return std::nullopt;
    return std::string(DefaultCalendarName);
}

NameList OfferedCalendarNames(const NameList& names, const AlphabeticalBefore& before)
{
    NameList offered;
    std::copy_if(names.begin(), names.end(), std::back_inserter(offered), IsSafeCalendarName);
    std::stable_sort(offered.begin(), offered.end(), before);
    return offered;
}

} // namespace tallowin
