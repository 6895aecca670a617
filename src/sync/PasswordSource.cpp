/*
 * Finds a sync's password by asking sources one after another. DefaultPasswordSource builds the
 * chain, and its order counts twice: Fetch starts at the front, Store uses only the back. Answers
 * travel through callbacks, so a chain must live until its answer has come.
 */
#include "sync/PasswordSource.h"

#include <QtGlobal>

namespace tallowin::sync {

std::function<std::unique_ptr<PasswordSource>()> KeyringHook;

void PasswordSource::Store(const QString&, const QString&, const QString&, const Stored& done)
{
    done(false, QStringLiteral("this password source cannot keep passwords"));
}

void EnvironmentPassword::Fetch(const QString&, const QString&, const Done& done)
{
    if (!qEnvironmentVariableIsSet(PasswordVariable)) {
        done(
            std::nullopt, QStringLiteral("%1 is not set").arg(QLatin1StringView(PasswordVariable)));
        return;
    }
    // Set but empty is still a password, so the chain stops here.
    done(qEnvironmentVariable(PasswordVariable), {});
}

PasswordChain::PasswordChain(std::vector<std::unique_ptr<PasswordSource>> sources)
    : sources_(std::move(sources))
{
}

void PasswordChain::Fetch(const QString& url, const QString& user, const Done& done)
{
    FetchFrom(0, url, user, done, {});
}

// Moves on from each source's callback and joins the reasons, as in "TALLOWIN_SYNC_PASSWORD is not
// set; no keyring is running".
void PasswordChain::FetchFrom(std::size_t index, const QString& url, const QString& user,
    const Done& done, const QString& whyNot)
{
    if (index >= sources_.size()) {
        done(std::nullopt,
            whyNot.isEmpty() ? QStringLiteral("no password source is available") : whyNot);
        return;
    }
    // Captured by value, as the answer may come after the caller's arguments are gone.
    sources_[index]->Fetch(url, user,
        [this, index, url, user, done, whyNot](
            const std::optional<QString>& password, const QString& why) {
            if (password) {
                done(password, {});
                return;
            }
            FetchFrom(index + 1, url, user, done, whyNot.isEmpty() ? why : whyNot + "; " + why);
        });
}

void PasswordChain::Store(
    const QString& url, const QString& user, const QString& password, const Stored& done)
{
    // The last source that keeps passwords (the keyring) keeps it.
    if (sources_.empty()) {
        done(false, QStringLiteral("no password source is available"));
        return;
    }
    // In a default chain without a keyring this is EnvironmentPassword, whose inherited Store
    // answers false.
    sources_.back()->Store(url, user, password, done);
}

std::unique_ptr<PasswordSource> DefaultPasswordSource()
{
    std::vector<std::unique_ptr<PasswordSource>> sources;
    sources.push_back(std::make_unique<EnvironmentPassword>());
    // An unset hook and one that returns null both leave the environment alone in the chain.
    if (KeyringHook)
        if (std::unique_ptr<PasswordSource> keyring = KeyringHook())
            sources.push_back(std::move(keyring));
    return std::make_unique<PasswordChain>(std::move(sources));
}

} // namespace tallowin::sync
