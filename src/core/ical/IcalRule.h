// A task's recurrence as iCalendar sees it: the start, the RRULE and the excluded dates that
// give exactly the task's days, and our own lossless copy of the rule (X-TALLOWIN-RULE).
#pragma once

#include "core/store/TaskRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin::ical {

struct ExportedRule {
    DayNumber start = 0; // DTSTART: the first occurrence, or the first date when there is none
    std::string rrule; // the RRULE value; empty for none
    std::vector<DayNumber> excluded; // EXDATE values, ascending
};

// The rule of `task` in iCalendar terms; expanded from `start`, `rrule` less `excluded` gives
// exactly the days OccursOnDay gives. A task that occurs on no day has no RRULE and its own
// start excluded: an event without instances.
//   Daily (chosen weekdays)  FREQ=WEEKLY;BYDAY=SU,MO..;WKST=SU (weeks counted from Sunday)
//   Weekly                   FREQ=WEEKLY;BYDAY=XX
//   Monthly                  FREQ=MONTHLY;BYMONTHDAY=d, or -1 for the last day, or for "day d
//                            or the month's last day" BYMONTHDAY=28,..,d;BYSETPOS=-1
//   OnThe                    FREQ=MONTHLY;BYDAY=nXX, or -1XX for the last
//   Yearly                   FREQ=YEARLY;BYMONTH=m;BYMONTHDAY=d
// each with INTERVAL when every N, UNTIL the end date unless the task has no end, and EXDATE
// for the skipped days.
ExportedRule ExportRule(const TaskRecord& task);

// The rule fields of a record (all but id and name) as the value of X-TALLOWIN-RULE, and back:
// numbers separated by ";", the skipped days last, separated by "." (libical splits an unknown
// property's value at commas).
// Our import takes the rule from there only when the standard properties still say what our
// export wrote for it, so a rule changed in another program is read from its RRULE.
std::string RuleCopy(const TaskRecord& task);
// False when `text` is no copy of a rule; `into` then may hold part of it.
bool ReadRuleCopy(std::string_view text, TaskRecord& into);

// UIDs of exported tasks: "<id>-<calendar>@tallowin", the calendar's UTF-8 name with any byte
// other than a letter, a digit, "_" or "." as %XX. The task id whose UID this is for
// `calendar`, or none.
std::string TaskUid(std::int32_t id, std::string_view calendarCp1252);
std::optional<std::int32_t> TaskIdOfUid(std::string_view uid, std::string_view calendarCp1252);

} // namespace tallowin::ical
