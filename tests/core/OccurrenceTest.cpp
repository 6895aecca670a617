// GCC 12's optimiser takes the defaulted vectors of these tables' aggregates for uninitialised
// (a false warning of -Wmaybe-uninitialized at -O2 and above); every member has its initialiser.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "core/store/Occurrence.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "support/TaskFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

DayNumber D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// Every day from `from` to `to` on which the task occurs.
std::vector<DayNumber> Occurrences(const TaskRecord& task, DayNumber from, DayNumber to)
{
    std::vector<DayNumber> days;
    for (DayNumber d = from; d <= to; ++d)
        if (OccursOn(task, MakeDateTime(d, 1.0)))
            days.push_back(d);
    return days;
}

// The rules as a user reads them, checked one day at a time and written apart from the core's
// own helpers: only the calendar arithmetic (DecodeDate, DayOfWeek) is shared.
bool PlainlyOccurs(const TaskRecord& t, DayNumber day)
{
    if (t.kind == static_cast<std::int8_t>(OccurrenceKind::Once))
        return day == t.startDay;
    if (day < t.startDay || day > t.endDay)
        return false;
    const CivilDate date = DecodeDate(day);
    const CivilDate start = DecodeDate(t.startDay);
    const int weekday = DayOfWeek(day);
    switch (t.kind) {
    case 1: // on the ticked weekdays
        return (t.weekDays & (1 << (weekday - 1))) != 0;
    case 2: // every seventh day from the first
        return (day - t.startDay) % 7 == 0;
    case 3: // on the first date's day of the month
        return date.day == start.day;
    case 4: { // the n-th such weekday: count the same weekdays of the month up to this day
        if (weekday != t.ordinalWeekday || t.weekOrdinal < 1 || t.weekOrdinal > 4)
            return false; // a fifth or a zeroth weekday never occurs
        int nth = 0;
        for (int d = date.day; d >= 1; d -= 7)
            ++nth;
        return nth == t.weekOrdinal;
    }
    case 5: // on the first date's day and month
        return date.day == start.day && date.month == start.month;
    default:
        return false;
    }
}

struct RuleCase {
    const char* what;
    TaskRecord task;
    DayNumber from, to;
    std::vector<DayNumber> expected;
};

} // namespace

