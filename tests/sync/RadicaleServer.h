// A real CalDAV server for the tests: Radicale on a free loopback port, with its storage in a
// temporary folder and one htpasswd user, started by the test and killed when it ends.
#pragma once

#include "support/TempFolder.h"

#include <QString>
#include <QUrl>
#include <string>
#include <sys/types.h>

namespace tallowin::testing {

class RadicaleServer {
public:
    // Starts the server and waits until it answers; aborts the test run when it cannot.
    RadicaleServer(std::string user, std::string password);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] QUrl Root() const;
    // Makes a calendar collection (MKCALENDAR) of the user's and returns its URL.
    QUrl MakeCalendar(const QString& name) const;
    [[nodiscard]] const std::filesystem::path& Storage() const { return storage_; }

private:
    TempFolder folder_;
    std::filesystem::path storage_;
    std::string user_, password_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A port no one listens on now, on 127.0.0.1.
int FreePort();

} // namespace tallowin::testing
