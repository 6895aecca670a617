// Export: the days each exported component gives, expanded by libical itself, are the days the
// core's rules give; the file is one VCALENDAR of folded CR LF lines.
#include "core/ical/IcalExport.h"

#include "core/ical/IcalText.h"
#include "core/month/CheckMarks.h"
#include "core/store/Occurrence.h"
#include "ical/IcalTestSupport.h"
#include "support/TaskFiles.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// Sends task records through ExportCalendar and checks the text twice: parsed back by libical for
// its meaning, and octet by octet for its form. The tasks go into the global TaskList with
// AppendTask, which the exporter then reads, so a test opens its IcalFolder and appends before it
// exports. In the recurrence test the events are matched to the table by position, so the export
// has to keep the list's order. The last two tests need no calendar and call the folding and
// Base64 helpers directly.
DayNumber D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// The exporter hands over a batch of memo files and takes back one text for each, matched by
// position, so even empty texts must come in the same number.
std::vector<std::string> NoMemos(const std::vector<std::vector<unsigned char>>& files)
{
    return std::vector<std::string>(files.size());
}

struct Case {
    const char* what;
    TaskRecord task;
};

// Works on its own copy of the record. The flags replace those MakeTask set instead of being added
// to them, and SkipDay's answer is ignored because one row also skips 7 January 2025, a Tuesday in
// a Monday series.
TaskRecord With(TaskRecord r, std::uint8_t flags, int every = 1, std::vector<DayNumber> skips = {})
{
    r.recurFlags = flags;
    SetInterval(r, every);
    for (const DayNumber day : skips)
        (void)SkipDay(r, day);
    return r;
}

// Weekday masks count from Sunday in bit 0: 0x41 is Sunday and Saturday, 0x52 is bits 1, 4 and 6,
// so Monday, Thursday and Saturday. The last two arguments of an OnThe task are the week and the
// weekday, with Sunday as 1, so 4, 5 is the fourth Thursday. Rows whose days are all skipped or
// never chosen stay in, since they too must give an event.
std::vector<Case> Table()
{
    using K = OccurrenceKind;
    // Lies before the end of the compared window, so an event that ran on past its end would show
    // extra days.
    const DayNumber end = D(2031, 6, 30);
    return {
        { "once", MakeTask(1, "Dentist visit", D(2026, 3, 4), D(2027, 3, 4), K::Once) },
        { "31st of the month", MakeTask(2, "Month end", D(2025, 1, 31), end, K::Monthly) },
        { "30th of the month", MakeTask(3, "Thirtieth", D(2025, 4, 30), end, K::Monthly) },
        { "29 February", MakeTask(4, "Leap day", D(2024, 2, 29), NoEndDay, K::Yearly) },
        { "4th Thursday", MakeTask(5, "Fourth Thu", D(2025, 11, 27), end, K::OnThe, 0, 4, 5) },
        { "last Friday",
            With(MakeTask(6, "Last Friday", D(2025, 10, 31), end, K::OnThe, 0, 4, 6),
                RecurFlag::LastWeekday) },
        { "every 2 weeks", With(MakeTask(7, "Fortnight", D(2025, 12, 17), end, K::Weekly), 0, 2) },
        { "weekly, no end", MakeTask(8, "Weekly on", D(2024, 1, 1), NoEndDay, K::Weekly) },
        { "weekends", MakeTask(9, "Weekends", D(2025, 1, 1), end, K::Daily, 0x41) },
        { "chosen weekdays every 2 weeks",
            With(MakeTask(10, "Mon Thu Sat", D(2025, 12, 16), end, K::Daily, 0x52), 0, 2) },
        { "weekdays every 3 weeks from a Saturday",
            With(MakeTask(11, "Sun and Mon", D(2025, 12, 20), end, K::Daily, 0x03), 0, 3) },
        { "every 3 months",
            With(MakeTask(12, "Quarterly", D(2025, 2, 15), end, K::Monthly), 0, 3) },
        { "31st every 2 months",
            With(MakeTask(13, "Odd months", D(2025, 1, 31), end, K::Monthly), 0, 2) },
        { "every 2 years",
            With(MakeTask(14, "Biennial", D(2024, 7, 4), NoEndDay, K::Yearly), 0, 2) },
        { "29 February every 3 years",
            With(MakeTask(15, "Rare leap", D(2024, 2, 29), NoEndDay, K::Yearly), 0, 3) },
        { "last day of the month",
            With(MakeTask(16, "Last day", D(2025, 1, 31), end, K::Monthly),
                RecurFlag::LastDayOfMonth) },
        { "last day every 2 months",
            With(MakeTask(17, "Last, every 2", D(2025, 2, 28), end, K::Monthly),
                RecurFlag::LastDayOfMonth, 2) },
        { "29th or the last day",
            With(MakeTask(18, "Twenty-ninth", D(2025, 1, 29), end, K::Monthly),
                RecurFlag::OrLastDay) },
        { "30th or the last day",
            With(MakeTask(19, "Thirtieth or", D(2025, 1, 30), end, K::Monthly),
                RecurFlag::OrLastDay) },
        { "31st or the last day, every 5 months",
            With(MakeTask(20, "Pay day", D(2025, 1, 31), end, K::Monthly), RecurFlag::OrLastDay,
                5) },
        { "15th with the or-last-day flag",
            With(
                MakeTask(21, "Fifteenth", D(2025, 1, 15), end, K::Monthly), RecurFlag::OrLastDay) },
        { "last Sunday every 2 months",
            With(MakeTask(22, "Last Sunday", D(2025, 11, 30), end, K::OnThe, 0, 4, 1),
                RecurFlag::LastWeekday, 2) },
        { "skipped days, the first among them",
            With(MakeTask(23, "With skips", D(2025, 1, 6), end, K::Weekly), 0, 1,
                { D(2025, 1, 6), D(2025, 2, 3), D(2026, 12, 28), D(2025, 1, 7) }) },
        { "ends on a day it does not occur",
            MakeTask(24, "Short run", D(2025, 1, 6), D(2025, 3, 5), K::Weekly) },
        { "no weekday chosen", MakeTask(25, "Never ever", D(2025, 1, 6), end, K::Daily, 0) },
        { "ends before its first day",
            MakeTask(26, "Too short", D(2025, 1, 1), D(2025, 1, 20), K::Monthly) },
        { "every day but skipped",
            With(MakeTask(27, "All skipped", D(2025, 1, 6), D(2025, 1, 7), K::Daily, 0x7F), 0, 1,
                { D(2025, 1, 6), D(2025, 1, 7) }) },
    };
}

