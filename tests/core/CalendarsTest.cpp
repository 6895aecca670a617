// The names file, the rules of a new calendar's name, and which files belong to a calendar.
#include "core/calendars/CalendarFiles.h"
#include "core/calendars/NamesFile.h"
#include "core/workspace/Workspace.h"
#include "support/ImmutableFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tallowin;
using tallowin::testing::ImmutableFile;
using tallowin::testing::ReadBytes;
using tallowin::testing::TempFolder;
using tallowin::testing::WriteBytes;

namespace {

// Converting through iterators turns each char into its unsigned byte, so "\xE9" compares as 233.
// A literal passed straight in ends at its first zero byte, so a case that needs a zero inside
// passes a std::string with an explicit length instead.
std::vector<unsigned char> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

TEST(NamesFile, ReadsEveryKindOfLineEnd)
{
    struct Case {
        std::string file;
        NameList names;
    };
    // A line end closes a line and does not open another: an empty file has no names, "\r\n" has
    // one empty name, and a last line without an end still counts. In the case with a zero byte,
    // the length 22 covers the whole text, yet reading stops at the zero: "Wo" is kept, while "rk"
    // and the complete line "Home" after it are dropped.
    const Case cases[] = {
        { "", {} },
        { "Default\r\n", { "Default" } },
        { "Default\r\nWork\r\n", { "Default", "Work" } },
        { "Default\nWork\rHome", { "Default", "Work", "Home" } }, // LF, CR, no end at the end
        { "Default\r\n\r\nWork\r\n", { "Default", "", "Work" } }, // a blank line is a name
        { "\n\r", { "", "" } }, // LF then CR: two lines, not one CR LF
        { "\r\n", { "" } },
        { std::string("Default\r\nWo\0rk\r\nHome\r\n", 22), { "Default", "Wo" } },
        { "Caf\xE9\r\n", { "Caf\xE9" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNames(Bytes(c.file)), c.names) << c.file;
}

TEST(NamesFile, WritesEveryLineWithCrLfAndReadsItBack)
{
    const TempFolder folder;
    // The empty name sits in the middle so that the round trip shows a blank line keeping its
    // place. If it were dropped, the names after it would move up by one index.
    const NameList names { "Default", "", "Caf\xE9 Work" };
    ASSERT_TRUE(WriteNamesFile(folder / "names.nms", names));
    EXPECT_EQ(ReadBytes(folder / "names.nms"), Bytes("Default\r\n\r\nCaf\xE9 Work\r\n"));
    const NamesReadResult read = ReadNamesFile(folder / "names.nms");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.names, names);

    // Writing an empty list over the file just made must leave zero bytes, not a lone line end,
    // which would read back as one empty name.
    ASSERT_TRUE(WriteNamesFile(folder / "names.nms", {}));
    EXPECT_TRUE(ReadBytes(folder / "names.nms").empty());
}

TEST(NamesFile, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder / "folder.nms");
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing here
    // ever does, so a reader that opened it in the plain way would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo.nms").c_str(), 0600), 0);
    // One byte over the limit, the smallest size that must be refused.
    WriteBytes(folder / "large.nms", std::vector<unsigned char>(MaxNamesFileSize + 1, 'x'));
    for (const char* name : { "missing.nms", "folder.nms", "fifo.nms", "large.nms" }) {
        const NamesReadResult read = ReadNamesFile(folder / name); // a FIFO must not block
        EXPECT_FALSE(read) << name;
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // after the colon differs for each of the four files and is left open.
        EXPECT_EQ(read.error.rfind("Cannot open file " + (folder / name).string() + ": ", 0), 0u)
            << read.error;
    }
}

TEST(NamesFile, AFileThatCannotBeWrittenIsReportedAndKept)
{
    const TempFolder folder;
    WriteBytes(folder / "names.nms", Bytes("Default\r\n"));
    // The failure setting outlives this call, so it is cleared with nullopt straight after the
    // write under test, before the checks and before any later test writes a file.
    SetWriteFailureAfterForTesting(3);
    const FileResult written = WriteNamesFile(folder / "names.nms", { "Default", "Work" });
    SetWriteFailureAfterForTesting(std::nullopt);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error.rfind("Cannot create file " + (folder / "names.nms").string(), 0), 0u)
        << written.error;
    // The old list must still be there byte for byte. A writer that truncated the file before
    // writing would leave it empty or cut short here.
    EXPECT_EQ(ReadBytes(folder / "names.nms"), Bytes("Default\r\n"));
}

