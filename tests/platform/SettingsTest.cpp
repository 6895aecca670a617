// Writing the setting: in the file at once, and a settings file that cannot be written is
// reported with its path and the reason.
#include "platform/Settings.h"

#include "support/ImmutableFile.h"
#include "support/TempFolder.h"
#include "ui/support/SettingsLocation.h"

#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    const QString Probe = QStringLiteral("Probe");

    std::vector<unsigned char> BytesOf(std::string_view text)
    {
        return { text.begin(), text.end() };
    }

    TEST(Settings, AWrittenValueIsInTheFileAtOnce)
    {
        const TempFolder folder;
        const SettingsLocation settings(folder.Path());
        ASSERT_TRUE(WriteSetting(RootKey::CurrentUser, SettingsKey, Probe, QStringLiteral("x")));
        EXPECT_EQ(ReadBytes(settings.File()), BytesOf("[General]\nProbe=x\n"));

        // A file that cannot be parsed is written over all the same: no failure.
        WriteBytes(settings.File(), BytesOf("[General\nProbe=x\n"));
        ASSERT_TRUE(WriteSetting(RootKey::CurrentUser, SettingsKey, Probe, QStringLiteral("y")));
        EXPECT_EQ(ReadBytes(settings.File()), BytesOf("[General]\nProbe=y\n"));
    }

    TEST(Settings, AFileThatCannotBeWrittenIsReportedWithItsPathAndTheReason)
    {
        const TempFolder folder;
        WriteBytes(folder / "file", { 'x' });
        std::filesystem::create_directories(folder / "config" / "Orvane" / "Tallowin.conf");
        struct Case {
            std::filesystem::path settings;
            QString reason;
        };
        const Case cases[] = {
            { folder / "file" / "config", QStringLiteral("Not a directory") },
            { folder / "config", QStringLiteral("Is a directory") }, // a folder in its place
        };
        for (const Case& c : cases) {
            const SettingsLocation settings(c.settings);
            const SettingWritten written
                = WriteSetting(RootKey::CurrentUser, SettingsKey, Probe, QStringLiteral("x"));
            EXPECT_FALSE(written) << c.settings;
            EXPECT_EQ(written.file, QString::fromStdString(settings.File().string()));
            EXPECT_EQ(written.reason, c.reason);
        }

        // A file that cannot be parsed and cannot be changed either.
        const SettingsLocation settings(folder / "locked");
        std::filesystem::create_directories(settings.File().parent_path());
        WriteBytes(settings.File(), BytesOf("[General\n"));
        ImmutableFile locked(settings.File());
        if (!locked.Set())
            GTEST_SKIP() << "this file system cannot make a file immutable";
        const SettingWritten written
            = WriteSetting(RootKey::CurrentUser, SettingsKey, Probe, QStringLiteral("x"));
        EXPECT_FALSE(written);
        EXPECT_EQ(written.reason, QStringLiteral("Operation not permitted"));
    }

} // namespace
} // namespace tallowin::testing