// Parses the export and gives its VEVENTs by UID.
struct Parsed {
    // The deleter is a plain function pointer, so it has to be given here; a default-constructed
    // pointer would not compile without it.
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> root { nullptr, icalcomponent_free };
    // Borrowed from root's tree: they are valid only while root lives.
    std::vector<icalcomponent*> events;
};

// Text libical cannot parse leaves root null and events empty, so the caller's count check fails
// instead of a null pointer being followed. The walk uses a cursor kept inside the component, and
// takes only its direct children.
Parsed Parse(const std::string& ics)
{
    Parsed p;
    p.root.reset(icalparser_parse_string(ics.c_str()));
    if (p.root)
        for (icalcomponent* c
             = icalcomponent_get_first_component(p.root.get(), ICAL_VEVENT_COMPONENT);
             c; c = icalcomponent_get_next_component(p.root.get(), ICAL_VEVENT_COMPONENT))
            p.events.push_back(c);
    return p;
}

TEST(IcalExport, ShouldGiveExactlyTheTasksDaysWhenLibicalExpandsIt)
{
    const IcalFolder open;
    const std::vector<Case> table = Table();
    for (const Case& c : table)
        AppendTask(c.task);
    const ical::ExportResult result = ical::ExportCalendar(TaskList, NoMemos, "20261219T120000Z");
    const Parsed parsed = Parse(result.ics);
    ASSERT_EQ(parsed.events.size(), table.size());
    // Starts before the earliest task, 1 January 2024, and ends after the latest end day. It also
    // bounds the tasks with no end, which would otherwise give days without limit; both sides are
    // cut to it alike.
    const DayNumber from = D(2023, 1, 1), to = D(2033, 12, 31);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].what);
        std::set<DayNumber> ours;
        for (DayNumber day = from; day <= to; ++day)
            if (OccursOnDay(table[i].task, day))
                ours.insert(day);
        EXPECT_EQ(ExpandedDays(parsed.events[i], from, to), ours);
        // libical marks what it cannot read with error properties instead of failing, so a damaged
        // event could still parse; the count brings that to light.
        EXPECT_EQ(icalcomponent_count_errors(parsed.events[i]), 0);
    }
}

