// Where a sync's password comes from: the environment variable TALLOWIN_SYNC_PASSWORD, or the
// desktop's keyring through an implementation of PasswordSource the window's side provides.
// The password lives in memory only for the sync; nothing of ours writes or prints it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallowin::sync {

inline constexpr const char* PasswordVariable = "TALLOWIN_SYNC_PASSWORD";

class PasswordSource {
public:
    virtual ~PasswordSource() = default;
    // Calls `done` exactly once, now or later from the event loop: with the password, or with
    // none and why ("no keyring is running", "no password is stored for ...").
    using Done = std::function<void(const std::optional<QString>& password, const QString& why)>;
    virtual void Fetch(const QString& url, const QString& user, const Done& done) = 0;
    // Keeps a password given in the set-up (a keyring stores it; the environment cannot).
    using Stored = std::function<void(bool ok, const QString& why)>;
    virtual void Store(
        const QString& url, const QString& user, const QString& password, const Stored& done);
};

// TALLOWIN_SYNC_PASSWORD, when set (even empty); else none.
class EnvironmentPassword final : public PasswordSource {
public:
    void Fetch(const QString& url, const QString& user, const Done& done) override;
};

// Tries each source in turn until one gives a password.
class PasswordChain final : public PasswordSource {
public:
    explicit PasswordChain(std::vector<std::unique_ptr<PasswordSource>> sources);
    void Fetch(const QString& url, const QString& user, const Done& done) override;
    void Store(const QString& url, const QString& user, const QString& password,
        const Stored& done) override;

private:
    void FetchFrom(std::size_t index, const QString& url, const QString& user, const Done& done,
        const QString& whyNot);
    std::vector<std::unique_ptr<PasswordSource>> sources_;
};

// The sources the terminal's sync uses: the environment, then whatever KeyringHook gives.
// The keyring's implementation sets KeyringHook at start-up where it is linked in.
extern std::function<std::unique_ptr<PasswordSource>()> KeyringHook;
std::unique_ptr<PasswordSource> DefaultPasswordSource();

} // namespace tallowin::sync
