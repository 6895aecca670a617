/*
 * Turns a task's recurrence into iCalendar terms, keeps a lossless text copy of the same fields,
 * and builds and recognises the UIDs of exported tasks. ExportRule finds the first occurrence,
 * lets RuleText assemble the RRULE from the task's kind and flags, and adds the skipped days as
 * exclusions. RuleCopy and ReadRuleCopy are a pair and must keep the same field order and
 * separators. TaskIdOfUid relies on TaskUid giving the same text for the same id and calendar.
 */
#include "core/ical/IcalRule.h"

#include "core/ical/IcalText.h"
#include "core/store/Occurrence.h"
#include "core/text/Ansi.h"

#include <algorithm>
#include <charconv>

namespace tallowin::ical {

namespace {
    // Index 0 is Sunday, matching bit 0 of weekDays; weekdays counted from 1 need 1 taken off
    // first.
    constexpr std::string_view DayCodes[] = { "SU", "MO", "TU", "WE", "TH", "FR", "SA" };

    void AppendNumber(std::string& out, long long value)
    {
        // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run
        // out of room and ec needs no test.
        char text[24];
        const auto [end, ec] = std::to_chars(std::begin(text), std::end(text), value);
        out.append(text, end);
    }

    void AppendPart(std::string& out, std::string_view key, long long value)
    {
        out += ';';
        out += key;
        out += '=';
        AppendNumber(out, value);
    }

    std::string RuleText(const TaskRecord& t)
    {
        const CivilDate start = DecodeDate(t.startDay);
        const int every = IntervalOf(t);
        std::string r;
        std::string byDay;
        switch (static_cast<OccurrenceKind>(t.kind)) {
        case OccurrenceKind::Daily:
        case OccurrenceKind::Weekly: {
            r = "FREQ=WEEKLY";
            // A Weekly task has its single day taken from startDay: Wednesday is 4, so 1 << 3
            // picks WE. A Daily task brings its own mask: 0x2A has bits 1, 3 and 5 set and gives
            // MO,WE,FR.
            const unsigned days = t.kind == static_cast<std::int8_t>(OccurrenceKind::Daily)
                ? t.weekDays & 0x7FU
                : 1U << (DayOfWeek(t.startDay) - 1);
            for (int d = 0; d < 7; ++d)
                if ((days >> static_cast<unsigned>(d)) & 1U) {
                    byDay += byDay.empty() ? "" : ",";
                    byDay += DayCodes[d];
                }
            break;
        }
        case OccurrenceKind::Monthly:
        case OccurrenceKind::OnThe:
            r = "FREQ=MONTHLY";
            break;
        case OccurrenceKind::Yearly:
            r = "FREQ=YEARLY";
            break;
        default:
            return {};
        }
        // UNTIL is inclusive in iCalendar, so endDay may itself be an occurrence.
        if (!HasNoEnd(t)) {
            r += ";UNTIL=";
            AppendDate(r, t.endDay);
        }
        if (every > 1)
            AppendPart(r, "INTERVAL", every);
        if (t.kind == static_cast<std::int8_t>(OccurrenceKind::Monthly)) {
            // LastDayOfMonth wins when both flags are set. BYMONTHDAY=31 alone would pass over the
            // shorter months, hence the set built for OrLastDay: day 30 gives 28,29,30, from which
            // April takes 30 and a 28-day February takes 28. Up to day 28 the plain form is
            // enough, as every month has that day.
            if (t.recurFlags & RecurFlag::LastDayOfMonth) {
                r += ";BYMONTHDAY=-1";
            } else if ((t.recurFlags & RecurFlag::OrLastDay) && start.day > 28) {
                // The last of 28..d that the month has: day d, or the month's last day.
                r += ";BYMONTHDAY=28";
                for (int d = 29; d <= start.day; ++d) {
                    r += ',';
                    AppendNumber(r, d);
                }
                r += ";BYSETPOS=-1";
            } else {
                AppendPart(r, "BYMONTHDAY", start.day);
            }
        } else if (t.kind == static_cast<std::int8_t>(OccurrenceKind::OnThe)) {
            r += ";BYDAY=";
            // The ordinal stands directly before the day code: weekOrdinal 2 with ordinalWeekday 3
            // gives 2TU.
            AppendNumber(r, (t.recurFlags & RecurFlag::LastWeekday) ? -1 : t.weekOrdinal);
            r += DayCodes[t.ordinalWeekday - 1];
        } else if (t.kind == static_cast<std::int8_t>(OccurrenceKind::Yearly)) {
            // A start on 29 February recurs in leap years only, since iCalendar ignores dates that
            // do not exist.
            AppendPart(r, "BYMONTH", start.month);
            AppendPart(r, "BYMONTHDAY", start.day);
        } else {
            // The week start matters once INTERVAL is above 1: with iCalendar's default of Monday,
            // a Sunday would belong to the week of the Monday before it and could fall in a week
            // that is left out.
            r += ";BYDAY=" + byDay;
            // Weeks of several days are grouped from Sunday, as the task counts them.
            r += ";WKST=SU";
        }
        return r;
    }

