/*
 * Converts between day numbers, civil dates and date-time values, and reads the local clock into
 * the same form. EncodeDate relies on std::chrono, while DecodeDate uses its own integer
 * arithmetic. MakeDateTime and DayOf are a pair: the first gives the fraction the day's sign so
 * that the second can cut it off. ShiftMonth and Now are built from these.
 */
#include "core/store/Dates.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace tallowin {

namespace {
    // sys_days counts from 1970-01-01, which is day 25569 here.
    constexpr int UnixEpochDay = 25569;
} // namespace

DayNumber EncodeDate(int year, int month, int day)
{
    using namespace std::chrono;
    const sys_days d { year_month_day { std::chrono::year { year },
        std::chrono::month { static_cast<unsigned>(month) },
        std::chrono::day { static_cast<unsigned>(day) } } };
    return static_cast<DayNumber>(d.time_since_epoch().count() + UnixEpochDay);
}

CivilDate DecodeDate(DayNumber day)
{
    // Civil-from-days on 64-bit integers (proleptic Gregorian), exact for every DayNumber,
    // also those far outside the supported years that a foreign task file may hold.
    const std::int64_t z = static_cast<std::int64_t>(day) - UnixEpochDay + 719468;
    // Eras are 400-year blocks of 146097 days starting on 1 March; lowering a negative z first
    // makes the division floor.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day last in the year. Day 39315 gives doy 173
    // and mp 5, so August, and d = 173 - 153 + 1 = 21.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return { static_cast<int>(y), static_cast<int>(m), static_cast<int>(d) };
}

int DayOfWeek(DayNumber day)
{
    // Day 0, 30 December 1899, was a Saturday (7).
    int r = static_cast<int>((static_cast<std::int64_t>(day) + 6) % 7);
    // The remainder of a negative sum can be negative: day -7 gives -1, then 6, so Saturday again.
    if (r < 0)
        r += 7;
    return r + 1;
}

int DaysInMonth(int year, int month)
{
    using namespace std::chrono;
    const year_month_day_last last { std::chrono::year { year }
        / std::chrono::month { static_cast<unsigned>(month) } / std::chrono::last };
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool IsValidDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth, which needs a real one.
    return year >= MinYear && year <= MaxYear && month >= 1 && month <= 12 && day >= 1
        && day <= DaysInMonth(year, month);
}

DayNumber DayOf(DateTime value)
{
    return static_cast<DayNumber>(std::trunc(value));
}

DateTime MakeDateTime(DayNumber day, double hours)
{
    const double fraction = hours / 24.0;
    // Day -2 at 06:00 is -2.25, which DayOf cuts back to -2; adding the fraction would give -1.75
    // and the wrong day.
    return day >= 0 ? day + fraction : day - fraction;
}

bool ShiftMonth(DateTime& value, int months)
{
    const CivilDate d = DecodeDate(DayOf(value));
    // Months are counted from January of year 0, so December 2007 plus 1 is 24096: year 2008,
    // remainder 0, January.
    const long index = static_cast<long>(d.year) * 12 + (d.month - 1) + months;
    if (index < static_cast<long>(MinYear) * 12 || index > static_cast<long>(MaxYear) * 12 + 11)
        return false;
    const int year = static_cast<int>(index / 12);
    const int month = static_cast<int>(index % 12) + 1;
    value = MakeDateTime(EncodeDate(year, month, 1), 1.0);
    return true;
}

DateTime Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    const DayNumber day = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return MakeDateTime(day, local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0);
}

DayNumber Today()
{
    return DayOf(Now());
}

} // namespace tallowin
