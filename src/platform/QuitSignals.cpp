/*
 * Carries signals into the Qt event loop through a pipe: the handler writes the signal's number as
 * one byte, and a socket notifier on the other end wakes Receive, which runs the callback outside
 * the handler. The pipe is file-wide because a handler is given no object.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tallowin {

namespace {
    constexpr std::array<int, 3> Routed { SIGTERM, SIGHUP, SIGINT };
    // The handler may only write to a pipe; the event loop reads the other end.
    int pipeEnds[2] = { -1, -1 };

    extern "C" void WriteSignalToPipe(int signal)
    {
        // write may change errno, which the interrupted code may be about to read.
        const int savedErrno = errno;
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
        errno = savedErrno;
    }

    void SetAction(int signal, void (*handler)(int))
    {
        struct sigaction action { };
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal))
{
    if (pipeEnds[0] >= 0)
        throw std::logic_error("QuitSignals: one object at a time");
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("QuitSignals: no pipe for the signals");
    // The pipe and its notifier stand before the handlers go in, so no handler meets an unopened
    // pipe.
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Receive);
    for (const int signal : Routed)
        SetAction(signal, WriteSignalToPipe);
}

QuitSignals::~QuitSignals()
{
    // Handlers go before the pipe closes; a late one would write to a closed descriptor.
    for (const int signal : Routed)
        SetAction(signal, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::Receive()
{
    unsigned char byte = 0;
    // Several signals may share one wake-up; the non-blocking read fails once the pipe is empty.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        onSignal_(byte);
}

} // namespace tallowin