TEST(Occurrence, EachKindOccursOnItsListedDates)
{
    using K = OccurrenceKind;
    const RuleCase cases[] = {
        { "once ignores an end before its start", MakeTask(1, "Once", 39315, 39300, K::Once),
            D(2007, 8, 1), D(2007, 9, 30), { 39315 } },
        { "daily on Sunday and Saturday only",
            MakeTask(1, "Daily", D(2007, 8, 20), D(2007, 8, 26), K::Daily, 65), D(2007, 8, 1),
            D(2007, 9, 30), { D(2007, 8, 25), D(2007, 8, 26) } },
        { "daily with no weekday ticked",
            MakeTask(1, "Daily", D(2007, 8, 20), D(2007, 8, 26), K::Daily, 0), D(2007, 8, 1),
            D(2007, 9, 30), {} },
        { "daily skips a first day on an unticked weekday",
            MakeTask(1, "Daily", D(2007, 8, 21), D(2007, 8, 23), K::Daily, 0x7F & ~(1 << 2)),
            D(2007, 8, 1), D(2007, 8, 31), { D(2007, 8, 22), D(2007, 8, 23) } },
        { "weekly every seven days to the end",
            MakeTask(1, "Weekly", D(2007, 8, 21), D(2007, 9, 11), K::Weekly), D(2007, 8, 1),
            D(2007, 10, 31), { D(2007, 8, 21), D(2007, 8, 28), D(2007, 9, 4), D(2007, 9, 11) } },
        { "monthly on the 31st skips short months",
            MakeTask(1, "Monthly", D(2007, 1, 31), D(2007, 12, 31), K::Monthly), D(2007, 1, 1),
            D(2008, 3, 31),
            { D(2007, 1, 31), D(2007, 3, 31), D(2007, 5, 31), D(2007, 7, 31), D(2007, 8, 31),
                D(2007, 10, 31), D(2007, 12, 31) } },
        { "fourth Thursday of November",
            MakeTask(1, "OnThe", D(2007, 11, 1), D(2007, 11, 30), K::OnThe, 0, 4, 5),
            D(2007, 11, 1), D(2007, 11, 30), { D(2007, 11, 22) } },
        { "first Thursday of November",
            MakeTask(1, "OnThe", D(2007, 11, 1), D(2007, 11, 30), K::OnThe, 0, 1, 5),
            D(2007, 11, 1), D(2007, 11, 30), { D(2007, 11, 1) } },
        { "second Monday of a month beginning on a Monday",
            MakeTask(1, "OnThe", D(2007, 10, 1), D(2007, 10, 31), K::OnThe, 0, 2, 2),
            D(2007, 10, 1), D(2007, 10, 31), { D(2007, 10, 8) } },
        { "on the: a first date off the rule is no occurrence",
            MakeTask(1, "OnThe", D(2007, 11, 2), D(2007, 12, 31), K::OnThe, 0, 1, 5),
            D(2007, 11, 1), D(2007, 12, 31), { D(2007, 12, 6) } },
        { "yearly on 29 February only in leap years",
            MakeTask(1, "Yearly", D(2008, 2, 29), D(2012, 12, 31), K::Yearly), D(2008, 1, 1),
            D(2013, 12, 31), { D(2008, 2, 29), D(2012, 2, 29) } },
        { "a recurring task ending before it starts never occurs",
            MakeTask(1, "Weekly", D(2007, 8, 21), D(2007, 8, 20), K::Weekly), D(2007, 8, 1),
            D(2007, 9, 30), {} },
        { "years far from 1970 and 2038 work",
            MakeTask(1, "Yearly", D(1, 3, 1), D(9999, 12, 31), K::Yearly), D(9999, 1, 1),
            D(9999, 12, 31), { D(9999, 3, 1) } },
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(Occurrences(c.task, c.from, c.to), c.expected) << c.what;

    // September 2007 begins on a Saturday: its n-th Friday is the 7n-th, the last day of the
    // month's n-th week.
    for (int n = 1; n <= 4; ++n) {
        const TaskRecord friday = MakeTask(
            1, "OnThe", D(2007, 9, 1), D(2007, 9, 30), K::OnThe, 0, static_cast<std::int8_t>(n), 6);
        EXPECT_EQ(Occurrences(friday, D(2007, 9, 1), D(2007, 9, 30)),
            std::vector<DayNumber> { D(2007, 9, 7 * n) })
            << "Friday number " << n;
    }
}

TEST(Occurrence, UnknownKindsNeverOccur)
{
    for (const int kind : { 6, 7, 127, -1, -128 }) {
        TaskRecord t
            = MakeTask(1, "Strange", D(2007, 1, 1), D(2007, 12, 31), OccurrenceKind::Daily, 0x7F);
        t.kind = static_cast<std::int8_t>(kind);
        EXPECT_TRUE(Occurrences(t, D(2006, 12, 1), D(2008, 1, 31)).empty()) << "kind " << kind;
    }
}

// Ordinals outside 1..4 and weekdays outside 1..7 only come from foreign files. They never
// occur. (Scanning 31 days from the 1st would, for instance, make a "fifth Thursday" fall on
// Thursday 1 February 2007, by counting 1 March; that is no rule a user could have meant.)
TEST(Occurrence, OnTheWithOutOfRangeParametersNeverOccurs)
{
    struct Bad {
        std::int8_t ordinal, weekday;
    };
    for (const Bad b :
        { Bad { 5, 5 }, Bad { 0, 5 }, Bad { -1, 5 }, Bad { 2, 0 }, Bad { 2, 8 }, Bad { 1, -3 } }) {
        const TaskRecord t = MakeTask(1, "OnThe", D(2000, 1, 1), D(2010, 12, 31),
            OccurrenceKind::OnThe, 0, b.ordinal, b.weekday);
        EXPECT_TRUE(Occurrences(t, D(2007, 1, 1), D(2007, 12, 31)).empty())
            << "ordinal " << int(b.ordinal) << " weekday " << int(b.weekday);
    }
}

TEST(Occurrence, TheMonthEvaluationAndTheDayRuleListExactlyWhatAPlainScanFinds)
{
    // Random tasks of every kind (and some foreign values) against months around them: each
    // cell must list, in list order, exactly the tasks that the plain day-by-day reading of the
    // rules accepts, and the single-day rule must agree with it.
    std::mt19937 random(20071121);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 400; ++i) {
        const DayNumber start = D(2007, 1, 1) + pick(0, 900);
        TaskRecord r = MakeTask(i, "Task " + std::to_string(i), start, start + pick(-40, 500),
            static_cast<OccurrenceKind>(pick(-1, 6)), static_cast<std::uint8_t>(pick(0, 127)),
            static_cast<std::int8_t>(pick(0, 5)), static_cast<std::int8_t>(pick(0, 8)));
        AppendTask(r);
    }
    for (int y = 2007; y <= 2009; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const DateTime first = MakeDateTime(D(y, m, 1), 1.0);
            const MonthLayout layout = MonthLayout::Of(first);
            const MonthCells cells = EvaluateMonth(TaskList, first);
            for (int cell = 0; cell < CellCount; ++cell) {
                std::vector<const cTask*> expected;
                if (const int day = layout.DayOfCell(cell))
                    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
                        const DayNumber date = layout.firstDay + day - 1;
                        const bool occurs = PlainlyOccurs(t->record, date);
                        ASSERT_EQ(OccursOn(t->record, MakeDateTime(date, 1.0)), occurs)
                            << "task " << t->record.id << " on " << y << "-" << m << "-" << day;
                        if (occurs)
                            expected.push_back(t);
                    }
                ASSERT_EQ(cells[static_cast<std::size_t>(cell)], expected)
                    << y << "-" << m << " cell " << cell;
            }
        }
    }
    ResetTaskListForTesting();
}

