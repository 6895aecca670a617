// The sync password, kept in the desktop's keyring (the Secret Service, through QtKeychain) and
// nowhere else: never in our files or settings, never printed or logged. Where no keyring runs,
// the caller is told so and asks again or takes the password from the environment; there is no
// fallback to a file.
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace tallowin {

// One password per calendar, server address and user name.
struct KeyringAccount {
    QString calendar;
    QString url;
    QString user;
};

enum class KeyringStatus {
    Ok,
    NotFound, // the keyring runs but holds no password for the account
    NoKeyring, // no keyring answers (no Secret Service on the session bus, no session bus)
    Failed, // the keyring answered with an error (access refused, locked, ...)
};

struct KeyringAnswer {
    KeyringStatus status = KeyringStatus::Failed;
    QString password; // only with Ok from a read
    QString reason; // the keyring's words where it gives some; never the password
};

using KeyringDone = std::function<void(const KeyringAnswer&)>;

// Each call answers once, from the event loop, as long as context lives.
void ReadPassword(const KeyringAccount& account, QObject* context, KeyringDone done);
void WritePassword(
    const KeyringAccount& account, const QString& password, QObject* context, KeyringDone done);
void DeletePassword(const KeyringAccount& account, QObject* context, KeyringDone done);

// The same, waiting in a local event loop for the keyring's answer (at most timeoutMs, then
// NoKeyring), for the terminal, which has no window to keep answering.
KeyringAnswer ReadPasswordNow(const KeyringAccount& account, int timeoutMs = 30000);
KeyringAnswer WritePasswordNow(
    const KeyringAccount& account, const QString& password, int timeoutMs = 30000);
KeyringAnswer DeletePasswordNow(const KeyringAccount& account, int timeoutMs = 30000);

// The sentence a user sees for an answer that is not Ok, e.g. "No keyring is running ...".
QString KeyringProblem(const KeyringAnswer& answer);

} // namespace tallowin
