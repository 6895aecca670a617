// What the iCalendar tests share: a program folder with an open calendar, and the days a
// component gives when libical's own recurrence iterator expands it.
#pragma once

#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "support/TempFolder.h"

#include <libical/ical.h>
#include <set>
#include <string>
#include <vector>

namespace tallowin::testing {

// ProgramFolder and CurrentCalendar set to a fresh folder with Data/; TaskList empty.
class IcalFolder {
public:
    explicit IcalFolder(const std::string& calendar = "Default")
    {
        ResetTaskListForTesting();
        ResetWorkspaceForTesting();
        std::filesystem::create_directory(folder / "Data");
        ProgramFolder = folder.Path();
        CurrentCalendar = calendar;
    }
    ~IcalFolder()
    {
        ResetTaskListForTesting();
        ResetWorkspaceForTesting();
    }
    IcalFolder(const IcalFolder&) = delete;
    IcalFolder& operator=(const IcalFolder&) = delete;
    TempFolder folder;
};

inline DayNumber DayOf(const icaltimetype& t)
{
    return EncodeDate(t.year, t.month, t.day);
}

// The days of `event` in from..to as libical expands them: DTSTART and its RRULE, less EXDATE.
inline std::set<DayNumber> ExpandedDays(icalcomponent* event, DayNumber from, DayNumber to)
{
    std::set<DayNumber> days;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rrule) {
        days.insert(DayOf(start));
    } else {
        icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), start);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            if (DayOf(t) > to)
                break;
            days.insert(DayOf(t));
        }
        icalrecur_iterator_free(it);
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        days.erase(DayOf(icalproperty_get_exdate(p)));
    std::erase_if(days, [&](DayNumber d) { return d < from || d > to; });
    return days;
}

} // namespace tallowin::testing
