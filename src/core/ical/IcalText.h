// The text pieces of iCalendar files that our export writes itself: escaped TEXT values,
// content lines folded at 75 octets, DATE values and base64.
#pragma once

#include "core/store/Dates.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin::ical {

// A TEXT value: backslash, semicolon and comma escaped, each line end (CR LF, CR or LF) as \n.
void AppendEscapedText(std::string& out, std::string_view utf8);

// Appends `line` (no line end of its own) as one content line ended by CR LF, folded so that no
// physical line is longer than 75 octets; a fold never splits a UTF-8 sequence.
void AppendFoldedLine(std::string& out, std::string_view line);

// "YYYYMMDD" of a day.
void AppendDate(std::string& out, DayNumber day);
std::string DateText(DayNumber day);

std::string Base64Encode(std::span<const unsigned char> bytes);
// None when the text holds anything but base64 characters and padding (white space skipped).
std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text);

} // namespace tallowin::ical