    // Takes a number off the front of text. On failure, overflow included, both text and value
    // stay as they were.
    bool ReadNumber(std::string_view& text, long long& value)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc {})
            return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        return true;
    }

    bool IsUidByte(unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '.';
    }
} // namespace

ExportedRule ExportRule(const TaskRecord& task)
{
    ExportedRule out;
    const std::optional<DayNumber> first = FirstOccurrence(task);
    if (!first) {
        out.start = task.startDay;
        out.excluded.push_back(task.startDay);
        return out;
    }
    // iCalendar counts DTSTART as an instance even when the rule does not match it, so it has to
    // be a day the task really occurs on. RuleText still takes the weekday or day of the month
    // from startDay.
    out.start = *first;
    if (!IsRecurring(task))
        return out;
    out.rrule = RuleText(task);
    const std::span<const DayNumber> skipped = SkippedDays(task);
    out.excluded.assign(skipped.begin(), skipped.end());
    std::sort(out.excluded.begin(), out.excluded.end());
    return out;
}

std::string RuleCopy(const TaskRecord& t)
{
    std::string out;
    const long long fields[] = { t.kind, t.startDay, t.endDay, t.weekDays, t.weekOrdinal,
        t.ordinalWeekday, t.recurFlags, t.interval, t.reservedInt };
    // A task with skipped days 107 and 114 may give 1;100;200;0;0;0;0;1;0;107.114. The semicolon
    // after the ninth field is written even when no skipped days follow, and ReadRuleCopy insists
    // on it.
    for (const long long field : fields) {
        if (!out.empty())
            out += ';';
        AppendNumber(out, field);
    }
    out += ';';
    const std::span<const DayNumber> skipped = SkippedDays(t);
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (i > 0)
            out += '.';
        AppendNumber(out, skipped[i]);
    }
    return out;
}

bool ReadRuleCopy(std::string_view text, TaskRecord& into)
{
    long long f[9];
    for (long long& field : f) {
        if (!ReadNumber(text, field) || text.empty() || text.front() != ';')
            return false;
        text.remove_prefix(1);
    }
    const auto fits = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
    // Each range is that of the field it goes to, so the casts below keep the value. Nothing has
    // been written to the record up to here.
    if (!fits(f[0], -128, 127) || !fits(f[1], 0, NoEndDay) || !fits(f[2], 0, NoEndDay)
        || !fits(f[3], 0, 255) || !fits(f[4], -128, 127) || !fits(f[5], -128, 127)
        || !fits(f[6], 0, 255) || !fits(f[7], 0, 255) || !fits(f[8], INT32_MIN, INT32_MAX))
        return false;
    into.kind = static_cast<std::int8_t>(f[0]);
    into.startDay = static_cast<DayNumber>(f[1]);
    into.endDay = static_cast<DayNumber>(f[2]);
    into.weekDays = static_cast<std::uint8_t>(f[3]);
    into.weekOrdinal = static_cast<std::int8_t>(f[4]);
    into.ordinalWeekday = static_cast<std::int8_t>(f[5]);
    into.recurFlags = static_cast<std::uint8_t>(f[6]);
    into.interval = static_cast<std::uint8_t>(f[7]);
    into.reservedInt = static_cast<std::int32_t>(f[8]);
    into.skipCount = 0;
    into.skipped = {};
    while (!text.empty()) {
        long long day = 0;
        // The count is tested before the write, so an entry beyond MaxSkippedDays is refused
        // rather than stored.
        if (!ReadNumber(text, day) || !fits(day, 0, NoEndDay) || into.skipCount >= MaxSkippedDays)
            return false;
        into.skipped.Change()[into.skipCount++] = static_cast<DayNumber>(day);
        if (!text.empty()) {
            // A dot must be followed by another day, so a trailing one is refused.
            if (text.front() != '.' || text.size() == 1)
                return false;
            text.remove_prefix(1);
        }
    }
    into.skipped.Trim();
    return true;
}

std::string TaskUid(std::int32_t id, std::string_view calendarCp1252)
{
    std::string uid;
    AppendNumber(uid, id);
    uid += '-';
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : Cp1252ToUtf8(calendarCp1252)) {
        // Unsigned, so that bytes from 0x80 up give valid indexes into hex. A calendar named é
        // becomes %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUidByte(byte)) {
            uid += c;
        } else {
            uid += '%';
            uid += hex[byte >> 4U];
            uid += hex[byte & 0xFU];
        }
    }
    uid += "@tallowin";
    return uid;
}

std::optional<std::int32_t> TaskIdOfUid(std::string_view uid, std::string_view calendarCp1252)
{
    long long id = 0;
    std::string_view rest = uid;
    if (rest.empty() || rest.front() == '+' || !ReadNumber(rest, id) || id < INT32_MIN
        || id > INT32_MAX)
        return std::nullopt;
    // Rebuilding the whole UID checks calendar, escapes and suffix in one comparison. It also
    // refuses other spellings of the id: 007 reads as 7, and the rebuilt text then differs.
    const std::string expected = TaskUid(static_cast<std::int32_t>(id), calendarCp1252);
    if (uid != expected)
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

} // namespace tallowin::ical