TEST(CalendarNames, CompareWithoutLetterCase)
{
    const NameList names { "Default", "Work", "\xC9t\xE9 Plans" }; // "Été Plans"
    EXPECT_EQ(FindCalendarName(names, "DEFAULT"), 0u);
    EXPECT_EQ(FindCalendarName(names, "default"), 0u);
    EXPECT_EQ(FindCalendarName(names, "wORK"), 1u);
    // Letter case is folded by Windows-1252 rules, not only for ASCII: \xC9 and \xE9 are the
    // capital and small form of one letter, and each is swapped for the other here.
    EXPECT_EQ(FindCalendarName(names, "\xE9T\xC9 PLANS"), 2u);
    // The whole name has to match. One letter more ("Works") or one fewer ("Wor") finds nothing,
    // so neither side is treated as a prefix.
    EXPECT_EQ(FindCalendarName(names, "Works"), std::nullopt);
    EXPECT_EQ(FindCalendarName(names, "Wor"), std::nullopt);
}

TEST(CalendarNames, AVariantInLetterCaseIsAnotherEntry)
{
    const NameList names { "Default", "work1", "WORK1", "\xC9t\xE9 Plans" };
    // The result is an entry that is equal without letter case but differs in its bytes. Index 2
    // is the exact name and is passed over, which leaves "work1" at index 1.
    EXPECT_EQ(FindCaseVariant(names, "WORK1"), "work1");
    EXPECT_EQ(FindCaseVariant(names, "work1"), "WORK1");
    // Both "work1" and "WORK1" are variants of this spelling, and the earlier entry wins.
    EXPECT_EQ(FindCaseVariant(names, "Work1"), "work1"); // not listed itself
    EXPECT_EQ(FindCaseVariant(names, "\xE9t\xE9 plans"), "\xC9t\xE9 Plans");
    // "Default" is listed, but only in this exact spelling, and a name is not a variant of itself.
    EXPECT_EQ(FindCaseVariant(names, "Default"), std::nullopt);
    EXPECT_EQ(FindCaseVariant(names, "Work"), std::nullopt);
}

TEST(CalendarNames, TrimRemovesCodesUpToSpaceAtBothEndsOnly)
{
    EXPECT_EQ(TrimCalendarName("   ab   "), "ab");
    // Double spaces inside a name stay as they are, so "Home  Office" and "Home Office" remain
    // different names.
    EXPECT_EQ(TrimCalendarName("  Home  Office  "), "Home  Office");
    EXPECT_EQ(TrimCalendarName("\t\r\n\x01Work\x1F "), "Work");
    EXPECT_EQ(TrimCalendarName(" \t "), "");
}

