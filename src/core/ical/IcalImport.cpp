#include "core/ical/IcalImport.h"

#include "core/ical/IcalRule.h"
#include "core/ical/IcalText.h"
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Occurrence.h"
#include "core/store/TaskName.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tallowin::ical {

namespace {
    struct ComponentFree {
        void operator()(icalcomponent* c) const { icalcomponent_free(c); }
    };
    using Component = std::unique_ptr<icalcomponent, ComponentFree>;

    // A rule part's values, up to libical's end mark.
    template <std::size_t N> std::vector<int> Values(const short (&array)[N])
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < N && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            out.push_back(array[i]);
        return out;
    }

    std::optional<DayNumber> DayOfTime(const icaltimetype& t)
    {
        if (icaltime_is_null_time(t) || !IsValidDate(t.year, t.month, t.day))
            return std::nullopt;
        return EncodeDate(t.year, t.month, t.day);
    }

    // A date-time in UTC taken to the zone of the start, whose date counts; the rest as
    // written: a DATE, a floating time, or a time in the start's own zone.
    icaltimetype InStartZone(icaltimetype t, const icaltimetype& start)
    {
        if (!t.is_date && icaltime_is_utc(t) && start.zone && !icaltime_is_utc(start))
            return icaltime_convert_to_zone(t, const_cast<icaltimezone*>(start.zone));
        return t;
    }

    int SecondsOfDay(const icaltimetype& t)
    {
        return t.is_date ? 0 : (t.hour * 60 + t.minute) * 60 + t.second;
    }

    struct Mapping {
        TaskRecord task;
        std::string refused; // the reason; empty when mapped
    };

    Mapping Refuse(std::string reason)
    {
        return { {}, std::move(reason) };
    }

    // The task a new one would be from the dialog's defaults on `start`.
    TaskRecord Defaults(DayNumber start)
    {
        TaskRecord r;
        r.startDay = start;
        r.endDay = NoEndDay;
        const WeekdayPlace place = WeekdayPlaceOf(start);
        r.weekDays = static_cast<std::uint8_t>(1U << (place.weekday - 1));
        r.weekOrdinal = static_cast<std::int8_t>(place.ordinal);
        r.ordinalWeekday = static_cast<std::int8_t>(place.weekday);
        return r;
    }

    void SetKind(TaskRecord& r, OccurrenceKind kind)
    {
        r.kind = static_cast<std::int8_t>(kind);
    }

    // The rule's weekdays without positions as a mask (bit 0 Sunday); none when any has one.
    std::optional<std::uint8_t> PlainWeekdays(const std::vector<int>& byDay)
    {
        unsigned mask = 0;
        for (const int v : byDay) {
            if (icalrecurrencetype_day_position(static_cast<short>(v)) != 0)
                return std::nullopt;
            mask |= 1U << (icalrecurrencetype_day_day_of_week(static_cast<short>(v)) - 1);
        }
        return static_cast<std::uint8_t>(mask);
    }

    // The Nth weekday of a month: a single BYDAY with a position 1..4 or -1.
    std::optional<std::string> SetOrdinal(TaskRecord& r, const std::vector<int>& byDay)
    {
        if (byDay.size() != 1)
            return "it falls on several weekdays of the month";
        const int position = icalrecurrencetype_day_position(static_cast<short>(byDay[0]));
        if (position == 0)
            return "it falls on every such weekday of the month";
        if (position != -1 && (position < 1 || position > 4))
            return "it falls on a weekday counted other than 1st to 4th or last";
        SetKind(r, OccurrenceKind::OnThe);
        r.ordinalWeekday = static_cast<std::int8_t>(
            icalrecurrencetype_day_day_of_week(static_cast<short>(byDay[0])));
        r.weekOrdinal = static_cast<std::int8_t>(position == -1 ? 4 : position);
        if (position == -1)
            r.recurFlags |= RecurFlag::LastWeekday;
        return std::nullopt;
    }

    bool SetEvery(TaskRecord& r, int n)
    {
        return SetInterval(r, n);
    }

    // The rule's days as our kinds; the reason when they do not map.
    std::optional<std::string> MapRule(
        const icalrecurrencetype& rule, const icaltimetype& start, TaskRecord& r)
    {
        const CivilDate day = DecodeDate(r.startDay);
        if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
            || rule.freq == ICAL_HOURLY_RECURRENCE)
            return "it repeats within a day";
        if (rule.freq == ICAL_NO_RECURRENCE)
            return "its rule has no frequency";
        if (!Values(rule.by_second).empty() || !Values(rule.by_minute).empty()
            || !Values(rule.by_hour).empty())
            return "it repeats at times of the day";
        if (!Values(rule.by_year_day).empty() || !Values(rule.by_week_no).empty())
            return "it falls on days of the year or numbered weeks";
        if (rule.rscale && std::string_view(rule.rscale) != "GREGORIAN")
            return "it follows a calendar other than the Gregorian";
        const std::vector<int> byDay = Values(rule.by_day);
        const std::vector<int> byMonthDay = Values(rule.by_month_day);
        const std::vector<int> byMonth = Values(rule.by_month);
        const std::vector<int> bySetPos = Values(rule.by_set_pos);
        const int interval = rule.interval > 0 ? rule.interval : 1;
        if (byMonth.size() > 1)
            return "it falls in several months";
        if (!byMonth.empty() && (rule.freq != ICAL_YEARLY_RECURRENCE || byMonth[0] != day.month))
            return "it is limited to some months";
        if (!bySetPos.empty()) {
            // Only "day d, or the month's last day when it is shorter": BYMONTHDAY=28,..,d.
            std::vector<int> days = byMonthDay;
            std::sort(days.begin(), days.end());
            bool run = days.size() >= 2 && days.front() == 28 && days.back() == day.day;
            for (std::size_t i = 1; run && i < days.size(); ++i)
                run = days[i] == days[i - 1] + 1;
            if (rule.freq != ICAL_MONTHLY_RECURRENCE || bySetPos != std::vector<int> { -1 }
                || !byDay.empty() || !run)
                return "it picks days by their place in a set (BYSETPOS)";
            SetKind(r, OccurrenceKind::Monthly);
            r.recurFlags |= RecurFlag::OrLastDay;
            return SetEvery(r, interval) ? std::nullopt
                                         : std::optional<std::string>("it repeats too seldom");
        }
        switch (rule.freq) {
        case ICAL_DAILY_RECURRENCE:
        case ICAL_WEEKLY_RECURRENCE: {
            if (!byMonthDay.empty())
                return "it is limited to some days of the month";
            const std::optional<std::uint8_t> mask = PlainWeekdays(byDay);
            if (!mask)
                return "it falls on counted weekdays in a weekly rule";
            if (rule.freq == ICAL_DAILY_RECURRENCE) {
                if (byDay.empty() && interval % 7 == 0 && interval > 7) {
                    SetKind(r, OccurrenceKind::Weekly);
                    return SetEvery(r, interval / 7)
                        ? std::nullopt
                        : std::optional<std::string>("it repeats too seldom");
                }
                if (interval == 7 && byDay.empty()) {
                    SetKind(r, OccurrenceKind::Weekly);
                    return std::nullopt;
                }
                if (interval != 1)
                    return "it repeats every " + std::to_string(interval) + " days";
                SetKind(r, OccurrenceKind::Daily);
                r.weekDays = byDay.empty() ? 0x7F : *mask;
                return std::nullopt;
            }
            const unsigned startBit = 1U << (DayOfWeek(r.startDay) - 1);
            const unsigned days = byDay.empty() ? startBit : *mask;
            if (days == startBit) {
                SetKind(r, OccurrenceKind::Weekly);
            } else {
                SetKind(r, OccurrenceKind::Daily);
                r.weekDays = static_cast<std::uint8_t>(days);
                // Every N weeks groups the days by weeks from Sunday; another week start
                // gives the same days only when none of them lies before it in the week.
                const int weekStart = rule.week_start > 0 ? rule.week_start - 1 : 1;
                const unsigned before = (1U << weekStart) - 1;
                if (interval > 1 && (days & before) != 0 && (days & ~before) != 0)
                    return "it repeats every " + std::to_string(interval)
                        + " weeks counted from a week that does not start on Sunday";
            }
            (void)start;
            return SetEvery(r, interval) ? std::nullopt
                                         : std::optional<std::string>("it repeats too seldom");
        }
        case ICAL_MONTHLY_RECURRENCE:
            if (!byDay.empty()) {
                if (!byMonthDay.empty())
                    return "it falls on weekdays and days of the month together";
                if (auto reason = SetOrdinal(r, byDay))
                    return reason;
            } else if (byMonthDay.size() > 1) {
                return "it falls on several days of the month";
            } else if (!byMonthDay.empty() && byMonthDay[0] == -1) {
                SetKind(r, OccurrenceKind::Monthly);
                r.recurFlags |= RecurFlag::LastDayOfMonth;
            } else if (!byMonthDay.empty() && byMonthDay[0] != day.day) {
                return "it falls on a day of the month other than its start's";
            } else {
                SetKind(r, OccurrenceKind::Monthly);
            }
            return SetEvery(r, interval) ? std::nullopt
                                         : std::optional<std::string>("it repeats too seldom");
        case ICAL_YEARLY_RECURRENCE:
            if (!byDay.empty()) {
                // The Nth weekday of one month: every 12 months.
                if (byMonth.empty() || !byMonthDay.empty())
                    return "it falls on weekdays through the year";
                if (auto reason = SetOrdinal(r, byDay))
                    return reason;
                return SetEvery(r, interval * 12)
                    ? std::nullopt
                    : std::optional<std::string>("it repeats too seldom");
            }
            if (byMonthDay.size() > 1 || (!byMonthDay.empty() && byMonthDay[0] != day.day))
                return "it falls on a day of the month other than its start's";
            SetKind(r, OccurrenceKind::Yearly);
            return SetEvery(r, interval) ? std::nullopt
                                         : std::optional<std::string>("it repeats too seldom");
        default:
            return "its rule has no frequency";
        }
    }

    // The last day of a rule with COUNT: the count-th of its days (skips not counted).
    DayNumber CountEnd(TaskRecord r, int count)
    {
        r.endDay = NoEndDay;
        r.skipCount = 0;
        if (count <= 1)
            return r.startDay;
        // Its days are at least one apart: a count past the last date ends after it.
        if (std::int64_t { r.startDay } + count - 1 > NoEndDay)
            return NoEndDay;
        DayNumber day = r.startDay;
        for (int i = 1; i < count; ++i) {
            const std::optional<DayNumber> next = NextOccurrence(r, day + 1);
            if (!next)
                return NoEndDay;
            day = *next;
        }
        return day;
    }

    std::string Text(const char* text)
    {
        return text ? std::string(text) : std::string();
    }

    bool IsDamaged(icalcomponent* c, std::string& why)
    {
        static constexpr std::string_view watched[]
            = { "DTSTART", "DUE", "RRULE", "EXDATE", "RDATE", "EXRULE", "RECURRENCE-ID" };
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
            const std::string error = Text(icalproperty_get_xlicerror(p));
            for (const std::string_view name : watched)
                if (error.find(name) != std::string::npos) {
                    why = "it is damaged: " + error;
                    return true;
                }
        }
        return false;
    }

    std::vector<icalproperty*> Properties(icalcomponent* c, icalproperty_kind kind)
    {
        std::vector<icalproperty*> out;
        for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;
             p = icalcomponent_get_next_property(c, kind))
            out.push_back(p);
        return out;
    }

    std::vector<icalproperty*> XProperties(icalcomponent* c, std::string_view name)
    {
        std::vector<icalproperty*> out;
        for (icalproperty* p : Properties(c, ICAL_X_PROPERTY)) {
            const char* x = icalproperty_get_x_name(p);
            if (x && name == x)
                out.push_back(p);
        }
        return out;
    }

    std::optional<DayNumber> ParseDate(std::string_view text)
    {
        if (text.size() != 8
            || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const auto number = [&](std::size_t at, std::size_t n) {
            int v = 0;
            for (std::size_t i = at; i < at + n; ++i)
                v = v * 10 + (text[i] - '0');
            return v;
        };
        const int y = number(0, 4), m = number(4, 2), d = number(6, 2);
        if (!IsValidDate(y, m, d))
            return std::nullopt;
        return EncodeDate(y, m, d);
    }

    bool SameTime(const icaltimetype& a, const icaltimetype& b)
    {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour
            && a.minute == b.minute && a.second == b.second && a.is_date == b.is_date
            && icaltime_is_utc(a) == icaltime_is_utc(b);
    }

    // Whether two of a rule part's value lists are the same, up to libical's end mark.
    template <std::size_t N> bool SameValues(const short (&a)[N], const short (&b)[N])
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (a[i] != b[i])
                return false;
            if (a[i] == ICAL_RECURRENCE_ARRAY_MAX)
                return true;
        }
        return true;
    }

    // Whether two rules say the same, part by part (an interval of 0 is 1).
    bool SameRule(const icalrecurrencetype& a, const icalrecurrencetype& b)
    {
        return a.freq == b.freq && SameTime(a.until, b.until) && a.count == b.count
            && std::max<int>(a.interval, 1) == std::max<int>(b.interval, 1)
            && a.week_start == b.week_start && SameValues(a.by_second, b.by_second)
            && SameValues(a.by_minute, b.by_minute) && SameValues(a.by_hour, b.by_hour)
            && SameValues(a.by_day, b.by_day) && SameValues(a.by_month_day, b.by_month_day)
            && SameValues(a.by_year_day, b.by_year_day) && SameValues(a.by_week_no, b.by_week_no)
            && SameValues(a.by_month, b.by_month) && SameValues(a.by_set_pos, b.by_set_pos)
            && std::string_view(a.rscale ? a.rscale : "") == (b.rscale ? b.rscale : "")
            && a.skip == b.skip;
    }

    // Our own rule, when the standard properties still say what our export wrote for it.
    std::optional<TaskRecord> OwnRule(icalcomponent* c, const icaltimetype& start)
    {
        const std::vector<icalproperty*> copies = XProperties(c, "X-TALLOWIN-RULE");
        TaskRecord r;
        if (copies.size() != 1 || !start.is_date
            || !ReadRuleCopy(Text(icalproperty_get_value_as_string(copies[0])), r))
            return std::nullopt;
        const ExportedRule expected = ExportRule(r);
        if (DayOfTime(start) != expected.start)
            return std::nullopt;
        const std::vector<icalproperty*> rules = Properties(c, ICAL_RRULE_PROPERTY);
        if (rules.size() != (expected.rrule.empty() ? 0U : 1U))
            return std::nullopt;
        if (!rules.empty()) {
            const icalrecurrencetype ours = icalrecurrencetype_from_string(expected.rrule.c_str());
            const bool same = SameRule(ours, icalproperty_get_rrule(rules[0]));
            if (!same)
                return std::nullopt;
        }
        std::vector<DayNumber> excluded;
        for (icalproperty* p : Properties(c, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            if (!t.is_date || !DayOfTime(t))
                return std::nullopt;
            excluded.push_back(*DayOfTime(t));
        }
        std::sort(excluded.begin(), excluded.end());
        excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
        std::vector<DayNumber> wanted = expected.excluded;
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (excluded != wanted)
            return std::nullopt;
        return r;
    }

    // The task of a VEVENT or VTODO, or why there is none.
    Mapping MapComponent(icalcomponent* c)
    {
        std::string why;
        if (IsDamaged(c, why))
            return Refuse(why);
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            return Refuse("it changes one occurrence of a repeating event");
        icaltimetype start = icalcomponent_get_dtstart(c);
        if (icaltime_is_null_time(start) && icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
            start = icalcomponent_get_due(c);
        if (icaltime_is_null_time(start))
            return Refuse("it has no start date");
        const std::optional<DayNumber> startDay = DayOfTime(start);
        if (!startDay || *startDay > NoEndDay)
            return Refuse("its date lies outside the years 1 to 9999");
        if (std::optional<TaskRecord> own = OwnRule(c, start))
            return { *own, {} };
        if (icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY))
            return Refuse("it has dates of its own beside its rule (RDATE)");
        if (icalcomponent_get_first_property(c, ICAL_EXRULE_PROPERTY))
            return Refuse("it has a rule for the days it skips (EXRULE)");
        const std::vector<icalproperty*> rules = Properties(c, ICAL_RRULE_PROPERTY);
        if (rules.size() > 1)
            return Refuse("it has more than one rule");
        TaskRecord r = Defaults(*startDay);
        if (rules.empty()) {
            SetKind(r, OccurrenceKind::Once);
            r.endDay = *startDay + 365; // as the dialog has it; a once task ignores it
        } else {
            const icalrecurrencetype rule = icalproperty_get_rrule(rules[0]);
            if (auto reason = MapRule(rule, start, r))
                return Refuse(*reason);
            if (!OccursOnDay(r, *startDay))
                return Refuse("its start is not one of the days of its rule");
            if (!icaltime_is_null_time(rule.until)) {
                const icaltimetype until = InStartZone(rule.until, start);
                const std::optional<DayNumber> last = DayOfTime(until);
                if (!last)
                    return Refuse("its end lies outside the years 1 to 9999");
                // A time of day before the start's leaves that day's occurrence out.
                r.endDay = std::min(NoEndDay,
                    *last - (!until.is_date && SecondsOfDay(until) < SecondsOfDay(start) ? 1 : 0));
                if (r.endDay < r.startDay)
                    return Refuse("it ends before it starts");
            } else if (rule.count > 0) {
                r.endDay = CountEnd(r, rule.count);
            }
        }
        std::set<DayNumber> skipped;
        for (icalproperty* p : Properties(c, ICAL_EXDATE_PROPERTY)) {
            const std::optional<DayNumber> day
                = DayOfTime(InStartZone(icalproperty_get_exdate(p), start));
            if (day && OccursOnDay(r, *day))
                skipped.insert(*day);
        }
        if (!IsRecurring(r) && !skipped.empty())
            return Refuse("it occurs on no day");
        if (skipped.size() > MaxSkippedDays)
            return Refuse("it skips more than " + std::to_string(MaxSkippedDays) + " of its days");
        for (const DayNumber day : skipped)
            (void)SkipDay(r, day);
        if (!FirstOccurrence(r))
            return Refuse("it occurs on no day");
        return { r, {} };
    }

    std::vector<DayNumber> DoneDays(icalcomponent* c, const TaskRecord& r)
    {
        std::vector<DayNumber> days;
        for (icalproperty* p : XProperties(c, "X-TALLOWIN-DONE"))
            if (const auto day = ParseDate(Text(icalproperty_get_value_as_string(p))))
                days.push_back(*day);
        // A to-do done elsewhere: its one day is done.
        if (icalcomponent_isa(c) == ICAL_VTODO_COMPONENT && !IsRecurring(r)
            && (icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED
                || icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY)))
            days.push_back(r.startDay);
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        std::erase_if(days, [&](DayNumber day) { return !OccursOnDay(r, day); });
        return days;
    }

    // SUMMARY, or our own copy of the name when SUMMARY is what readers make of it: the copy
    // without the spaces at its ends.
    std::string Summary(icalcomponent* c)
    {
        std::string summary = Text(icalcomponent_get_summary(c));
        const std::vector<icalproperty*> copies = XProperties(c, "X-TALLOWIN-NAME");
        if (copies.size() != 1)
            return summary;
        const auto name = Base64Decode(Text(icalproperty_get_value_as_string(copies[0])));
        if (!name)
            return summary;
        std::string exact(name->begin(), name->end());
        const std::size_t first = exact.find_first_not_of(' ');
        const std::size_t last = exact.find_last_not_of(' ');
        return first != std::string::npos && exact.substr(first, last + 1 - first) == summary
            ? exact
            : summary;
    }

    std::optional<std::vector<unsigned char>> RtfCopy(icalcomponent* c)
    {
        const std::vector<icalproperty*> copies = XProperties(c, "X-TALLOWIN-RTF");
        if (copies.size() != 1)
            return std::nullopt;
        return Base64Decode(Text(icalproperty_get_value_as_string(copies[0])));
    }

    // The length of the UTF-8 sequence starting with `lead`; 0 for a byte that starts none.
    std::size_t SequenceLength(unsigned char lead)
    {
        if (lead < 0x80)
            return 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            return 2;
        if (lead >= 0xE0 && lead <= 0xEF)
            return 3;
        if (lead >= 0xF0 && lead <= 0xF4)
            return 4;
        return 0;
    }

    // What became of one component: a task (perhaps renamed), or why there is none.
    struct Outcome {
        std::optional<ImportedTask> task;
        Refusal refused;
        std::optional<Renamed> renamed;
    };

    Outcome Read(icalcomponent* c, const std::unordered_set<std::int32_t>& ids)
    {
        Outcome out;
        const icalcomponent_kind kind = icalcomponent_isa(c);
        const std::string summary = Summary(c);
        if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
            // libical names no component it does not know.
            const std::string name = Text(icalcomponent_kind_to_string(kind));
            out.refused = { summary,
                name.empty() || kind == ICAL_X_COMPONENT
                    ? std::string("it is not an event or a to-do")
                    : "it is a " + name + ", not an event or a to-do" };
            return out;
        }
        Mapping mapped = MapComponent(c);
        if (!mapped.refused.empty()) {
            out.refused = { summary, std::move(mapped.refused) };
            return out;
        }
        ImportedTask& task = out.task.emplace();
        task.record = mapped.task;
        std::string how;
        task.record.SetName(ImportedName(summary, &how));
        if (!how.empty())
            out.renamed = Renamed { summary, std::string(task.record.Name()), how };
        if (const auto id = TaskIdOfUid(Text(icalcomponent_get_uid(c)), CurrentCalendar);
            id && ids.contains(*id)) {
            task.record.id = *id;
            task.updates = true;
        }
        task.rtf = RtfCopy(c);
        if (!task.rtf)
            if (const char* description = icalcomponent_get_description(c))
                task.description = description;
        task.ticks = DoneDays(c, task.record);
        return out;
    }

    // Texts read one after the other as one; each part ends at the end of a line.
    struct Parts {
        std::array<std::string_view, 3> parts;
        std::size_t at = 0;
    };

    // Gives libical the text a line at a time, as its own string reader does: up to a line
    // feed, or `size` - 1 bytes.
    char* NextPiece(char* buffer, std::size_t size, void* data)
    {
        auto& text = *static_cast<Parts*>(data);
        while (text.at < text.parts.size() && text.parts[text.at].empty())
            ++text.at;
        if (text.at == text.parts.size() || size < 2)
            return nullptr;
        std::string_view& rest = text.parts[text.at];
        std::size_t n = std::min(size - 1, rest.size());
        if (const void* lineFeed = std::memchr(rest.data(), '\n', n))
            n = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - rest.data()) + 1;
        std::memcpy(buffer, rest.data(), n);
        buffer[n] = '\0';
        rest.remove_prefix(n);
        return buffer;
    }

    bool SameLetters(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return (x >= 'a' && x <= 'z' ? x - 32 : x)
                       == (y >= 'a' && y <= 'z' ? y - 32 : y);
               });
    }

    // A content line as libical's parser takes it: BEGIN or END (the name before ";" or ":")
    // with the rest of the line as the component's name, or another property.
    struct ContentLine {
        enum class Kind { Begin, End, Other } kind = Kind::Other;
        std::string_view value;
    };

    ContentLine Classify(std::string_view line)
    {
        const std::size_t nameEnd = line.find_first_of(";:");
        if (nameEnd == std::string_view::npos)
            return {};
        const std::string_view name = line.substr(0, nameEnd);
        const ContentLine::Kind kind = SameLetters(name, "BEGIN") ? ContentLine::Kind::Begin
            : SameLetters(name, "END")                            ? ContentLine::Kind::End
                                                                  : ContentLine::Kind::Other;
        return { kind, line.substr(nameEnd + 1) };
    }

    // Whether a property of the component names a time zone the calendar has not given (yet).
    bool NamesUnknownZone(icalcomponent* c, icalcomponent* calendar)
    {
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
            if (icalparameter* zone = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
                if (const char* tzid = icalparameter_get_tzid(zone);
                    tzid && !icalcomponent_get_timezone(calendar, tzid))
                    return true;
        return false;
    }

    struct ParserFree {
        void operator()(icalparser* p) const { icalparser_free(p); }
    };
    struct LineFree {
        void operator()(char* line) const { icalmemory_free_buffer(line); }
    };

    struct Walked {
        std::vector<Outcome> outcomes; // one for each component of the calendars, in order
        std::size_t calendars = 0; // whole VCALENDARs read
        bool cutShort = false; // the text ends inside a VCALENDAR
    };

    // Reads the VCALENDARs of the text with libical one component at a time, so that only the
    // component being read is held, never the tree of the whole file: libical's parser is given
    // each component's lines as a text of its own, and the calendar's own properties and
    // anything outside a calendar are left out. Each component is read (by `read`) as a
    // component of its calendar, which holds the time zones given so far; one that names a
    // zone not given yet waits for the calendar's end, as a file may give its zones last.
    template <typename ReadComponent> Walked WalkCalendars(Parts text, ReadComponent read)
    {
        Walked walked;
        std::size_t size = 0;
        for (const std::string_view part : text.parts)
            size += part.size();
        walked.outcomes.reserve(size / 512); // our export takes some 230 bytes an event
        const std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
        icalparser_set_gen_data(parser.get(), &text);
        Component calendar; // the VCALENDAR being read, with its time zones
        std::vector<std::pair<std::size_t, Component>> waiting; // by their place in `outcomes`
        const auto readIn = [&](icalcomponent* c) {
            icalcomponent_add_component(calendar.get(), c);
            Outcome outcome = read(c);
            icalcomponent_remove_component(calendar.get(), c);
            return outcome;
        };
        int outside = 0; // the depth within a component outside any calendar
        int depth = 0; // the depth within the component libical is reading
        for (char* next; (next = icalparser_get_line(parser.get(), &NextPiece));) {
            const std::unique_ptr<char, LineFree> line(next);
            const ContentLine content = Classify(line.get());
            if (!calendar) {
                if (content.kind == ContentLine::Kind::Begin && outside == 0
                    && SameLetters(content.value, "VCALENDAR"))
                    calendar.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
                else if (content.kind == ContentLine::Kind::Begin)
                    ++outside;
                else if (content.kind == ContentLine::Kind::End && outside > 0)
                    --outside;
                continue;
            }
            if (depth == 0 && content.kind == ContentLine::Kind::End) {
                for (auto& [at, c] : waiting)
                    walked.outcomes[at] = readIn(c.get());
                waiting.clear();
                calendar.reset();
                ++walked.calendars;
                continue;
            }
            if (depth == 0 && content.kind != ContentLine::Kind::Begin)
                continue; // a property of the calendar itself
            depth += content.kind == ContentLine::Kind::Begin ? 1
                : content.kind == ContentLine::Kind::End      ? -1
                                                              : 0;
            Component c(icalparser_add_line(parser.get(), line.get()));
            if (!c)
                continue;
            depth = 0;
            if (icalcomponent_isa(c.get()) == ICAL_VTIMEZONE_COMPONENT) {
                icalcomponent_add_component(calendar.get(), c.release());
            } else if (NamesUnknownZone(c.get(), calendar.get())) {
                waiting.emplace_back(walked.outcomes.size(), std::move(c));
                walked.outcomes.emplace_back();
            } else {
                walked.outcomes.push_back(readIn(c.get()));
            }
        }
        walked.cutShort = calendar != nullptr;
        if (walked.cutShort) // what was read of an unfinished calendar is not taken
            walked.outcomes.clear();
        return walked;
    }

    // Whether the physical line at `at` is `line` (followed by CR LF or LF).
    bool LineIs(std::string_view text, std::size_t at, std::string_view line)
    {
        if (text.compare(at, line.size(), line) != 0)
            return false;
        const std::string_view rest = text.substr(at + line.size());
        return rest.starts_with("\r\n") || rest.starts_with('\n');
    }

    bool LineBeginsWithNoCase(std::string_view text, std::size_t at, std::string_view start)
    {
        return SameLetters(text.substr(at, start.size()), start);
    }

    // Where a file of one VCALENDAR may be cut into pieces that libical can read each on its
    // own: the lines "BEGIN:VEVENT" or "BEGIN:VTODO" that follow a line "END:VEVENT" or
    // "END:VTODO", one near each of `pieces` equal parts; and `head`, the text before the
    // first event or to-do, which holds the calendar's own properties and its zones. None when
    // the file has several calendars or gives a zone after its first event.
    struct Cuts {
        std::size_t head = 0;
        std::vector<std::size_t> at; // ascending, each after the head
    };

    std::optional<Cuts> CutsOf(std::string_view text, std::size_t pieces)
    {
        Cuts cuts;
        bool events = false, afterEnd = false;
        std::size_t calendars = 0;
        const std::size_t step = text.size() / pieces;
        for (std::size_t at = 0; at < text.size();) {
            const bool begin = text[at] == 'B' || text[at] == 'b';
            if (begin && LineBeginsWithNoCase(text, at, "BEGIN:VCALENDAR") && ++calendars > 1)
                return std::nullopt;
            if (begin && events && LineBeginsWithNoCase(text, at, "BEGIN:VTIMEZONE"))
                return std::nullopt;
            const bool event = LineIs(text, at, "BEGIN:VEVENT") || LineIs(text, at, "BEGIN:VTODO");
            if (event && !events) {
                events = true;
                cuts.head = at;
            } else if (event && afterEnd
                && at >= (cuts.at.empty() ? cuts.head : cuts.at.back()) + step) {
                cuts.at.push_back(at);
            }
            afterEnd = LineIs(text, at, "END:VEVENT") || LineIs(text, at, "END:VTODO");
            const void* lineFeed = std::memchr(text.data() + at, '\n', text.size() - at);
            at = lineFeed
                ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1
                : text.size();
        }
        if (calendars != 1 || cuts.at.empty())
            return std::nullopt;
        return cuts;
    }

    // Texts from this size up are read in pieces on several threads.
    constexpr std::size_t ParallelFrom = std::size_t { 1 } << 20;

    // WalkCalendars, on several threads for a large file of one calendar: each piece is read
    // as that calendar's head, the piece and the calendar's end. A piece that does not end
    // between components, as its cut assumed, has the whole text read as one instead; so the
    // outcome is the same as one walk's.
    template <typename ReadComponent> Walked WalkInPieces(std::string_view text, ReadComponent read)
    {
        constexpr std::string_view End = "END:VCALENDAR\r\n";
        const std::size_t threads
            = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
        const std::optional<Cuts> cuts
            = text.size() >= ParallelFrom && threads > 1 ? CutsOf(text, threads) : std::nullopt;
        if (!cuts)
            return WalkCalendars(Parts { { text } }, read);
        const std::string_view head = text.substr(0, cuts->head);
        const Walked alone = WalkCalendars(Parts { { head, End } }, read);
        if (alone.calendars != 1 || alone.cutShort || !alone.outcomes.empty())
            return WalkCalendars(Parts { { text } }, read);
        (void)icaltimezone_get_utc_timezone(); // made once, before the threads ask for it
        std::vector<Walked> walks(cuts->at.size() + 1);
        std::vector<std::thread> pool;
        for (std::size_t i = 0; i < walks.size(); ++i) {
            const std::size_t from = i == 0 ? 0 : cuts->at[i - 1];
            const std::size_t to = i < cuts->at.size() ? cuts->at[i] : text.size();
            const Parts parts { { i == 0 ? std::string_view() : head, text.substr(from, to - from),
                i < cuts->at.size() ? End : std::string_view() } };
            pool.emplace_back([&walks, &read, parts, i] { walks[i] = WalkCalendars(parts, read); });
        }
        for (std::thread& thread : pool)
            thread.join();
        for (std::size_t i = 0; i + 1 < walks.size(); ++i)
            if (walks[i].calendars != 1 || walks[i].cutShort)
                return WalkCalendars(Parts { { text } }, read);
        Walked walked;
        walked.calendars = walks.back().calendars;
        walked.cutShort = walks.back().cutShort;
        std::size_t count = 0;
        for (const Walked& w : walks)
            count += w.outcomes.size();
        walked.outcomes.reserve(count);
        for (Walked& w : walks)
            std::move(w.outcomes.begin(), w.outcomes.end(), std::back_inserter(walked.outcomes));
        return walked;
    }
} // namespace

