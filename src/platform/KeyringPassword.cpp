/*
 * Adapts the asynchronous keyring calls to the sync's password interface, turning each answer into
 * a password or a success flag, with a sentence for the user on failure.
 */
#include "platform/KeyringPassword.h"

#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Keyring.h"

namespace tallowin {

namespace {
    // The calendar is read at the time of the call, so a request belongs to whichever one is open
    // then.
    KeyringAccount AccountOf(const QString& url, const QString& user)
    {
        return { QString::fromStdString(Cp1252ToUtf8(CurrentCalendar)), url, user };
    }
} // namespace

void KeyringPassword::Fetch(const QString& url, const QString& user, const Done& done)
{
    // `done` is copied because the answer arrives after Fetch has returned, when the caller's
    // reference may be gone.
    ReadPassword(AccountOf(url, user), &context_, [done](const KeyringAnswer& answer) {
        if (answer.status == KeyringStatus::Ok)
            done(answer.password, {});
        else
            done(std::nullopt, KeyringProblem(answer));
    });
}

void KeyringPassword::Store(
    const QString& url, const QString& user, const QString& password, const Stored& done)
{
    WritePassword(AccountOf(url, user), password, &context_, [done](const KeyringAnswer& answer) {
        done(answer.status == KeyringStatus::Ok, KeyringProblem(answer));
    });
}

void InstallKeyringPassword()
{
    sync::KeyringHook = [] { return std::make_unique<KeyringPassword>(); };
}

} // namespace tallowin
