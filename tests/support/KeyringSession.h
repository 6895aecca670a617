// A private D-Bus session with an unlocked GNOME keyring of its own (Secret Service), for the
// tests that keep a password: the real keyring, started for the test process and ended with it,
// never the user's. Register it before the tests run:
//   const auto* const keyring = ::testing::AddGlobalTestEnvironment(new KeyringSession);
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tallowin::testing {

class KeyringSession : public ::testing::Environment {
public:
    // withKeyring false: the session bus alone, no Secret Service on it.
    explicit KeyringSession(bool withKeyring = true);
    // Starts the bus and the keyring; where they do not come up the test program ends failed
    // (rather than every test reported skipped, as a failed environment would have them).
    void SetUp() override;
    void TearDown() override;

    // Where the keyring keeps its (encrypted) files: outside every folder a test searches.
    QString KeyringFolder() const;

private:
    void Start();
    bool withKeyring_;
    QTemporaryDir folder_;
    QProcess bus_;
    QProcess keyring_;
};

// Every file below the folder whose bytes hold the text, in UTF-8 or UTF-16.
QStringList FilesHolding(const QString& folder, const QString& text);

} // namespace tallowin::testing
