// Writing the setting: in the file at once, and a settings file that cannot be written is
// reported with its path and the reason.
#include "platform/Settings.h"

#include "support/TempFolder.h"
#include "ui/support/SettingsLocation.h"

#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    const QString Probe = QStringLiteral("Probe");

    TEST(Settings, AWrittenValueIsInTheFileAtOnce)
    {
        const TempFolder folder;
        const SettingsLocation settings(folder.Path());
        ASSERT_TRUE(WriteSetting(RootKey::CurrentUser, SettingsKey, Probe, QStringLiteral("x")));
        const QSettings file(
            QString::fromStdString(settings.File().string()), QSettings::IniFormat);
        EXPECT_EQ(file.value(Probe), QStringLiteral("x"));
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
    }

} // namespace
} // namespace tallowin::testing