std::string ImportedName(std::string_view summaryUtf8, std::string* how)
{
    std::string name;
    std::size_t characters = 0;
    bool replaced = false, cut = false;
    for (std::size_t i = 0; i < summaryUtf8.size();) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(summaryUtf8[i]));
        std::optional<std::string> stored;
        if (length > 0 && i + length <= summaryUtf8.size())
            stored = Utf8ToCp1252(summaryUtf8.substr(i, length));
        if (!stored) {
            // Not one character Windows-1252 holds: a stray byte, a sequence cut short, or a
            // character beyond the code page. Its continuation bytes go with it.
            length = std::max<std::size_t>(length, 1);
            length = std::min(length, summaryUtf8.size() - i);
            stored = "?";
            replaced = true;
        } else if (const auto code = static_cast<unsigned char>(summaryUtf8[i]); code < 0x20
                   || code == 0x7F
                   || (code == 0xC2 && length == 2
                       && static_cast<unsigned char>(summaryUtf8[i + 1]) < 0xA0)) {
            stored = " "; // a control character, C0 or C1
            replaced = true;
        }
        i += length;
        if (characters == MaxTaskNameLength) {
            cut = true;
            break;
        }
        name += *stored;
        ++characters;
    }
    std::string changes;
    const auto tell = [&](std::string_view change) {
        changes += changes.empty() ? "" : ", ";
        changes += change;
    };
    if (replaced)
        tell("characters Windows-1252 cannot hold replaced");
    if (cut)
        tell("cut to 32 characters");
    if (name.find_first_not_of(' ') == std::string::npos) {
        name = "(no title)";
        tell("given a title");
    } else if (characters < MinTaskNameLength) {
        name.append(MinTaskNameLength - characters, ' ');
        tell("made 5 characters long");
    }
    if (how)
        *how = std::move(changes);
    return name;
}

