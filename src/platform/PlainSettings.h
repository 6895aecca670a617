// The "DefaultCalendar" setting read without Qt, for programs that should not load it only to
// learn which calendar to open (the terminal agenda). Only files in the plain shape the program
// itself writes are read; for anything else the answer is left to QSettings (ReadSetting).
#pragma once

#include <optional>
#include <string>

namespace tallowin {

struct PlainSetting {
    // False when only QSettings can tell: a file QSettings would consult is not in the plain
    // shape, cannot be read, or is a system-wide one; or the environment leaves QSettings'
    // folders unclear.
    bool known = false;
    std::optional<std::string> value; // when known: the value's bytes (ASCII), none when absent
};

// QSettings' answer for "DefaultCalendar" of organisation "Orvane", application "Tallowin"
// (native format, user scope), as far as it can be told from files of this shape alone:
// empty lines, "[General]", and "key=value" lines whose key is letters, digits and "_" and
// whose value is printable ASCII without the characters QSettings gives a meaning
// (\ " , ; # % @ = [ ]) and without spaces at its ends.
PlainSetting ReadDefaultCalendarPlainly();

} // namespace tallowin