// The recurrence extensions: every N, the last weekday, the last day of the month, skipped
// days and no end, checked against a day-by-day walk written here, and as a reader that knows
// only the six kinds (PlainlyOccurs, which ignores the extension bytes) sees them.
namespace {

using K = OccurrenceKind;

struct Rule {
    OccurrenceKind kind;
    DayNumber start, end;
    std::uint8_t weekDays = 0;
    std::int8_t ordinal = 0, weekday = 0;
    int every = 1;
    std::uint8_t flags = 0;
    std::vector<DayNumber> skipped = {};
};

TaskRecord Make(const Rule& r)
{
    TaskRecord t
        = MakeTask(7, "Extended", r.start, r.end, r.kind, r.weekDays, r.ordinal, r.weekday);
    EXPECT_TRUE(SetInterval(t, r.every));
    t.recurFlags = r.flags;
    for (const DayNumber day : r.skipped)
        EXPECT_EQ(SkipDay(t, day), SkipChange::Done);
    return t;
}

// The rules as a user reads them, walking the calendar one day at a time from the first date
// and counting the Sundays, first days of months and New Year's days passed on the way. Shares
// only DecodeDate and DayOfWeek with the program.
std::vector<DayNumber> Walk(const TaskRecord& t, DayNumber from, DayNumber to)
{
    std::vector<DayNumber> days;
    if (t.kind == static_cast<std::int8_t>(K::Once)) {
        if (t.startDay >= from && t.startDay <= to)
            days.push_back(t.startDay);
        return days;
    }
    const int every = t.interval > 1 ? t.interval : 1;
    const CivilDate start = DecodeDate(t.startDay);
    int weeks = 0, months = 0, years = 0;
    for (DayNumber d = t.startDay; d <= std::min(to, t.endDay); ++d) {
        const CivilDate c = DecodeDate(d);
        const int weekday = DayOfWeek(d);
        if (d != t.startDay) {
            weeks += weekday == 1;
            months += c.day == 1;
            years += c.day == 1 && c.month == 1;
        }
        const bool lastDayOfMonth = DecodeDate(d + 1).day == 1;
        const bool lastOfItsWeekday = DecodeDate(d + 7).month != c.month;
        bool on = false;
        switch (static_cast<K>(t.kind)) {
        case K::Daily:
            on = weeks % every == 0 && ((t.weekDays >> (weekday - 1)) & 1);
            break;
        case K::Weekly:
            on = weeks % every == 0 && weekday == DayOfWeek(t.startDay);
            break;
        case K::Monthly:
            on = months % every == 0
                && ((t.recurFlags & RecurFlag::LastDayOfMonth) ? lastDayOfMonth
                                                               : c.day == start.day
                            || ((t.recurFlags & RecurFlag::OrLastDay) && lastDayOfMonth
                                && c.day < start.day));
            break;
        case K::OnThe: {
            int nth = 0;
            for (int x = c.day; x >= 1; x -= 7)
                ++nth;
            on = months % every == 0 && weekday == t.ordinalWeekday
                && ((t.recurFlags & RecurFlag::LastWeekday) ? lastOfItsWeekday
                                                            : nth == t.weekOrdinal);
            break;
        }
        case K::Yearly:
            on = years % every == 0 && c.day == start.day && c.month == start.month;
            break;
        default:
            break;
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(t.skipCount, MaxSkippedDays); ++i)
            on = on && t.skipped[i] != d;
        if (on && d >= from)
            days.push_back(d);
    }
    return days;
}

struct Named {
    const char* what;
    Rule rule;
};

// Rules over 2023 to 2030: leap years 2024 and 2028, months of 28 to 31 days.
const Named Rules[] = {
    { "every 2 weeks on Monday and Thursday from a Wednesday",
        { K::Daily, D(2026, 12, 16), NoEndDay, 0b0010010, 0, 0, 2 } },
    { "every 3 weeks on every day", { K::Daily, D(2023, 3, 9), D(2030, 1, 1), 0x7F, 0, 0, 3 } },
    { "every 2 weeks", { K::Weekly, D(2023, 1, 4), NoEndDay, 0, 0, 0, 2 } },
    { "every 5 weeks with two days skipped",
        { K::Weekly, D(2024, 2, 29), D(2029, 6, 1), 0, 0, 0, 5, 0,
            { D(2024, 4, 4), D(2025, 1, 16) } } },
    { "every 3 months from mid-month", { K::Monthly, D(2026, 11, 15), NoEndDay, 0, 0, 0, 3 } },
    { "monthly on the 31st or the last day",
        { K::Monthly, D(2023, 1, 31), NoEndDay, 0, 0, 0, 1, RecurFlag::OrLastDay } },
    { "monthly on the 30th or the last day, every 2 months",
        { K::Monthly, D(2023, 12, 30), D(2030, 12, 1), 0, 0, 0, 2, RecurFlag::OrLastDay } },
    { "the 29th without fall-back skips February but in leap years",
        { K::Monthly, D(2023, 1, 29), NoEndDay } },
    { "the last day of every month from mid-month",
        { K::Monthly, D(2023, 5, 17), NoEndDay, 0, 0, 0, 1, RecurFlag::LastDayOfMonth } },
    { "the last day of every 4th month",
        { K::Monthly, D(2024, 2, 1), NoEndDay, 0, 0, 0, 4, RecurFlag::LastDayOfMonth } },
    { "the last Friday",
        { K::OnThe, D(2023, 1, 1), NoEndDay, 0, 4, 6, 1, RecurFlag::LastWeekday } },
    { "the last Sunday, every 2 months, one skipped",
        { K::OnThe, D(2023, 2, 10), NoEndDay, 0, 4, 1, 2, RecurFlag::LastWeekday,
            { D(2023, 4, 30) } } },
    { "the 4th Saturday every 6 months", { K::OnThe, D(2023, 8, 20), NoEndDay, 0, 4, 7, 6 } },
    { "the 2nd Tuesday", { K::OnThe, D(2023, 1, 1), D(2027, 1, 1), 0, 2, 3 } },
    { "yearly on 29 February without end", { K::Yearly, D(2024, 2, 29), NoEndDay } },
    { "every 3 years", { K::Yearly, D(2023, 7, 31), NoEndDay, 0, 0, 0, 3 } },
    { "every 2 weeks ending before it starts",
        { K::Weekly, D(2025, 1, 1), D(2024, 1, 1), 0, 0, 0, 2 } },
    { "once ignores interval and skips",
        { K::Once, D(2025, 6, 6), D(2020, 1, 1), 0, 0, 0, 4, 0, { D(2025, 6, 6) } } },
};

// For the tests that fill TaskList: it is emptied however they end.
class RecurrenceInTheList : public ::testing::Test {
protected:
    void TearDown() override { ResetTaskListForTesting(); }
};

const DayNumber From = D(2023, 1, 1);
const DayNumber To = D(2030, 12, 31);

} // namespace

