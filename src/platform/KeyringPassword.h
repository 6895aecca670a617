// The keyring as the sync's password source: the password of the open calendar's account
// (CurrentCalendar, the server address, the user name), read from and kept in the desktop's
// keyring. Where no keyring runs, Fetch answers none and says so.
#pragma once

#include "sync/PasswordSource.h"

#include <QObject>

namespace tallowin {

class KeyringPassword final : public sync::PasswordSource {
public:
    void Fetch(const QString& url, const QString& user, const Done& done) override;
    void Store(const QString& url, const QString& user, const QString& password,
        const Stored& done) override;

private:
    QObject context_; // answers that come after this source is gone are dropped
};

// Sets sync::KeyringHook, so that DefaultPasswordSource asks the keyring after the environment.
void InstallKeyringPassword();

} // namespace tallowin
