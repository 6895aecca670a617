/*
 * Runs CheckTaskName over a table of typed texts and compares the fault, the conversion to bool
 * and the stored bytes, so a refused name must also come back empty.
 */
#include "core/store/TaskName.h"

#include <gtest/gtest.h>

using namespace tallowin;

namespace {

struct NameCase {
    const char* typed; // UTF-8
    TaskNameFault fault;
    const char* stored; // Windows-1252, when accepted
};

TEST(TaskName, AcceptsFiveToThirtyTwoCharactersThatWindows1252Holds)
{
    // The bounds count characters, not bytes: four euro signs are twelve UTF-8 bytes and still too
    // short, while five pass and are stored as five bytes of 0x80. 32 digits pass, 33 do not.
    const NameCase cases[] = {
        { "", TaskNameFault::TooShort, "" }, { "Dent", TaskNameFault::TooShort, "" },
        { "Teeth", TaskNameFault::None, "Teeth" },
        { "     ", TaskNameFault::None, "     " }, // spaces count
        { "Cr\xC3\xA8me", TaskNameFault::None, "Cr\xE8me" }, // five characters, six bytes
        { "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", TaskNameFault::TooShort, "" },
        { "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", TaskNameFault::None,
            "\x80\x80\x80\x80\x80" },
        { "12345678901234567890123456789012", TaskNameFault::None,
            "12345678901234567890123456789012" },
        { "123456789012345678901234567890123", TaskNameFault::TooLong, "" },
        { "Snowman \xE2\x98\x83 day", TaskNameFault::NotStorable, "" },
        { "Bad \xFF byte", TaskNameFault::NotStorable, "" }, // not UTF-8
    };
    for (const NameCase& c : cases) {
        // Adds the typed text to a failure message below, as the cases carry no titles.
        SCOPED_TRACE(c.typed);
        const TaskNameCheck checked = CheckTaskName(c.typed);
        EXPECT_EQ(checked.fault, c.fault);
        EXPECT_EQ(static_cast<bool>(checked), c.fault == TaskNameFault::None);
        EXPECT_EQ(checked.name, c.stored);
    }
}

} // namespace