TEST(CalendarNames, ANewNameIsChecked)
{
    const NameList listed { "Default", "Work" };
    struct Case {
        std::string name;
        NameCheck check;
    };
    // The accepted length runs from 5 ("Homes") to 32 characters, with 4 and 33 as the nearest
    // rejected ones. A full stop is refused only as the first character, as "a.b.c" shows. \x81
    // has no character assigned in Windows-1252. "DEFAULT" clashes with the listed "Default"
    // because the comparison ignores letter case, while "Works" is free although "Work" is listed.
    const Case cases[] = {
        { "Home", NameCheck::TooShort },
        { "Homes", NameCheck::Ok },
        { "ab", NameCheck::TooShort },
        { std::string(32, 'x'), NameCheck::Ok },
        { std::string(33, 'x'), NameCheck::TooLong },
        { ".hidden", NameCheck::SpecialCharacters },
        { "a.b.c", NameCheck::Ok },
        { "Home/Office", NameCheck::SpecialCharacters },
        { "Home\\Office", NameCheck::SpecialCharacters },
        { "Home?Office", NameCheck::SpecialCharacters },
        { "Home*Office", NameCheck::SpecialCharacters },
        { "Home~Office", NameCheck::SpecialCharacters },
        { "Home\x81Office", NameCheck::NotWindows1252 },
        { "Home  Office", NameCheck::Ok },
        { "Home:Office<>|\"", NameCheck::Ok }, // no other character is rejected
        { "DEFAULT", NameCheck::Exists },
        { "default", NameCheck::Exists },
        { "Works", NameCheck::Ok },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNewCalendarName(c.name, listed), c.check) << c.name;

    // Every control code, anywhere: a line end would split the names file's line in two.
    for (int code = 0; code <= 127; ++code) {
        const bool control = code < 32 || code == 127;
        // With one code in the middle the name has 11 characters and matches no listed one, so
        // neither its length nor a clash can decide the result, only the code itself.
        const std::string inside = "Home" + std::string(1, static_cast<char>(code)) + "Office";
        const bool rejected = control
            || std::string_view("\\/?*~").find(static_cast<char>(code)) != std::string_view::npos;
        // Comparing two booleans checks both directions: each code in the set must be rejected for
        // this reason, and no other code up to 127 may be.
        EXPECT_EQ(CheckNewCalendarName(inside, listed) == NameCheck::SpecialCharacters, rejected)
            << "code " << code;
        // Control codes at either end must be rejected too, which shows that this check does not
        // trim. Trimming belongs to CheckTypedCalendarName, and a caller that skips it gets an
        // error, not a silently changed name.
        if (control) {
            EXPECT_EQ(
                CheckNewCalendarName(std::string(1, static_cast<char>(code)) + "Homes", listed),
                NameCheck::SpecialCharacters)
                << "code " << code << " first";
            EXPECT_EQ(
                CheckNewCalendarName("Homes" + std::string(1, static_cast<char>(code)), listed),
                NameCheck::SpecialCharacters)
                << "code " << code << " last";
        }
    }
}

TEST(CalendarNames, ATypedNameIsTrimmedAndMustFitTheCodePageBeforeAnyOtherCheck)
{
    const NameList listed { "Default", "Caf\xE9 Work" };
    struct Case {
        std::string typed; // UTF-8
        NameCheck check;
        std::string trimmed;
        std::string name; // Windows-1252
    };
    // Length counts after trimming: " Home " is 6 characters as typed but 4 once trimmed, so it is
    // too short. The two-character name with a Chinese letter is also too short, yet the code page
    // error is the one reported. The trimmed text is filled in for failures as well, still in
    // UTF-8, while the converted name stays empty unless the check is Ok.
    const Case cases[] = {
        { "  Homes\t ", NameCheck::Ok, "Homes", "Homes" },
        { "Caf\xC3\xA9s", NameCheck::Ok, "Caf\xC3\xA9s", "Caf\xE9s" },
        { "\xE2\x82\xAC uros", NameCheck::Ok, "\xE2\x82\xAC uros", "\x80 uros" }, // the euro
        { " Home ", NameCheck::TooShort, "Home", "" },
        { "x\xE4\xB8\xAD", NameCheck::NotWindows1252, "x\xE4\xB8\xAD", "" }, // short too
        { "Caf\xE9s", NameCheck::NotWindows1252, "Caf\xE9s", "" }, // not UTF-8
        { " CAF\xC3\x89 WORK", NameCheck::Exists, "CAF\xC3\x89 WORK", "" },
        { std::string(40, 'x'), NameCheck::TooLong, std::string(40, 'x'), "" },
        { " Home/Work ", NameCheck::SpecialCharacters, "Home/Work", "" },
    };
    for (const Case& c : cases) {
        const TypedNameCheck checked = CheckTypedCalendarName(c.typed, listed);
        EXPECT_EQ(checked.check, c.check) << c.typed;
        EXPECT_EQ(checked.trimmed, c.trimmed) << c.typed;
        EXPECT_EQ(checked.name, c.name) << c.typed;
    }
}

