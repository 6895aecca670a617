// What the calendar commands do to the list of names and to the default-calendar setting: the
// line a deleted calendar leaves, the setting it resets, and the names the Open dialog offers.
#pragma once

#include "core/calendars/NamesFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallowin {

// Whether a deleted calendar keeps its line in the names file: only "Default", spelt exactly
// so, does; it is the calendar the program falls back on. The names file is then left as it is.
bool KeepsItsLineWhenDeleted(std::string_view calendar);

// Takes a deleted calendar's line out of `names`: the first line that is exactly its name. A
// line that differs in letter case only is another calendar's and stays, and so does the line
// of a calendar that keeps it. Returns whether a line was taken out.
bool UnlistDeletedCalendar(NameList& names, std::string_view calendar);

// What the "DefaultCalendar" setting (Windows-1252 bytes, none when absent) becomes when
// `deleted` is deleted: "Default" when it names exactly that calendar, letter case counting;
// otherwise it stays (none). An absent setting reads as empty text, as the setting store
// gives it, so deleting the calendar with the empty name writes "Default".
std::optional<std::string> DefaultSettingAfterDeleting(
    const std::optional<std::string>& setting, std::string_view deleted);

// Whether `a` comes before `b` in the user's alphabetical order, letter case ignored; only the
// platform knows the user's language, so the window supplies it.
using AlphabeticalBefore = std::function<bool(const std::string& a, const std::string& b)>;

// The names the Open dialog lists, in its order: every entry of the names file that can be a
// calendar's file name (see IsSafeCalendarName), the empty name and duplicates included,
// sorted by `before`; entries it finds equal keep their order in the file.
NameList OfferedCalendarNames(const NameList& names, const AlphabeticalBefore& before);

} // namespace tallowin