ImportPlan ReadIcs(std::string_view text, const cTask* list)
{
    ImportPlan plan;
    // libical reads up to a NUL; a NUL is no part of any iCalendar text.
    if (text.find('\0') != std::string_view::npos) {
        plan.ok = false;
        plan.error = "this is not an iCalendar file: it holds binary data";
        return plan;
    }
    std::unordered_set<std::int32_t> ids;
    for (const cTask* t = FirstTask(list); t; t = t->next)
        ids.insert(t->record.id);
    Walked walked = WalkInPieces(text, [&](icalcomponent* c) { return Read(c, ids); });
    if (walked.calendars == 0 || walked.cutShort) {
        plan.ok = false;
        plan.error = walked.cutShort
            ? "this is not an iCalendar file, or it is damaged: it ends inside a VCALENDAR"
            : "this is not an iCalendar file, or it is damaged: no whole VCALENDAR in it";
        return plan;
    }
    plan.tasks.reserve(walked.outcomes.size());
    for (Outcome& outcome : walked.outcomes) {
        if (outcome.renamed)
            plan.renamed.push_back(std::move(*outcome.renamed));
        if (outcome.task)
            plan.tasks.push_back(std::move(*outcome.task));
        else
            plan.refused.push_back(std::move(outcome.refused));
    }
    return plan;
}

