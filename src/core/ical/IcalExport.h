// Export of the open calendar as one iCalendar (RFC 5545) VCALENDAR: one all-day VEVENT per
// task, in list order.
//
// Each VEVENT has a UID made of the task id and the calendar name (see TaskUid), SUMMARY the
// name, DTSTART, RRULE and EXDATE as ExportRule gives them, DESCRIPTION the memo as plain text
// and three properties of our own, which other programs ignore: X-TALLOWIN-RULE the record's
// rule fields (see RuleCopy), X-TALLOWIN-DONE the ticked days (DATE values) and X-TALLOWIN-RTF
// the memo file's bytes in base64, so our import restores the task, its ticks and its memo
// exactly; and for a name that begins or ends with spaces, which readers drop, X-TALLOWIN-NAME
// the name in base64. Lines end with CR LF and are folded at 75 octets.
#pragma once

#include "core/store/Calenderclasses.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin::ical {

// Turns memo files' RTF into plain text (UTF-8), one text for each file, in order. The core
// has no RTF reader: the caller gives one, and may convert the files in parallel.
using MemoTexts = std::function<std::vector<std::string>(
    const std::vector<std::vector<unsigned char>>& rtfFiles)>;

struct [[nodiscard]] ExportResult {
    std::string ics;
    // Files that were there but could not be read (memos, month ticks): "<path>: <reason>".
    // The export leaves out what they hold and goes on.
    std::vector<std::string> unreadable;
};

// Exports the tasks of `list` of the open calendar (CurrentCalendar below ProgramFolder) with
// their memos and the ticks of every month file of the calendar. `stamp` is DTSTAMP, a UTC
// date-time "YYYYMMDDTHHMMSSZ".
ExportResult ExportCalendar(const cTask* list, const MemoTexts& memoTexts, std::string_view stamp);

// DTSTAMP for now.
std::string UtcStampNow();

// The ticked days of each task of `list` in the open calendar's month files: only days the
// task occurs on, ascending.
struct TickedDays {
    std::vector<std::pair<std::int32_t, std::vector<DayNumber>>> byTask; // by task id, ascending
    std::vector<std::string> unreadable;
    [[nodiscard]] const std::vector<DayNumber>* Of(std::int32_t taskId) const;
};
TickedDays ReadTickedDays(const cTask* list);

} // namespace tallowin::ical
