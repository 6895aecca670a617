// Calendar dates as the program stores and shows them.
//
// A DayNumber counts days from 30 December 1899 (day 0); 21 August 2007 is 39315.
// A DateTime is the same count with the time of day as a fraction, signed like the
// class-library value the task files were designed around: its whole part, cut toward
// zero, is always the day, also before 1899.
// Supported dates: 1 January of year 1 to 31 December 9999.
#pragma once

#include <cstdint>

namespace tallowin {

using DayNumber = std::int32_t;
using DateTime = double;

inline constexpr int MinYear = 1;
inline constexpr int MaxYear = 9999;

struct CivilDate {
    int year = 1;
    int month = 1; // 1..12
    int day = 1; // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Days from 30 December 1899 of a valid civil date.
DayNumber EncodeDate(int year, int month, int day);
CivilDate DecodeDate(DayNumber day);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(DayNumber day);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// The day of a date-time value: its whole part, cut toward zero.
DayNumber DayOf(DateTime value);
// A date-time of `day` at `hours` o'clock (fraction of a day, sign as the day's).
DateTime MakeDateTime(DayNumber day, double hours = 0.0);

// Moves `value` to the first day of the month `months` away, at 01:00.
// Returns false and leaves `value` untouched when that month lies outside
// January of year 1 .. December 9999.
bool ShiftMonth(DateTime& value, int months);

// The local date and time now, and today's day.
DateTime Now();
DayNumber Today();

} // namespace tallowin
