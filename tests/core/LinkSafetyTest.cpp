// Which links a memo may open: web pages and mail addresses, never a program or a local file.
#include "core/text/LinkSafety.h"

#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    TEST(LinkSafetyTest, ShouldOpenOnlyWebAndMailLinksWhateverTheirLetterCase)
    {
        const struct {
            const char* link;
            bool openable;
        } cases[] = {
            { "http://example.org/", true },
            { "https://example.org/a?b=c", true },
            { "HTTPS://EXAMPLE.ORG/", true },
            { "mailto:someone@example.org", true },
            { "MailTo:someone@example.org", true },
            { "file:///bin/sh", false },
            { "javascript:alert(1)", false },
            { "smb://server/share", false },
            { "httpx://example.org/", false },
            { "xhttp://example.org/", false },
            { "http", false },
            { "/etc/passwd", false },
            { "example.org/http://", false },
            { "", false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(IsOpenableLink(c.link), c.openable) << c.link;
    }

} // namespace
} // namespace tallowin::testing