TEST(Recurrence, TheWalkItselfGivesTheDaysAUserExpects)
{
    struct Case {
        Rule rule;
        DayNumber to;
        std::vector<DayNumber> expected;
    };
    const Case cases[] = {
        // 16 December 2026 is a Wednesday; its week (13 to 19 December) is the first.
        { { K::Daily, D(2026, 12, 16), NoEndDay, 0b0010010, 0, 0, 2 }, D(2027, 1, 15),
            { D(2026, 12, 17), D(2026, 12, 28), D(2026, 12, 31), D(2027, 1, 11), D(2027, 1, 14) } },
        { { K::OnThe, D(2026, 1, 1), NoEndDay, 0, 4, 6, 1, RecurFlag::LastWeekday }, D(2026, 5, 31),
            { D(2026, 1, 30), D(2026, 2, 27), D(2026, 3, 27), D(2026, 4, 24), D(2026, 5, 29) } },
        { { K::Monthly, D(2024, 1, 15), NoEndDay, 0, 0, 0, 1, RecurFlag::LastDayOfMonth },
            D(2024, 4, 30), { D(2024, 1, 31), D(2024, 2, 29), D(2024, 3, 31), D(2024, 4, 30) } },
        { { K::Monthly, D(2023, 1, 31), NoEndDay, 0, 0, 0, 1, RecurFlag::OrLastDay },
            D(2023, 4, 30), { D(2023, 1, 31), D(2023, 2, 28), D(2023, 3, 31), D(2023, 4, 30) } },
        { { K::Monthly, D(2026, 11, 15), NoEndDay, 0, 0, 0, 3 }, D(2027, 6, 1),
            { D(2026, 11, 15), D(2027, 2, 15), D(2027, 5, 15) } },
        { { K::Yearly, D(2024, 2, 29), NoEndDay }, D(2032, 12, 31),
            { D(2024, 2, 29), D(2028, 2, 29), D(2032, 2, 29) } },
        { { K::Weekly, D(2026, 9, 1), NoEndDay, 0, 0, 0, 1, 0, { D(2026, 9, 15) } }, D(2026, 9, 30),
            { D(2026, 9, 1), D(2026, 9, 8), D(2026, 9, 22), D(2026, 9, 29) } },
    };
    for (const Case& c : cases) {
        const TaskRecord task = Make(c.rule);
        EXPECT_EQ(Walk(task, c.rule.start, c.to), c.expected) << DecodeDate(c.rule.start).year;
        EXPECT_EQ(Occurrences(task, c.rule.start, c.to), c.expected)
            << DecodeDate(c.rule.start).year;
    }
}

