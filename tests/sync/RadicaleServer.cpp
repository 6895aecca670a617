/*
 * Runs a Radicale server as a child process on a loopback port, with its settings, users, storage
 * and log in a temporary folder. The constructor returns only when the server takes connections,
 * so Root and MakeCalendar can be used at once. The destructor ends the child. A server that can't
 * be started, or a calendar that can't be made, aborts the whole test program rather than failing
 * one test.
 */
#include "RadicaleServer.h"

#include "SyncTestSupport.h"

#include <QTcpSocket>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tallowin::testing {

// Binds to port 0, so the system picks a free port, and reads its number back. Closing the socket
// gives the port up again: nothing holds it until the server binds it.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    ::close(fd);
    return ntohs(address.sin_port);
}

// storage_ is built from folder_, so folder_ has to be declared ahead of it.
RadicaleServer::RadicaleServer(std::string user, std::string password)
    : storage_(folder_ / "storage")
    , user_(std::move(user))
    , password_(std::move(password))
{
    std::ofstream(folder_ / "htpasswd") << user_ << ':' << password_ << '\n';
    // An empty configuration file: nothing of the machine's own /etc/radicale/config counts.
    std::ofstream(folder_ / "config") << "";
    // pid_ has to start out negative: it stays so until a server answers, which both ends the
    // attempts and tells success from failure. Each attempt takes a new port, as another process
    // may have grabbed the last one.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        // These strings are made before the fork, so the child has only system calls left to make
        // before it becomes Python.
        const std::string hosts = "127.0.0.1:" + std::to_string(port_);
        const std::string storage = storage_.string();
        const std::string htpasswd = (folder_ / "htpasswd").string();
        const std::string config = (folder_ / "config").string();
        const std::string log = (folder_ / "radicale.log").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Goes with the test process, also when that one is killed or aborts.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl("/usr/bin/python3", "python3", "-m", "radicale", "--config", config.c_str(),
                "--server-hosts", hosts.c_str(), "--storage-filesystem-folder", storage.c_str(),
                "--auth-type", "htpasswd", "--auth-htpasswd-filename", htpasswd.c_str(),
                "--auth-htpasswd-encryption", "plain", "--rights-type", "owner_only",
                "--logging-level", "warning", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Up when it takes a connection; given up on when it ends or takes too long.
        for (int waited = 0; waited < 300; ++waited) {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_));
            if (socket.waitForConnected(100)) {
                pid_ = pid;
                break;
            }
            int status = 0;
            // WNOHANG only looks: a child that has already ended stops the wait at once instead of
            // using up the remaining rounds.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid_ < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0) {
        // The log is truncated at each attempt, so this shows what the last one wrote.
        std::ifstream in(folder_ / "radicale.log");
        std::cerr << "Radicale did not start: " << in.rdbuf() << '\n';
        std::abort();
    }
}

RadicaleServer::~RadicaleServer()
{
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Up to 100 looks, 20 ms apart, give the server about 2 seconds to end on SIGTERM.
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
}

QUrl RadicaleServer::Root() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QUrl RadicaleServer::MakeCalendar(const QString& name) const
{
    // The calendar lies below the user's own folder, where the owner_only rights let that user
    // write.
    const QUrl url
        = Root().resolved(QUrl(QStringLiteral("/%1/%2/").arg(QString::fromStdString(user_), name)));
    const sync::DavReply reply = SendNow(QString::fromStdString(user_),
        QString::fromStdString(password_), "MKCALENDAR", url, {}, {});
    // 201 means created, so a name already taken on this server ends the program too: each
    // calendar needs its own.
    if (reply.status != 201) {
        std::cerr << "MKCALENDAR " << url.toString().toStdString() << ": " << reply.status << ' '
                  << reply.error.toStdString() << '\n';
        std::abort();
    }
    return url;
}

} // namespace tallowin::testing
