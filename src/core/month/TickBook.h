// The ticks of the months shown this session, beside their check-mark files.
//
// A month's file is read when the month is shown and written when its ticks differ from what
// the file holds. Ticks that cannot be written stay here, are shown again when the month
// comes back and are written at the next chance; a month whose file is there but cannot be
// read is never written this session, so the file is neither replaced nor deleted. Months
// are told apart by calendar, so ticks kept for one calendar go to its own files.
#pragma once

#include "core/month/CheckMarks.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallowin {

class TickBook {
public:
    // Ticks the items of the month holding `date` of CurrentCalendar in `lists`, which were
    // just filled for that month: the ticks kept here for it, else those of its file. Returns
    // why the file cannot be read the first time that is found; the month then shows no ticks.
    std::optional<std::string> Show(CellListsView& lists, DateTime date);

    // Stores the ticks in `lists`, which show the month holding `date` of CurrentCalendar,
    // and writes the ticks still kept for other months. Returns the failures not told before:
    // each month's failure is told once, until a write of that month succeeds again.
    std::vector<std::string> Store(const CellListsView& lists, DateTime date);

    // Writes the ticks still kept for any month; returns every failure, told before or not.
    std::vector<std::string> Flush();

    // Why the ticks stored last for the month holding `date` of CurrentCalendar are not in its
    // file, told before or not; none when they are, or when the month is never written.
    [[nodiscard]] std::optional<std::string> Unwritten(DateTime date);

    // While `readOnly` (the calendar's tasks could not be read), the months stored are never
    // written this session; their ticks stay in memory.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Forgets the months of a calendar whose files are gone.
    void Forget(const std::string& calendar);

private:
    struct Month {
        std::filesystem::path path;
        std::vector<CheckMarkRecord> inFile; // the ticks as the file holds them
        std::optional<std::vector<CheckMarkRecord>> kept; // not written yet
        bool locked = false; // never written this session
        bool told = false; // its write failure was returned already
        std::string error; // why the last write failed
    };

    Month& Of(DateTime date);
    // Writes the month's kept ticks; returns the failure, if any.
    static std::optional<std::string> WriteKept(Month& month);

    // By calendar and file name.
    std::map<std::pair<std::string, std::string>, Month> months_;
    bool readOnly_ = false;
};

} // namespace tallowin