TEST(Recurrence, EachRuleOccursOnTheDaysTheWalkFindsOverEightYears)
{
    for (const Named& n : Rules) {
        const TaskRecord task = Make(n.rule);
        const std::vector<DayNumber> walked = Walk(task, From, To);
        EXPECT_EQ(Occurrences(task, From, To), walked) << n.what;

        // The next occurrence from a few days, and the first one.
        for (const DayNumber from : { n.rule.start, From, D(2024, 2, 29), D(2026, 12, 31) }) {
            const auto after = std::lower_bound(walked.begin(), walked.end(), from);
            const std::optional<DayNumber> expected
                = after == walked.end() ? std::nullopt : std::optional(*after);
            if (expected || n.rule.end <= To) {
                EXPECT_EQ(NextOccurrence(task, from), expected) << n.what << " from " << from;
            }
        }
    }
}

TEST_F(RecurrenceInTheList, TheMonthEvaluationListsWhatTheWalkFinds)
{
    // The rules above and random ones, in one list: every cell holds, in list order, the tasks
    // the walk puts on its day.
    std::vector<TaskRecord> tasks;
    for (const Named& n : Rules)
        tasks.push_back(Make(n.rule));
    std::mt19937 random(20261216);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 300; ++i) {
        Rule r { static_cast<K>(pick(0, 5)), D(2023, 1, 1) + pick(0, 1500), 0,
            static_cast<std::uint8_t>(pick(0, 127)), static_cast<std::int8_t>(pick(1, 4)),
            static_cast<std::int8_t>(pick(1, 7)), pick(1, 12),
            static_cast<std::uint8_t>(pick(0, 7)) };
        r.end = pick(0, 3) == 0 ? NoEndDay : r.start + pick(-10, 2000);
        for (int s = pick(0, 3); s > 0; --s)
            r.skipped.push_back(r.start + pick(0, 400));
        std::sort(r.skipped.begin(), r.skipped.end());
        r.skipped.erase(std::unique(r.skipped.begin(), r.skipped.end()), r.skipped.end());
        tasks.push_back(Make(r));
    }
    std::vector<std::vector<DayNumber>> walked;
    for (const TaskRecord& t : tasks) {
        AppendTask(t);
        walked.push_back(Walk(t, From, To));
    }
    for (DateTime month = MakeDateTime(From, 1.0); DayOf(month) <= To;) {
        const MonthLayout layout = MonthLayout::Of(month);
        const MonthCells cells = EvaluateMonth(TaskList, month);
        for (int cell = 0; cell < CellCount; ++cell) {
            std::vector<const cTask*> expected;
            if (const auto day = layout.DateOfCell(cell)) {
                std::size_t i = 0;
                for (const cTask* t = FirstTask(TaskList); t; t = t->next, ++i)
                    if (std::binary_search(walked[i].begin(), walked[i].end(), *day))
                        expected.push_back(t);
            }
            ASSERT_EQ(cells[static_cast<std::size_t>(cell)], expected)
                << layout.year << "-" << layout.month << " cell " << cell;
        }
        ASSERT_TRUE(ShiftMonth(month, 1));
    }
}

