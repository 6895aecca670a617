// Where no keyring runs (a session bus without a Secret Service on it): a password is neither
// kept nor fallen back to a file, and the user is told why.
#include "platform/Keyring.h"
#include "support/KeyringSession.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    const auto* const bus
        = ::testing::AddGlobalTestEnvironment(new KeyringSession(/*withKeyring=*/false));

    TEST(KeyringAbsent, APasswordIsNotKeptAnywhereAndTheUserIsToldWhy)
    {
        const KeyringAccount account { QStringLiteral("Default"),
            QStringLiteral("http://127.0.0.1:5232/"), QStringLiteral("ann") };
        const QString password = QStringLiteral("unmistakable-Pa55word-4711");
        const KeyringAnswer written = WritePasswordNow(account, password);
        EXPECT_EQ(written.status, KeyringStatus::NoKeyring) << written.reason.toStdString();
        EXPECT_TRUE(KeyringProblem(written).startsWith(QLatin1String("No keyring is running")));

        const KeyringAnswer read = ReadPasswordNow(account);
        EXPECT_EQ(read.status, KeyringStatus::NoKeyring) << read.reason.toStdString();
        EXPECT_TRUE(read.password.isEmpty());
        // The home holds every folder of test mode: settings, data, caches.
        EXPECT_EQ(FilesHolding(QDir::homePath(), password), QStringList());
    }

} // namespace
} // namespace tallowin::testing