ImportDone ApplyImport(ImportPlan& plan, const MemoFiles& memoFiles, std::int32_t firstId)
{
    ImportDone done;
    std::unordered_map<std::int32_t, cTask*> byId;
    std::size_t listed = 0;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        ++listed;
    byId.reserve(listed + plan.tasks.size());
    for (cTask* t = FirstTask(TaskList); t; t = t->next)
        byId.emplace(t->record.id, t);
    // New ids from `firstId` up, past those in use.
    std::int32_t nextId = firstId;
    for (ImportedTask& task : plan.tasks) {
        if (task.updates && byId.contains(task.record.id))
            continue;
        task.updates = false;
        if (task.keepsId && task.record.id != 0 && !byId.contains(task.record.id)) {
            byId.emplace(task.record.id, nullptr);
            continue;
        }
        while (byId.contains(nextId))
            nextId = nextId == INT32_MAX ? 1 : nextId + 1;
        task.record.id = nextId;
        byId.emplace(nextId, nullptr);
    }

    // Memos: our own copies as they are, descriptions made RTF in one batch.
    std::vector<std::string> texts;
    std::vector<std::size_t> textOf;
    for (std::size_t i = 0; i < plan.tasks.size(); ++i)
        if (!plan.tasks[i].rtf && plan.tasks[i].description) {
            textOf.push_back(i);
            texts.push_back(*plan.tasks[i].description);
        }
    std::vector<std::vector<unsigned char>> rtfs;
    if (!texts.empty())
        rtfs = memoFiles(texts);
    for (std::size_t k = 0; k < textOf.size() && k < rtfs.size(); ++k)
        plan.tasks[textOf[k]].rtf = std::move(rtfs[k]);

    // The files, written in one batch before any task is in the list: the memos, then each
    // month's ticks.
    std::vector<WholeFileWrite> writes;
    std::map<DayNumber, std::vector<CheckMarkRecord>> ticks; // by the month's first day
    for (ImportedTask& task : plan.tasks) {
        if (task.rtf) {
            const std::filesystem::path path = MemoPath(task.record.id);
            std::optional<std::vector<unsigned char>> before;
            if (task.updates) {
                ReadResult old = ReadFileWhole(path, std::size_t { 64 } << 20);
                if (old.state == InputFile::State::Open)
                    before = std::move(old.bytes);
            }
            writes.push_back({ path, *task.rtf });
            done.memosBefore.emplace_back(path, std::move(before));
        }
        for (const DayNumber day : task.ticks) {
            const CivilDate c = DecodeDate(day);
            const DayNumber first = EncodeDate(c.year, c.month, 1);
            const MonthLayout layout = MonthLayout::Of(MakeDateTime(first, 1.0));
            ticks[first].push_back({ layout.CellOfDay(c.day), task.record.id });
        }
    }
    // Each month's file once: its records, then the new ones, by cell.
    std::vector<std::vector<unsigned char>> months;
    months.reserve(ticks.size());
    for (auto& [first, added] : ticks) {
        const std::filesystem::path path = DataPath(CheckFileName(MakeDateTime(first, 1.0)));
        ReadResult old = ReadFileWhole(path, MaxCheckMarkRecords * CheckMarkRecordSize);
        if (old.state == InputFile::State::Refused) {
            done.failures.push_back(old.error);
            continue;
        }
        std::vector<CheckMarkRecord> records = DecodeCheckMarks(old.bytes);
        for (const CheckMarkRecord& r : added)
            if (std::find(records.begin(), records.end(), r) == records.end())
                records.push_back(r);
        std::stable_sort(records.begin(), records.end(),
            [](const CheckMarkRecord& a, const CheckMarkRecord& b) { return a.cell < b.cell; });
        months.push_back(EncodeCheckMarks(records));
        writes.push_back({ path, months.back() });
        done.memosBefore.emplace_back(path,
            old.state == InputFile::State::Open ? std::optional(std::move(old.bytes))
                                                : std::nullopt);
    }
    std::size_t replaced = 0;
    if (const FileResult written = WriteFilesWhole(writes, &replaced); !written) {
        done.memosBefore.resize(replaced);
        RestoreMemos(done);
        done.memosBefore.clear();
        done.error = written.error;
        done.failures.push_back(written.error); // for callers that tell only the failures
        return done;
    }

    // New nodes go after the last: from there finding the tail takes no walk through the list.
    cTask* tail = TaskList;
    while (tail && tail->next)
        tail = tail->next;
    for (ImportedTask& task : plan.tasks) {
        const std::int32_t id = task.record.id;
        if (task.updates) {
            byId[id]->record = task.record;
            ++done.updated;
        } else {
            tail = new cTask(task.record, tail);
            tail->record.id = id;
            if (!TaskList)
                TaskList = tail;
            byId[id] = tail;
            ++done.added;
        }
    }
    return done;
}

