#include "core/store/Occurrence.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "support/TaskFiles.h"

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