TEST_F(RecurrenceInTheList, NoEndIsOpenToTheLastSupportedMonth)
{
    EXPECT_EQ(NoEndDay, D(9999, 12, 31));
    const TaskRecord birthday = Make({ K::Yearly, D(2024, 2, 29), NoEndDay });
    EXPECT_TRUE(HasNoEnd(birthday));
    EXPECT_EQ(NextOccurrence(birthday, D(9999, 1, 1)), std::nullopt) << "9999 is no leap year";
    EXPECT_EQ(NextOccurrence(birthday, D(9995, 1, 1)), D(9996, 2, 29));
    const TaskRecord lastDay
        = Make({ K::Monthly, D(2026, 1, 1), NoEndDay, 0, 0, 0, 1, RecurFlag::LastDayOfMonth });
    EXPECT_TRUE(OccursOnDay(lastDay, D(9999, 12, 31)));
    EXPECT_EQ(NextOccurrence(lastDay, D(9999, 12, 2)), D(9999, 12, 31));
    AppendTask(lastDay);
    const DateTime month = MakeDateTime(D(9999, 12, 1), 1.0);
    const MonthCells cells = EvaluateMonth(TaskList, month);
    EXPECT_EQ(cells[static_cast<std::size_t>(MonthLayout::Of(month).CellOfDay(31))].size(), 1u);
}