void RestoreMemos(const ImportDone& done)
{
    std::vector<WholeFileWrite> writes;
    std::vector<std::filesystem::path> removals;
    for (const auto& [path, before] : done.memosBefore) {
        if (before)
            writes.push_back({ path, *before });
        else
            removals.push_back(path);
    }
    (void)WriteFilesWhole(writes);
    (void)RemoveFilesIfPresent(removals);
}

std::vector<std::string> ImportSummary(const ImportPlan& plan, const ImportDone& done)
{
    std::vector<std::string> lines;
    const std::size_t imported = done.added + done.updated;
    lines.push_back("Imported " + std::to_string(imported) + (imported == 1 ? " task" : " tasks")
        + (done.updated > 0 ? " (" + std::to_string(done.updated) + " updated)" : "") + ".");
    for (const Renamed& r : plan.renamed)
        lines.push_back(
            "Renamed \"" + r.summary + "\" to \"" + Cp1252ToUtf8(r.name) + "\": " + r.how + ".");
    if (!plan.refused.empty())
        lines.push_back("Not imported: " + std::to_string(plan.refused.size()) + ".");
    for (const Refusal& r : plan.refused)
        lines.push_back("Not imported: \"" + r.summary + "\": " + r.reason + ".");
    for (const std::string& failure : done.failures)
        lines.push_back("Not written: " + failure);
    return lines;
}

} // namespace tallowin::ical
