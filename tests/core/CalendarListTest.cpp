// What deleting a calendar does to the names list and the default setting, and which names
// the Open dialog offers in which order.
#include "core/calendars/CalendarList.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

using namespace tallowin;

namespace {

TEST(CalendarList, ADeletedCalendarLosesOnlyItsOwnLineAndDefaultKeepsIts)
{
    struct Case {
        NameList names;
        std::string deleted;
        NameList after;
    };
    const Case cases[] = {
        { { "Default", "Work", "Home1" }, "Work", { "Default", "Home1" } },
        { { "Default", "Work" }, "Default", { "Default", "Work" } },
        { { "Work", "Default", "Default" }, "Default", { "Work", "Default", "Default" } },
        { { "Default", "default" }, "default", { "Default" } }, // another calendar than Default
        { { "Default", "DEFAULT" }, "Default", { "Default", "DEFAULT" } },
        { { "Default", "work1", "WORK1" }, "WORK1", { "Default", "work1" } },
        { { "Default", "work1", "WORK1" }, "work1", { "Default", "WORK1" } },
        { { "Default", "Workshop" }, "Work", { "Default", "Workshop" } }, // not listed
        { { "Work", "Home1", "Work" }, "Work", { "Home1", "Work" } }, // the first line only
        { { "Default", "", "Work" }, "", { "Default", "Work" } },
        { { "Work " }, "Work", { "Work " } },
    };
    for (const Case& c : cases) {
        NameList names = c.names;
        const bool unlisted = UnlistDeletedCalendar(names, c.deleted);
        EXPECT_EQ(unlisted, c.after.size() < c.names.size()) << c.deleted;
        EXPECT_EQ(names, c.after) << c.deleted;
        EXPECT_EQ(KeepsItsLineWhenDeleted(c.deleted), c.deleted == "Default") << c.deleted;
    }
}

TEST(CalendarList, TheDefaultSettingGoesBackToDefaultOnlyWhenItNamesTheDeletedCalendar)
{
    struct Case {
        std::optional<std::string> setting;
        std::string deleted;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        { "Work", "Work", "Default" }, { "Caf\xE9", "Caf\xE9", "Default" },
        { "work", "Work", std::nullopt }, // letter case counts: another calendar
        { "Workshop", "Work", std::nullopt }, { "Work", "Workshop", std::nullopt },
        { "Default", "Default", "Default" }, { std::nullopt, "Work", std::nullopt },
        { std::nullopt, "", "Default" }, // absent reads as empty
        { "", "", "Default" }, { "", "Work", std::nullopt },
        { "/", "Work", std::nullopt }, // a value the code page cannot hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultSettingAfterDeleting(c.setting, c.deleted), c.after)
            << c.setting.value_or("(absent)") << " / " << c.deleted;
}

TEST(CalendarList, TheOpenDialogOffersTheNamesThatCanBeFilesInAlphabeticalOrder)
{
    // Byte order with ASCII letter case ignored stands in for the platform's order.
    const AlphabeticalBefore before = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x))
                    < std::tolower(static_cast<unsigned char>(y));
            });
    };
    struct Case {
        NameList file;
        NameList offered;
    };
    const Case cases[] = {
        { {}, {} },
        { { "Work", "default", "Archive" }, { "Archive", "default", "Work" } },
        { { "Home/Office", "Home\\Office", std::string("Nul\0Name", 8), "Bad\x81Name",
              "Bad\x8DName", "Bad\x8FName", "Bad\x90Name", "Bad\x9DName", std::string(33, 'x'),
              "Work" },
            { "Work" } },
        { { std::string(32, 'x'), "Caf\xE9", "", ".hidden" },
            { "", ".hidden", "Caf\xE9", std::string(32, 'x') } },
        // Equal in the order: the file's order stays, duplicates too.
        { { "work1", "Home1", "WORK1", "Work1", "work1" },
            { "Home1", "work1", "WORK1", "Work1", "work1" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferedCalendarNames(c.file, before), c.offered);

    // Enough names for a sort that is not stable to move some: every letter-case variant of
    // "homes", behind names that come after them.
    NameList variants;
    for (int mask = 31; mask >= 0; --mask) {
        std::string name = "homes";
        for (int i = 0; i < 5; ++i)
            if ((mask & (1 << i)) != 0)
                name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        variants.push_back(name);
    }
    NameList file { "Work1", "Zebra", "Work2" };
    file.insert(file.end(), variants.begin(), variants.end());
    NameList offered = variants;
    offered.insert(offered.end(), { "Work1", "Work2", "Zebra" });
    EXPECT_EQ(OfferedCalendarNames(file, before), offered);

    const auto reversed = [&](const std::string& a, const std::string& b) { return before(b, a); };
    EXPECT_EQ(OfferedCalendarNames({ "Archive", "Work", "Home/Office", "default" }, reversed),
        (NameList { "Work", "default", "Archive" }))
        << "the order is the one given";
}

} // namespace