TEST(IcalExport, ShouldWriteFoldedCrLfLinesWithEscapedTextAndTheTicks)
{
    // Split in two because a hex escape takes in every hex digit after it, and the b that follows
    // is one.
    const IcalFolder open("T\xFC"
                          "bingen"); // Windows-1252
    TaskRecord task = MakeTask(
        1797451602, "Caf\xE9, tea; \\ more", D(2026, 12, 1), NoEndDay, OccurrenceKind::Weekly);
    AppendTask(task);
    // A tick on 8 December (an occurrence) and on 9 December (none: left out).
    const DateTime december = MakeDateTime(D(2026, 12, 1), 1.0);
    // A tick is stored as a cell of the month's grid and not as a date, so the layout must be that
    // of the month whose file is written.
    const MonthLayout layout = MonthLayout::Of(december);
    const CheckMarkRecord ticks[]
        = { { layout.CellOfDay(8), task.id }, { layout.CellOfDay(9), task.id } };
    ASSERT_TRUE(WriteCheckMarks(DataPath(CheckFileName(december)), ticks));
    // UTF-8, unlike the task name. The 200 letters force several folds, the quotes, comma and line
    // break try the escaping, and the end holds a two-octet and a three-octet character.
    const std::string memo
        = "Line one, with \"quotes\"\n" + std::string(200, 'x') + "\xC3\xA9\xE2\x82\xAC";
    // No memo file is written here; the callback ignores the bytes it gets and answers with the
    // same text for each.
    const ical::ExportResult result = ical::ExportCalendar(
        TaskList,
        [&](const std::vector<std::vector<unsigned char>>& files) {
            return std::vector<std::string>(files.size(), memo);
        },
        "20261219T120000Z");
    const std::string& ics = result.ics;
    // Every line ends with CR LF and takes at most 75 octets; no fold splits a UTF-8 sequence.
    std::size_t at = 0;
    while (at < ics.size()) {
        const std::size_t end = ics.find("\r\n", at);
        // Has to stop the test: npos plus 2 wraps round to 1, and the loop would start over
        // without end.
        ASSERT_NE(end, std::string::npos);
        // The count leaves out the CR LF but takes in the space that opens a continuation line.
        EXPECT_LE(end - at, 75U);
        EXPECT_EQ(ics.substr(at, end - at).find('\n'), std::string::npos);
        if (end + 2 < ics.size() && ics[end + 2] == ' ') {
            // UTF-8 continuation bytes have 10 as their top bits: in "\xC3\xA9" the second gives
            // 0xA9 & 0xC0 = 0x80. One of these right after the fold's space would mean a split
            // character.
            EXPECT_NE(static_cast<unsigned char>(ics[end + 3]) & 0xC0, 0x80);
        }
        at = end + 2;
    }
    EXPECT_NE(ics.find("SUMMARY:Caf\xC3\xA9\\, tea\\; \\\\ more\r\n"), std::string::npos);
    // The calendar's name is part of the UID, turned to UTF-8 and percent-encoded, so 0xFC becomes
    // %C3%BC.
    EXPECT_NE(ics.find("UID:1797451602-T%C3%BCbingen@tallowin\r\n"), std::string::npos);
    // The CR LF straight after the date shows that no second day follows in the same value.
    EXPECT_NE(ics.find("X-TALLOWIN-DONE;VALUE=DATE:20261208\r\n"), std::string::npos);
    const Parsed parsed = Parse(ics);
    ASSERT_EQ(parsed.events.size(), 1U);
    // libical unfolds and unescapes, so the memo must come back exactly as it was given.
    EXPECT_EQ(std::string(icalcomponent_get_description(parsed.events[0])), memo);
    EXPECT_EQ(
        std::string(icalcomponent_get_summary(parsed.events[0])), "Caf\xC3\xA9, tea; \\ more");
}

TEST(IcalExport, ShouldFoldAtOctetsNeverInsideACharacter)
{
    // 36 two-octet characters after "DESCRIPTION:" put the 75th octet inside one.
    std::string line = "DESCRIPTION:";
    for (int i = 0; i < 40; ++i)
        line += "\xC3\xA9";
    std::string out;
    ical::AppendFoldedLine(out, line);
    // The name takes 12 octets and 31 characters take 62, which makes 74. The next character would
    // fill octets 75 and 76, so the line breaks one short of the limit, and 74 plus CR LF is the
    // 76 compared.
    EXPECT_EQ(out.substr(0, 76), line.substr(0, 74) + "\r\n");
    EXPECT_EQ(out.substr(76, 1), " ");
    std::string unfolded = out;
    // Each fold is CR LF and one space, three octets. The CR LF that ends the line has no space
    // after it and stays.
    for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;)
        unfolded.erase(at, 3);
    EXPECT_EQ(unfolded, line + "\r\n");
}

TEST(IcalExport, ShouldKeepBytesThroughBase64)
{
    std::vector<unsigned char> bytes;
    // Lengths from 1 to 300 meet each remainder by three, and so each form of padding. As 7 is
    // odd, the first 256 steps give every byte value once, zero included.
    for (int n = 0; n < 300; ++n) {
        bytes.push_back(static_cast<unsigned char>(n * 7));
        const auto decoded = ical::Base64Decode(ical::Base64Encode(bytes));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(*decoded, bytes);
    }
    // Four characters, a proper length, so it is the exclamation mark outside the alphabet that
    // gets it refused.
    EXPECT_FALSE(ical::Base64Decode("ab!c"));
}

} // namespace
