#include "core/workspace/Workspace.h"

#include "core/text/Ansi.h"
#include "support/TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace tallowin;

TEST(Workspace, DataPathPrefixesTheCalendarNameAndADash)
{
    ProgramFolder = "/home/u/Tallowin";
    struct Case {
        std::string calendar, file, expected;
    };
    const Case cases[] = {
        { "Default", "tasks.tsk", "/home/u/Tallowin/Data/Default-tasks.tsk" },
        { "", "tasks.tsk", "/home/u/Tallowin/Data/-tasks.tsk" },
        { "Work", "1187654321", "/home/u/Tallowin/Data/Work-1187654321" },
        { "Workshop", "CK03012008.cks", "/home/u/Tallowin/Data/Workshop-CK03012008.cks" },
        { "Caf\xE9", "tasks.tsk",
            "/home/u/Tallowin/Data/Caf\xC3\xA9-tasks.tsk" }, // stored 1252, named UTF-8
    };
    for (const Case& c : cases) {
        CurrentCalendar = c.calendar;
        EXPECT_EQ(DataPath(c.file).string(), c.expected);
    }
    ResetWorkspaceForTesting();
}

TEST(Workspace, AMemoIsNamedByTheTaskIdInDecimalDigits)
{
    ProgramFolder = "/w";
    CurrentCalendar = "Work";
    EXPECT_EQ(MemoPath(1187654321).string(), "/w/Data/Work-1187654321");
    EXPECT_EQ(MemoPath(7).string(), "/w/Data/Work-7");
    EXPECT_EQ(MemoPath(0).string(), "/w/Data/Work-0");
    ResetWorkspaceForTesting();
}

// A working folder removed while the process stands in it cannot be told: that is said, and
// no folder is taken in its place.
TEST(Workspace, AWorkingFolderThatIsGoneIsReportedWithTheSystemsReason)
{
    const std::filesystem::path before = std::filesystem::current_path();
    {
        tallowin::testing::TempFolder here;
        std::filesystem::current_path(here.Path());
        EXPECT_TRUE(SetProgramFolderToWorkingFolder());
        EXPECT_TRUE(std::filesystem::equivalent(ProgramFolder, here.Path()));

        std::filesystem::remove(here.Path());
        const WorkingFolderResult gone = SetProgramFolderToWorkingFolder();
        std::filesystem::current_path(before);
        EXPECT_FALSE(gone.ok);
        EXPECT_EQ(gone.reason, std::strerror(ENOENT));
        EXPECT_TRUE(ProgramFolder.empty());
    }
    ResetWorkspaceForTesting();
}

TEST(Workspace, TheDefaultCalendarSettingIsKeptOnlyWhenItStaysInsideData)
{
    struct Case {
        std::optional<std::string> setting;
        std::string opened;
    };
    const Case cases[] = {
        { std::nullopt, "Default" }, { "", "" }, { "Work", "Work" },
        { std::string(32, 'x'), std::string(32, 'x') }, { std::string(33, 'x'), "Default" },
        { "../../etc/passwd", "Default" }, { "a\\b", "Default" },
        { std::string("a\0b", 3), "Default" },
        { "Caf\x81", "Default" }, // a byte Windows-1252 leaves undefined
        { "..", ".." }, // "..-tasks.tsk" is still a file inside Data
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDefaultCalendar(c.setting), c.opened) << c.setting.value_or("(absent)");
}

TEST(Ansi, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const auto back = Utf8ToCp1252(Cp1252ToUtf8(all));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
    EXPECT_EQ(Cp1252ToUtf8("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9"); // euro sign, e acute
}

TEST(Ansi, TextTheCodePageCannotHoldIsRefused)
{
    for (const std::string text :
        { "\xE4\xB8\xAD", /* CJK */ "\xF0\x9F\x98\x80", /* emoji */ "\xC0\x80", /* overlong NUL */
            "\xC3", /* cut short */ "\xFF" })
        EXPECT_FALSE(Utf8ToCp1252(text)) << text;
}

// What the names' and the search's UTF-8 readers decode, and where they stop.
TEST(Ansi, Utf8IsDecodedSequenceBySequenceAndAnythingElseByteByByte)
{
    struct Case {
        std::string text;
        std::optional<char32_t> first;
        std::size_t next; // where decoding goes on
    };
    for (const Case& c : {
             Case { "A", U'A', 1 }, Case { "\xC3\xA9x", U'\u00E9', 2 },
             Case { "\xE2\x82\xAC", U'\u20AC', 3 }, Case { "\xF0\x9F\x98\x80", U'\U0001F600', 4 },
             Case { "\x80\x80", std::nullopt, 1 }, // a stray continuation byte
             Case { "\xC1\xBF", std::nullopt, 1 }, // overlong pair
             Case { "\xE0\x81\x81", std::nullopt, 1 }, // overlong "A" in three bytes
             Case { "\xF0\x80\x81\x81", std::nullopt, 1 }, // overlong "A" in four bytes
             Case { "\xF4\x90\x80\x80", std::nullopt, 1 }, // beyond U+10FFFF
             Case { "\xE2\x82", std::nullopt, 1 }, // cut short
             Case { "\xC3"
                    "A",
                 std::nullopt, 1 }, // no continuation
         }) {
        std::size_t at = 0;
        EXPECT_EQ(DecodeUtf8(c.text, at), c.first) << c.text;
        EXPECT_EQ(at, c.next) << c.text;
    }
    EXPECT_FALSE(Utf8ToCp1252("\xF0\x80\x81\x81")) << "an overlong letter is no letter";
}