TEST(Recurrence, ATaskThatOccursOnNoDayHasNoFirstOccurrence)
{
    struct Case {
        const char* what;
        Rule rule;
        std::optional<DayNumber> first;
    };
    const Case cases[] = {
        { "end before the first Monday", { K::Daily, D(2026, 12, 16), D(2026, 12, 20), 0b10 },
            std::nullopt },
        { "no weekday ticked", { K::Daily, D(2026, 12, 16), NoEndDay, 0 }, std::nullopt },
        { "the 2nd Monday, start after it, end before the next",
            { K::OnThe, D(2026, 12, 16), D(2027, 1, 10), 0, 2, 2 }, std::nullopt },
        { "every 2 months: January is not one of them",
            { K::OnThe, D(2026, 12, 16), D(2027, 2, 28), 0, 2, 2, 2 }, D(2027, 2, 8) },
        { "every 2 months: the next one is after the end",
            { K::OnThe, D(2026, 12, 16), D(2027, 2, 7), 0, 2, 2, 2 }, std::nullopt },
        { "its only day skipped",
            { K::Weekly, D(2026, 12, 16), D(2026, 12, 22), 0, 0, 0, 1, 0, { D(2026, 12, 16) } },
            std::nullopt },
        { "every day skipped but the fourth",
            { K::Weekly, D(2026, 1, 7), D(2026, 2, 28), 0, 0, 0, 2, 0,
                { D(2026, 1, 7), D(2026, 1, 21), D(2026, 2, 4) } },
            D(2026, 2, 18) },
        { "29 February every 3 years from 2024: 2036",
            { K::Yearly, D(2024, 2, 29), NoEndDay, 0, 0, 0, 3 }, D(2024, 2, 29) },
        { "a fifth Monday never comes", { K::OnThe, D(2026, 1, 1), NoEndDay, 0, 5, 2 },
            std::nullopt },
        { "a weekday 8 never comes",
            { K::OnThe, D(2026, 1, 1), NoEndDay, 0, 4, 8, 1, RecurFlag::LastWeekday },
            std::nullopt },
        { "once, whatever its end", { K::Once, D(2026, 12, 16), D(2000, 1, 1) }, D(2026, 12, 16) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstOccurrence(Make(c.rule)), c.first) << c.what;

    // Leap years come back: the one after 2024 that is 3n years on and still leap is 2036.
    const TaskRecord leap = Make({ K::Yearly, D(2024, 2, 29), NoEndDay, 0, 0, 0, 3 });
    EXPECT_EQ(NextOccurrence(leap, D(2024, 3, 1)), D(2036, 2, 29));
    // 2100 is no leap year: every 4 years from 2096 jumps to 2104.
    const TaskRecord century = Make({ K::Yearly, D(2096, 2, 29), NoEndDay, 0, 0, 0, 4 });
    EXPECT_EQ(NextOccurrence(century, D(2096, 3, 1)), D(2104, 2, 29));
}

TEST(Recurrence, AWeekdaysPlaceIsItsOrdinalOrTheLast)
{
    struct Case {
        DayNumber day;
        int ordinal;
        bool last;
        int weekday;
    };
    const Case cases[] = {
        { D(2026, 12, 16), 3, false, 4 }, // the 3rd Wednesday
        { D(2026, 12, 30), 4, true, 4 }, // the 5th: the last
        { D(2026, 12, 23), 4, false, 4 }, // the 4th, a 5th follows
        { D(2026, 2, 28), 4, true, 7 }, // a 4th that is the last
        { D(2026, 12, 1), 1, false, 3 },
    };
    for (const Case& c : cases) {
        const WeekdayPlace place = WeekdayPlaceOf(c.day);
        EXPECT_EQ(place.ordinal, c.ordinal) << c.day;
        EXPECT_EQ(place.last, c.last) << c.day;
        EXPECT_EQ(place.weekday, c.weekday) << c.day;
    }
}

TEST(Recurrence, AReaderOfTheSixKindsAloneSeesTheTaskOrItsNearestNeighbour)
{
    // What such a reader makes of the stored bytes: the same record with the extension bytes
    // ignored.
    const auto original = [](const TaskRecord& t, DayNumber from, DayNumber to) {
        std::vector<DayNumber> days;
        for (DayNumber d = from; d <= to; ++d)
            if (PlainlyOccurs(t, d))
                days.push_back(d);
        return days;
    };
    const auto includes
        = [](const std::vector<DayNumber>& big, const std::vector<DayNumber>& small) {
              return std::includes(big.begin(), big.end(), small.begin(), small.end());
          };
    const DayNumber from = D(2026, 1, 1), to = D(2028, 12, 31);

    // Every N and skipped days: a superset.
    for (const Rule& r : {
             Rule { K::Daily, D(2026, 12, 16), NoEndDay, 0b0010010, 0, 0, 2 },
             Rule { K::Weekly, D(2026, 1, 6), NoEndDay, 0, 0, 0, 3, 0, { D(2026, 1, 27) } },
             Rule { K::Monthly, D(2026, 1, 15), NoEndDay, 0, 0, 0, 2 },
             Rule { K::Yearly, D(2026, 1, 15), NoEndDay, 0, 0, 0, 2 },
         }) {
        const TaskRecord task = Make(r);
        const std::vector<DayNumber> seen = original(task, from, to);
        const std::vector<DayNumber> meant = Occurrences(task, from, to);
        EXPECT_TRUE(includes(seen, meant)) << "kind " << int(task.kind);
        EXPECT_GT(seen.size(), meant.size()) << "kind " << int(task.kind);
    }

    // The last Friday reads as the 4th: the same day in months with four Fridays, a week
    // earlier in months with five.
    const TaskRecord lastFriday
        = Make({ K::OnThe, D(2026, 1, 1), NoEndDay, 0, 4, 6, 1, RecurFlag::LastWeekday });
    const std::vector<DayNumber> seen = original(lastFriday, from, to);
    const std::vector<DayNumber> meant = Occurrences(lastFriday, from, to);
    ASSERT_EQ(seen.size(), meant.size());
    int fiveFridayMonths = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i] == meant[i] || seen[i] == meant[i] - 7) << meant[i];
        fiveFridayMonths += seen[i] != meant[i];
    }
    EXPECT_GT(fiveFridayMonths, 0);

    // The last day of the month, or the 31st falling back to it, begun on a 31st, reads as the
    // 31st: the months that have it.
    for (const std::uint8_t flag : { RecurFlag::LastDayOfMonth, RecurFlag::OrLastDay }) {
        const TaskRecord lastDay = Make({ K::Monthly, D(2026, 1, 31), NoEndDay, 0, 0, 0, 1, flag });
        EXPECT_TRUE(includes(Occurrences(lastDay, from, to), original(lastDay, from, to)));
        EXPECT_EQ(original(lastDay, from, to).size(), 7u * 3);
        EXPECT_EQ(Occurrences(lastDay, from, to).size(), 12u * 3);
    }
}