TEST(CalendarFiles, BelongOnlyToTheirOwnCalendar)
{
    struct Case {
        std::string file;
        bool work; // a file of the calendar "Work"
    };
    // After the calendar's name and a hyphen, the rest must be exactly "tasks.tsk", "caldav.sync",
    // digits alone, or "CK", eight digits and ".cks". Matching the entire rest, not just the
    // start, keeps "Work" from claiming files of "Work-Home": there the rest is "Home-tasks.tsk",
    // which fits none of these forms.
    const Case cases[] = {
        { "Work-tasks.tsk", true },
        { "Work-1187654321", true },
        { "Work-7", true },
        { "Work-CK09012007.cks", true },
        { "Work-caldav.sync", true }, // its sync state
        { "Work-Home-caldav.sync", false }, // calendar "Work-Home"'s
        { "Work-caldav.sync.Ab12Cd", false },
        { "work-tasks.tsk", false }, // "work" is another calendar where case counts
        { "WORK-1187654321", false },
        { "Work-TASKS.TSK", false }, // not a name the program gives a file
        { "Work-ck09012007.cks", false },
        { "Work-CK09012007.CKS", false },
        { "Workshop-tasks.tsk", false },
        { "Workshop-1187654321", false },
        { "Work-Home-tasks.tsk", false },
        { "Work-Home-1187654321", false },
        { "Work-Home-CK09012007.cks", false },
        { "Work-", false },
        { "Work", false },
        { "Work-tasks.tsk.bak", false },
        { "Work-tasks.tsk.Ab12Cd", false }, // an unfinished save's temporary file
        { "Work-12a", false },
        { "Work--12", false },
        { "Work-CK0901200.cks", false },
        { "Work-CK090120070.cks", false },
        { "Work-CK09012007.cksx", false },
        { "Wor-tasks.tsk", false },
        { "Default-tasks.tsk", false },
        { "CalendarNames.nms", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BelongsToCalendar(c.file, "Work"), c.work) << c.file;
    EXPECT_TRUE(BelongsToCalendar("Caf\xC3\xA9-tasks.tsk", "Caf\xE9")); // UTF-8 file, 1252 name
    EXPECT_FALSE(BelongsToCalendar("Caf\xC3\xA9-tasks.tsk", "CAF\xC9"));
    // An empty calendar name is allowed and owns files that start with the hyphen itself. It must
    // not act as a prefix of every file, which the next line checks.
    EXPECT_TRUE(BelongsToCalendar("-tasks.tsk", ""));
    EXPECT_FALSE(BelongsToCalendar("Default-tasks.tsk", ""));
    // Names that begin with a full stop have files like any other; the lock and a save's
    // temporary file are nobody's, even when their names read as a calendar's memo.
    EXPECT_TRUE(BelongsToCalendar(".Work-tasks.tsk", ".Work"));
    // Seven digits after the last hyphen make this a memo of ".x-7.tallowin". With six, as on the
    // next line, the name has the shape of a save's temporary file, a full stop, the file's name,
    // ".tallowin-" and six characters, and that reading wins.
    EXPECT_TRUE(BelongsToCalendar(".x-7.tallowin-1234567", ".x-7.tallowin"));
    EXPECT_FALSE(BelongsToCalendar(".x-7.tallowin-123456", ".x-7.tallowin"));
    for (const char* calendar : { ".tallowin", ".tallowin.lock", "", "." })
        EXPECT_FALSE(BelongsToCalendar(".tallowin.lock", calendar)) << calendar;
}

TEST(CalendarFiles, DeletingTouchesNothingButTheCalendarsRegularFiles)
{
    const TempFolder folder;
    const std::filesystem::path data = folder / "Data";
    std::filesystem::create_directory(data);
    const std::vector<std::string> own { "Work-tasks.tsk", "Work-1187654321", "Work-CK09012007.cks",
        "Work-CK10012007.cks" };
    // Each name here is close to one of Work's own: a longer calendar name, another letter case, a
    // leading full stop or a temporary file. Matching too loosely would delete another calendar's
    // data.
    const std::vector<std::string> others { "Workshop-tasks.tsk", "Workshop-1187654321",
        "Workshop-CK09012007.cks", "Work-Home-tasks.tsk", "Work-Home-1187654321",
        "Work-Home-CK09012007.cks", "CalendarNames.nms", ".Work-tasks.tsk", "Default-tasks.tsk",
        "work-tasks.tsk", "WORK-1187654321", "wORK-CK09012007.cks",
        ".Work-tasks.tsk.tallowin-Ab12Cd", ".tallowin.lock" };
    for (const std::string& name : own)
        WriteBytes(data / name, Bytes("x"));
    for (const std::string& name : others)
        WriteBytes(data / name, Bytes("x"));
    // The folder's name reads as a memo of "Work" and the file inside it as Work's task list. Both
    // must survive, so deletion neither removes folders nor goes down into them.
    std::filesystem::create_directory(data / "Work-1187000000"); // a folder, with a file in it
    WriteBytes(data / "Work-1187000000" / "Work-tasks.tsk", Bytes("x"));
    // The link's name and its target's name both read as memos of "Work", so the checks below can
    // tell apart a deletion that removes the link from one that follows it.
    WriteBytes(folder / "Work-2", Bytes("target"));
    std::filesystem::create_symlink(folder / "Work-2", data / "Work-2"); // a link
    ASSERT_EQ(::mkfifo((data / "Work-3").c_str(), 0600), 0);

    const CalendarFilesDeleted deleted = DeleteCalendarFiles(data, "Work");

    // Entries passed over because they are not regular files are not failures, so the result still
    // counts as a success.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(deleted.deleted.size(), own.size());
    for (const std::string& name : own)
        EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(data / "Work-1187000000" / "Work-tasks.tsk"));
    EXPECT_TRUE(std::filesystem::is_symlink(data / "Work-2"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Work-2"));
    EXPECT_TRUE(std::filesystem::is_fifo(data / "Work-3"));
}

TEST(CalendarFiles, ACalendarWhoseNameBeginsWithAFullStopLosesItsFilesButNeverTheLock)
{
    const TempFolder folder;
    const std::filesystem::path data = folder / "Data";
    std::filesystem::create_directory(data);
    const std::vector<std::string> own { ".tallowin-tasks.tsk", ".tallowin-1187654321",
        ".tallowin-CK09012007.cks" };
    // The lock, two names shaped like temporary files, one ending in six letters and digits and
    // one in six digits, and a file of the calendar "tallowin", whose name lacks the full stop.
    const std::vector<std::string> kept { ".tallowin.lock", "..tallowin-tasks.tsk.tallowin-Ab12Cd",
        ".tallowin-tasks.tsk.tallowin-123456", "tallowin-tasks.tsk" };
    for (const std::string& name : own)
        WriteBytes(data / name, Bytes("x"));
    for (const std::string& name : kept)
        WriteBytes(data / name, Bytes("x"));

    // The deletions run one after another on the same folder. The first must remove exactly the
    // three own files, and the next two must find nothing of theirs among what remains.
    EXPECT_EQ(DeleteCalendarFiles(data, ".tallowin").deleted.size(), own.size());
    // Made by hand to read as a memo of the calendar ".tallowin-tasks.tsk.tallowin".
    EXPECT_TRUE(DeleteCalendarFiles(data, ".tallowin-tasks.tsk.tallowin").deleted.empty());
    EXPECT_TRUE(DeleteCalendarFiles(data, ".").deleted.empty());

    for (const std::string& name : own)
        EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
}

TEST(CalendarFiles, FilesThatCannotBeDeletedAreReportedWithTheReason)
{
    const TempFolder folder;
    const std::filesystem::path data = folder / "Data";
    std::filesystem::create_directory(data);
    WriteBytes(folder / "file", Bytes("x"));
    for (const char* name : { "Work-tasks.tsk", "Work-1187654321", "Work-CK09012007.cks" })
        WriteBytes(data / name, Bytes("x"));

    // A folder that cannot be read through; one that is not there holds nothing to delete.
    const CalendarFilesDeleted notAFolder = DeleteCalendarFiles(folder / "file", "Work");
    // When the folder itself cannot be listed, the failure carries the folder's path, since there
    // is no single file to name.
    EXPECT_EQ(
        notAFolder.failed, (std::vector<FileFailure> { { folder / "file", "Not a directory" } }));
    EXPECT_TRUE(DeleteCalendarFiles(folder / "missing", "Work"));

    // Declared after the TempFolder, so it is destroyed before it. An immutable file cannot be
    // unlinked, not even by root, which makes the failure below independent of the user running
    // the test.
    ImmutableFile kept(data / "Work-1187654321");
    if (!kept.Set())
        GTEST_SKIP() << "this file system cannot make a file immutable";
    // One failure must not stop the rest: of three files the immutable one is reported in failed,
    // and the other two are still deleted and counted.
    const CalendarFilesDeleted deleted = DeleteCalendarFiles(data, "Work");
    EXPECT_FALSE(deleted);
    EXPECT_EQ(deleted.failed,
        (std::vector<FileFailure> { { data / "Work-1187654321", "Operation not permitted" } }));
    EXPECT_EQ(deleted.deleted.size(), 2U);
    EXPECT_FALSE(std::filesystem::exists(data / "Work-tasks.tsk"));
    EXPECT_TRUE(std::filesystem::exists(data / "Work-1187654321"));
}

TEST(CalendarFiles, FilesFoundAreOnlyThoseTheProgramWouldRead)
{
    const TempFolder folder;
    const std::filesystem::path data = folder / "Data";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(data / "Work-1187000000");
    WriteBytes(data / "work-tasks.tsk", Bytes("x"));
    WriteBytes(data / "Workshop-tasks.tsk", Bytes("x"));
    WriteBytes(data / ".Work-tasks.tsk.tallowin-Ab12Cd", Bytes("x"));
    // The link's name reads as a memo of "Work", but its target does not exist, so there is
    // nothing to read and it must not count.
    std::filesystem::create_symlink(folder / "absent", data / "Work-7");
    EXPECT_FALSE(HasCalendarFiles(data, "Work"));
    EXPECT_FALSE(HasCalendarFiles(folder / "none", "Work"));

    WriteBytes(folder / "target", Bytes("x"));
    // Links are followed here, unlike in DeleteCalendarFiles, which leaves them alone. A calendar
    // can therefore still have files after its own were deleted.
    std::filesystem::create_symlink(folder / "target", data / "Work-8");
    EXPECT_TRUE(HasCalendarFiles(data, "Work")) << "a link to a memo";
    // This removes the link, not its target, so that the next check rests on the .cks file alone.
    std::filesystem::remove(data / "Work-8");
    WriteBytes(data / "Work-CK09012007.cks", Bytes("x"));
    EXPECT_TRUE(HasCalendarFiles(data, "Work")) << "a month's ticks alone";
    // "work" is found through work-tasks.tsk, written at the start, while "WORK" on the next line
    // has no file in that exact letter case.
    EXPECT_TRUE(HasCalendarFiles(data, "work"));
    EXPECT_FALSE(HasCalendarFiles(data, "WORK"));
}

} // namespace
