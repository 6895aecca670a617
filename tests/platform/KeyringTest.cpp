// The sync password in a real keyring (a GNOME keyring of the test's own private session): it
// comes back for its own account only, is replaced by a new one and goes when deleted.
#include "platform/Keyring.h"

#include "support/KeyringSession.h"

#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    const auto* const keyring = ::testing::AddGlobalTestEnvironment(new KeyringSession);

    TEST(Keyring, APasswordComesBackForItsOwnAccountOnly)
    {
        const KeyringAccount work { QStringLiteral("Work plans"),
            QStringLiteral("https://dav.example.org/cal/"), QStringLiteral("ann") };
        const QString password = QStringLiteral("gr\u00fcn \u00e9t\u00e9 \u2603 %20|x");
        ASSERT_EQ(WritePasswordNow(work, password).status, KeyringStatus::Ok);

        const KeyringAnswer read = ReadPasswordNow(work);
        EXPECT_EQ(read.status, KeyringStatus::Ok) << read.reason.toStdString();
        EXPECT_EQ(read.password, password);

        // Accounts that differ in one part, also where joining the parts would make them alike.
        const KeyringAccount others[] = {
            { QStringLiteral("Home plans"), work.url, work.user },
            { work.calendar, QStringLiteral("https://dav.example.org/other/"), work.user },
            { work.calendar, work.url, QStringLiteral("bob") },
            { QStringLiteral("Work"), QStringLiteral("plans ") + work.url, work.user },
            { work.calendar, work.url + QStringLiteral(" ann"), QString() },
        };
        for (const KeyringAccount& other : others) {
            const KeyringAnswer answer = ReadPasswordNow(other);
            EXPECT_EQ(answer.status, KeyringStatus::NotFound)
                << other.calendar.toStdString() << " " << other.url.toStdString() << " "
                << other.user.toStdString();
            EXPECT_TRUE(answer.password.isEmpty());
        }
    }

    TEST(Keyring, AWrittenPasswordReplacesTheOldOneAndADeletedOneIsGone)
    {
        const KeyringAccount account { QStringLiteral("Default"),
            QStringLiteral("http://127.0.0.1:5232/ann/tasks/"), QStringLiteral("ann") };
        const KeyringAnswer first = WritePasswordNow(account, QStringLiteral("first"));
        ASSERT_EQ(first.status, KeyringStatus::Ok) << first.reason.toStdString();
        ASSERT_EQ(WritePasswordNow(account, QStringLiteral("second")).status, KeyringStatus::Ok);
        EXPECT_EQ(ReadPasswordNow(account).password, QStringLiteral("second"));

        ASSERT_EQ(DeletePasswordNow(account).status, KeyringStatus::Ok);
        EXPECT_EQ(ReadPasswordNow(account).status, KeyringStatus::NotFound);
    }

} // namespace
} // namespace tallowin::testing
